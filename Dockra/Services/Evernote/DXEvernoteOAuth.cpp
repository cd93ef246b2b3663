// OAuth 1.0a signing and form answers.
#include "Dockra/Services/Evernote/DXEvernoteOAuth.hpp"

#include "Platform/Security/Crypto.hpp"
#include "Platform/Security/HmacSha1.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace DXEvernoteOAuth {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes. A space becomes %20,
// never '+', and the hex digits are upper case, because the signature is computed over this exact
// text.
std::string percentEncoded(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative value would be invalid for isalnum and would give a wrong index
    // into `digits`.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: '/' is 0x2F, so the digits are '2' and 'F'.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Reads form encoding, so unlike the output of percentEncoded a '+' stands for a space. One bad
// escape makes the whole text nil.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Two characters must follow the '%'. "%41" passes (0 + 2 < 3) and gives 'A', while
            // "a%4" is refused (1 + 2 >= 3).
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Takes raw names and values. They are encoded before sorting, since OAuth orders the encoded
// forms, and equal names are ordered by value.
std::string signatureBaseString(const std::string& method, const std::string& address, const DXOAuth1Parameters& parameters) {
    std::vector<std::pair<std::string, std::string>> encoded;
    for (const auto& [name, value] : parameters) encoded.emplace_back(percentEncoded(name), percentEncoded(value));
    std::sort(encoded.begin(), encoded.end());
    std::string normalized;
    for (const auto& [name, value] : encoded) {
        if (!normalized.empty()) normalized += '&';
        normalized += name + "=" + value;
    }
    // The joined list is encoded a second time, so "a=1&b=2" becomes "a%3D1%26b%3D2" and a space
    // in a value ends up as %2520.
    return method + "&" + percentEncoded(address) + "&" + percentEncoded(normalized);
}

std::string signature(const std::string& baseString, std::string_view consumerSecret, std::string_view tokenSecret) {
    // The '&' stays even when the token secret is empty, as before a token has been issued.
    const std::string key = percentEncoded(consumerSecret) + "&" + percentEncoded(tokenSecret);
    return sec::base64Encoded(sec::hmacSha1(key, baseString));
}

// Pass parameters unencoded; encoding them beforehand would escape them twice.
std::string signedQuery(const std::string& method, const std::string& address, DXOAuth1Parameters parameters,
                        const std::string& consumerKey, std::string_view consumerSecret, std::string_view tokenSecret) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    parameters.emplace_back("oauth_consumer_key", consumerKey);
    parameters.emplace_back("oauth_nonce", sec::base64URLEncoded(sec::randomBytes(16)));
    parameters.emplace_back("oauth_signature_method", "HMAC-SHA1");
    parameters.emplace_back("oauth_timestamp", std::to_string(now));
    parameters.emplace_back("oauth_version", "1.0");
    // The signature must come last: it covers all parameters added so far and is computed before
    // it joins the list itself.
    parameters.emplace_back("oauth_signature", signature(signatureBaseString(method, address, parameters), consumerSecret, tokenSecret));
    std::string query;
    for (const auto& [name, value] : parameters) {
        if (!query.empty()) query += '&';
        query += percentEncoded(name) + "=" + percentEncoded(value);
    }
    return query;
}

// Nil for a body over the limit, a pair without '=' or a bad escape; an empty body gives an empty
// map.
std::optional<std::map<std::string, std::string>> parseForm(std::string_view body) {
    if (body.size() > cMaximumFormLength) return std::nullopt;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    std::map<std::string, std::string> form;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // Splits at the first '=', so "a=b=c" gives "b=c" for "a".
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) return std::nullopt;
            auto name = percentDecoded(pair.substr(0, equals));
            auto value = percentDecoded(pair.substr(equals + 1));
            if (!name || !value) return std::nullopt;
            // emplace keeps the first value when a name is repeated.
            form.emplace(std::move(*name), std::move(*value));
        }
        start = end + 1;
        // After a trailing '&', as in "a=1&", one more round sees an empty pair, skips it and
        // stops here.
        if (end == body.size()) break;
    }
    return form;
}

}  // namespace DXEvernoteOAuth
