// Fills the table of libcurl functions from the versioned soname, which the
// runtime package installs (the unversioned name comes only with -dev).
#include "Platform/Net/Private/CurlLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cassert>

namespace ns::net_detail {

namespace {

constexpr const char* cCurlSoname = "libcurl.so.4";

struct LoadedCurl {
    CurlLibrary functions;
    std::string error;
    bool complete = false;
};

const LoadedCurl& loaded() {
    static const LoadedCurl once = [] {
        LoadedCurl made;
        const SharedLibrary& library = SharedLibrary::named(cCurlSoname);
        CurlLibrary& f = made.functions;
        std::string& e = made.error;
        made.complete = library.bind(f.global_init, "curl_global_init", e) &&
                        library.bind(f.easy_init, "curl_easy_init", e) &&
                        library.bind(f.easy_cleanup, "curl_easy_cleanup", e) &&
                        library.bind(f.easy_reset, "curl_easy_reset", e) &&
                        library.bind(f.easy_setopt, "curl_easy_setopt", e) &&
                        library.bind(f.easy_getinfo, "curl_easy_getinfo", e) &&
                        library.bind(f.easy_strerror, "curl_easy_strerror", e) &&
                        library.bind(f.slist_append, "curl_slist_append", e) &&
                        library.bind(f.slist_free_all, "curl_slist_free_all", e) &&
                        library.bind(f.multi_init, "curl_multi_init", e) &&
                        library.bind(f.multi_cleanup, "curl_multi_cleanup", e) &&
                        library.bind(f.multi_add_handle, "curl_multi_add_handle", e) &&
                        library.bind(f.multi_remove_handle, "curl_multi_remove_handle", e) &&
                        library.bind(f.multi_perform, "curl_multi_perform", e) &&
                        library.bind(f.multi_info_read, "curl_multi_info_read", e) &&
                        library.bind(f.multi_poll, "curl_multi_poll", e) &&
                        library.bind(f.multi_wakeup, "curl_multi_wakeup", e);
        return made;
    }();
    return once;
}

}  // namespace

const CurlLibrary* loadCurlLibrary(std::string& error) {
    const LoadedCurl& curl = loaded();
    if (curl.complete) return &curl.functions;
    error = curl.error;
    return nullptr;
}

const CurlLibrary& curl() {
    assert(loaded().complete);
    return loaded().functions;
}

}  // namespace ns::net_detail
