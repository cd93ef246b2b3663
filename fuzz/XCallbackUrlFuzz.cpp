// Feeds arbitrary bytes as an incoming URL to the x-callback-url reader and
// its decision: no side effects, no crash, and no callback address kept that
// the app must not open (its own scheme, file:, data:, javascript:).
#include "Shell/Handover/VLNXCallbackUrlRequest.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto url = ns::URL::URLWithString(ns::String(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!url) return 0;
    const auto request = VLNXCallbackUrlRequest::read(*url);
    for (const auto& callback : {request.successURL, request.errorURL, request.cancelURL})
        if (callback && !VLNXCallbackUrlRequest::isOpenableCallback(*callback)) std::abort();
    if (request.isSupportedAction && !request.isXCallbackURL) std::abort();
    if (request.text && !request.textTooLong && request.text->UTF8String().size() > cVLNXCallbackTextLimit) std::abort();
    return 0;
}
