// OAuth 1.0a as the note service signs in with it: HMAC-SHA1 signatures
// over the request's method, address and parameters, and the service's
// form-encoded answers ("oauth_token=…&oauth_token_secret=…").
//
// Example:
//   DXOAuth1Parameters parameters = {{"oauth_callback", callback}};
//   std::string query = DXEvernoteOAuth::signedQuery("GET", host + "/oauth", parameters, key, secret, {});
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using DXOAuth1Parameters = std::vector<std::pair<std::string, std::string>>;

namespace DXEvernoteOAuth {

// Form answers longer than this are refused: the service's are a few hundred bytes.
constexpr std::size_t cMaximumFormLength = 16 * 1024;

// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string percentEncoded(std::string_view text);
// Decodes %XX and "+" (a space); nil for a broken escape.
std::optional<std::string> percentDecoded(std::string_view text);

// The signature base string: METHOD&address&sorted parameters, each part encoded.
std::string signatureBaseString(const std::string& method, const std::string& address, const DXOAuth1Parameters& parameters);
// The base64 HMAC-SHA1 signature with key "consumer secret&token secret".
std::string signature(const std::string& baseString, std::string_view consumerSecret, std::string_view tokenSecret);

// The request's parameters with the protocol's own (consumer key, nonce,
// timestamp, method, version) and the signature added, as a query string.
std::string signedQuery(const std::string& method, const std::string& address, DXOAuth1Parameters parameters,
                        const std::string& consumerKey, std::string_view consumerSecret, std::string_view tokenSecret);

// Reads a form-encoded answer; nil when it is too long or holds a broken
// escape or a pair without "=". A name given twice keeps its first value.
std::optional<std::map<std::string, std::string>> parseForm(std::string_view body);

}  // namespace DXEvernoteOAuth
