// Feeds arbitrary bytes, as a LOCK answer, to the lock-token readers: the
// first line is the Lock-Token header's value (none when empty), the rest
// the body. Nothing may crash, and a token taken from either is a bare
// Coded-URL's inside, so that the If header made of it is one line with
// nothing a server could use to add headers.
#include "Platform/Net/WebDAV/WebDAVLock.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkToken(const std::string& token) {
    if (token.empty() || token.size() > 1024) std::abort();
    for (const unsigned char c : token)
        if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '"' || c == '(' || c == ')') std::abort();
    for (const std::string& header : {ns::webDAVIfHeader(token), ns::webDAVIfHeader(token, "https://127.0.0.1/dav/a.txt")})
        if (header.find_first_of("\r\n") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view header = input.substr(0, lineEnd);
    const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    if (const auto token = ns::webDAVLockTokenOfHeader(header)) checkToken(*token);
    if (const auto tokens = ns::webDAVLockTokensOfBody(body))
        for (const std::string& token : *tokens) checkToken(token);
    const auto answer = ns::webDAVLockOfAnswer(header.empty() ? std::nullopt : std::optional<std::string>(header), body);
    if (answer.token) checkToken(*answer.token);
    else if (answer.confirmed) std::abort();
    return 0;
}
