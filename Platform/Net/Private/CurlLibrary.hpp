// libcurl's functions, taken from libcurl.so.4 on the first transfer so that
// processes which never go on the network do not load it (nor the TLS, name
// and compression libraries it pulls in). The types and constants still come
// from <curl/curl.h>. Internal to Platform/Net.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <curl/curl.h>

#include <string>

namespace ns::net_detail {

struct CurlLibrary {
    static constexpr const char* soname = "libcurl.so.4";
    // libcurl pulls in some thirty libraries (TLS, Kerberos, LDAP, SSH,
    // RTMP, compression) of which a transfer calls a few functions: binding
    // every call of theirs at the open cost a seventh of the instructions of
    // a whole process that downloads a megabyte. The distribution installs
    // them together, and libcurl itself is commonly linked to bind at load.
    static constexpr SharedLibrary::Binding binding = SharedLibrary::Binding::OnFirstCall;

    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    // Variadic like the originals, so every option's value passes unchanged.
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;

    bool bind(const SharedLibrary& library, std::string& error);
};

// The library's functions, loaded once (thread-safe); null when libcurl or
// one of its functions is missing, with `error` naming which.
const CurlLibrary* loadCurlLibrary(std::string& error);

// The loaded functions; only for code that runs once the engine has loaded them.
const CurlLibrary& curl();

}  // namespace ns::net_detail
