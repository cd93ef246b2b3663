// Fills the table of libcurl functions from the versioned soname, which the
// runtime package installs (the unversioned name comes only with -dev).
#include "Platform/Net/Private/CurlLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cassert>

namespace ns::net_detail {

bool CurlLibrary::bind(const SharedLibrary& library, std::string& error) {
    return library.bind(global_init, "curl_global_init", error) &&
           library.bind(easy_init, "curl_easy_init", error) &&
           library.bind(easy_cleanup, "curl_easy_cleanup", error) &&
           library.bind(easy_reset, "curl_easy_reset", error) &&
           library.bind(easy_setopt, "curl_easy_setopt", error) &&
           library.bind(easy_getinfo, "curl_easy_getinfo", error) &&
           library.bind(easy_strerror, "curl_easy_strerror", error) &&
           library.bind(slist_append, "curl_slist_append", error) &&
           library.bind(slist_free_all, "curl_slist_free_all", error) &&
           library.bind(multi_init, "curl_multi_init", error) &&
           library.bind(multi_cleanup, "curl_multi_cleanup", error) &&
           library.bind(multi_add_handle, "curl_multi_add_handle", error) &&
           library.bind(multi_remove_handle, "curl_multi_remove_handle", error) &&
           library.bind(multi_perform, "curl_multi_perform", error) &&
           library.bind(multi_info_read, "curl_multi_info_read", error) &&
           library.bind(multi_poll, "curl_multi_poll", error) &&
           library.bind(multi_wakeup, "curl_multi_wakeup", error);
}

const CurlLibrary* loadCurlLibrary(std::string& error) { return libraryFunctions<CurlLibrary>(error); }

const CurlLibrary& curl() {
    std::string error;
    const CurlLibrary* library = loadCurlLibrary(error);
    assert(library);
    return *library;
}

}  // namespace ns::net_detail
