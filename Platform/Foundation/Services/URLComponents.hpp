// URL components (scheme, user, password, host, port, path, query, fragment)
// parsed from and assembled into URL strings, with query items and the
// percent encoding of each part.
//
// Example:
//   auto parts = ns::URLComponents::componentsWithString("x://cb/create?text=a%20b&x");
//   parts->queryItems()  // {{"text", "a b"}, {"x", nil}}
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ns {

class URL;
using URLPtr = std::shared_ptr<const URL>;

// The characters each part of a URL may hold unescaped (besides letters,
// digits and "-._~").
enum class URLCharacters {
    Query,     // !$&'()*+,;=:@/?
    Fragment,  // !$&'()*+,;=:@/?
    Path,      // !$&'()*+,;=:@/
    Host,      // !$&'()*+,;=:[]
    User,      // !$&'()*+,;=
    Password,  // !$&'()*+,;=
};

// Escapes every character outside the part's set, and the characters of
// alsoEscape, as %XX of their UTF-8 bytes (upper-case hex).
String stringByAddingPercentEncoding(const String& string, URLCharacters allowed, std::u16string_view alsoEscape = {});
// Nil when a "%" is not followed by two hex digits or the bytes are no UTF-8.
std::optional<String> stringByRemovingPercentEncoding(const String& string);

struct URLQueryItem {
    String name;
    std::optional<String> value;  // nil for "name" without "="
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

class URLComponents {
public:
    URLComponents() = default;
    // Nil when the string is no valid URL (characters that need escaping,
    // a bad "%", a malformed scheme or port).
    static std::optional<URLComponents> componentsWithString(const String& string);
    static URLComponents componentsWithURL(const ns::URL& url);

    // Decoded parts; nil where the URL has no such part.
    std::optional<String> scheme() const { return scheme_; }
    std::optional<String> user() const { return decoded(user_); }
    std::optional<String> password() const { return decoded(password_); }
    std::optional<String> host() const { return decoded(host_); }
    std::optional<Integer> port() const { return port_; }
    String path() const { return decoded(path_).value_or(path_); }
    std::optional<String> query() const { return decoded(query_); }
    std::optional<String> fragment() const { return decoded(fragment_); }

    // The parts as they stand in the URL string.
    std::optional<String> percentEncodedHost() const { return host_; }
    const String& percentEncodedPath() const { return path_; }
    std::optional<String> percentEncodedQuery() const { return query_; }
    std::optional<String> percentEncodedFragment() const { return fragment_; }

    // Setters take decoded text and escape it for their part.
    void setScheme(std::optional<String> scheme) { scheme_ = std::move(scheme); }
    void setUser(const std::optional<String>& user) { user_ = encoded(user, URLCharacters::User); }
    void setPassword(const std::optional<String>& password) { password_ = encoded(password, URLCharacters::Password); }
    void setHost(const std::optional<String>& host) { host_ = encoded(host, URLCharacters::Host); }
    void setPort(std::optional<Integer> port) { port_ = port; }
    void setPath(const String& path) { path_ = stringByAddingPercentEncoding(path, URLCharacters::Path); }
    void setQuery(const std::optional<String>& query) { query_ = encoded(query, URLCharacters::Query); }
    void setFragment(const std::optional<String>& fragment) { fragment_ = encoded(fragment, URLCharacters::Fragment); }
    void setPercentEncodedPath(String path) { path_ = std::move(path); }
    void setPercentEncodedQuery(std::optional<String> query) { query_ = std::move(query); }

    // The query split at "&" and at the first "=" of each item, decoded;
    // "+" stays "+". Nil without a query, empty for an empty one.
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    // Escapes names and values; "&", "=", "+" and "#" inside them are escaped too.
    void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

    // The assembled string; nil when the parts cannot form a URL (a path
    // without a leading "/" after a host, a path starting "//" without one).
    std::optional<String> string() const;
    URLPtr URL() const;

private:
    static std::optional<String> decoded(const std::optional<String>& part);
    static std::optional<String> encoded(const std::optional<String>& part, URLCharacters allowed);

    std::optional<String> scheme_;
    std::optional<String> user_;
    std::optional<String> password_;
    std::optional<String> host_;
    std::optional<Integer> port_;
    String path_;
    std::optional<String> query_;
    std::optional<String> fragment_;
};

}  // namespace ns
