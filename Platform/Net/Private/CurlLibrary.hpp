// libcurl's functions, taken from libcurl.so.4 on the first transfer so that
// processes which never go on the network do not load it (nor the TLS, name
// and compression libraries it pulls in). The types and constants still come
// from <curl/curl.h>. Internal to Platform/Net.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <curl/curl.h>

#include <string>

namespace ns::net_detail {

// Every libcurl function a transfer calls, the members named without the
// curl_ of the library's names. easy_setopt stays variadic like the
// original, so every option's value passes unchanged.
#define VELMORA_CURL_FUNCTIONS(F)                                                                               \
    F(curl_, global_init) F(curl_, easy_init) F(curl_, easy_cleanup) F(curl_, easy_reset) F(curl_, easy_setopt) \
    F(curl_, easy_getinfo) F(curl_, easy_strerror) F(curl_, slist_append) F(curl_, slist_free_all)              \
    F(curl_, multi_init) F(curl_, multi_cleanup) F(curl_, multi_add_handle) F(curl_, multi_remove_handle)       \
    F(curl_, multi_perform) F(curl_, multi_info_read) F(curl_, multi_poll) F(curl_, multi_wakeup)

struct CurlLibrary {
    static constexpr const char* soname = "libcurl.so.4";
    // libcurl pulls in some thirty libraries (TLS, Kerberos, LDAP, SSH,
    // RTMP, compression) of which a transfer calls a few functions: binding
    // every call of theirs at the open cost a seventh of the instructions of
    // a whole process that downloads a megabyte. The distribution installs
    // them together, and libcurl itself is commonly linked to bind at load.
    static constexpr SharedLibrary::Binding binding = SharedLibrary::Binding::OnFirstCall;

    VELMORA_PREFIXED_LIBRARY_FUNCTIONS(VELMORA_CURL_FUNCTIONS)
};

// The library's functions, loaded once (thread-safe); null when libcurl or
// one of its functions is missing, with `error` naming which.
const CurlLibrary* loadCurlLibrary(std::string& error);

// The loaded functions; only for code that runs once the engine has loaded them.
const CurlLibrary& curl();

}  // namespace ns::net_detail
