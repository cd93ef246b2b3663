/*
 * Takes URL strings apart and puts them together again. Parsing cuts the fragment, query, scheme
 * and authority off in that order and takes what remains as the path; any invalid part rejects the
 * whole string. The parts are stored as they stand in the URL, still escaped: getters decode them,
 * most setters encode, and string() only joins them. Making a URL object from the parts parses the
 * joined string once more, so setters that store text unescaped are checked there.
 */
#include "Platform/Foundation/Services/URLComponents.hpp"

#include "Platform/Foundation/Services/URL.hpp"

namespace ns {

namespace {

// These tests cover ASCII only; a letter such as "é" counts as neither a letter nor unreserved and
// so has to be escaped.
bool isAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHex(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Expects a character that passed isHex. Setting bit 0x20 turns upper case into lower case: "B"
// (0x42) becomes "b" (0x62), which gives 11.
int hexValue(char16_t c) { return isDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10; }
bool isUnreserved(char16_t c) { return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~'; }
bool contains(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

std::u16string_view extraCharacters(URLCharacters allowed) {
    switch (allowed) {
    case URLCharacters::Query:
    case URLCharacters::Fragment: return u"!$&'()*+,;=:@/?";
    case URLCharacters::Path: return u"!$&'()*+,;=:@/";
    case URLCharacters::Host: return u"!$&'()*+,;=:[]";
    case URLCharacters::User:
    case URLCharacters::Password: return u"!$&'()*+,;=";
    }
    return u"";
}

// Characters a URL string may hold at all; "[" and "]" only in a host.
bool isURLCharacter(char16_t c) {
    return isUnreserved(c) || contains(u"!$&'()*+,;=:@/?#%", c);
}

// Every "%" starts a two-digit escape and no character needs escaping.
bool isValidPart(std::u16string_view part, std::u16string_view alsoAllowed = {}) {
    for (size_t i = 0; i < part.size(); ++i) {
        const char16_t c = part[i];
        if (c == u'%') {
            // The bound rejects an escape cut off by the end: in "a%2" the "%" is at 1 and 1 + 2
            // reaches the size 3.
            if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2])) return false;
            i += 2;
        } else if (!isURLCharacter(c) && !contains(alsoAllowed, c)) {
            return false;
        }
    }
    return true;
}

// A part that is there but empty stays distinct from a missing one: "x?" has an empty query, and
// string() writes its "?" again.
std::optional<String> optionalPart(std::u16string_view part) { return String(part); }

}  // namespace

String stringByAddingPercentEncoding(const String& string, URLCharacters allowed, std::u16string_view alsoEscape) {
    static const char hex[] = "0123456789ABCDEF";
    const std::u16string_view extra = extraCharacters(allowed);
    std::u16string out;
    const std::u16string& units = string.utf16();
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        // "%" is in none of the sets, so it is always escaped: "%20" turns into "%2520". Text that
        // is already encoded must therefore not be passed in.
        if ((isUnreserved(c) || contains(extra, c)) && !contains(alsoEscape, c)) {
            out += c;
            continue;
        }
        // Escape the UTF-8 bytes of the whole code point (a surrogate pair is one).
        size_t length = (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) ? 2 : 1;
        // "é" is the bytes C3 A9 in UTF-8 and comes out as "%C3%A9".
        for (unsigned char byte : String(std::u16string_view(units).substr(i, length)).UTF8String()) {
            out += u'%';
            out += static_cast<char16_t>(hex[byte >> 4]);
            out += static_cast<char16_t>(hex[byte & 15]);
        }
        // Skips the second half of a surrogate pair, which was escaped together with the first.
        i += length - 1;
    }
    return String(std::move(out));
}

std::optional<String> stringByRemovingPercentEncoding(const String& string) {
    const std::u16string& units = string.utf16();
    if (units.find(u'%') == std::u16string::npos) return string;
    // Bytes are gathered first and decoded together at the end, since one character may span
    // several escapes: "%C3%A9" is a single "é".
    std::string bytes;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] != u'%') {
            bytes += String(std::u16string_view(units).substr(i, 1)).UTF8String();
            continue;
        }
        if (i + 2 >= units.size() || !isHex(units[i + 1]) || !isHex(units[i + 2])) return std::nullopt;
        bytes += static_cast<char>(hexValue(units[i + 1]) * 16 + hexValue(units[i + 2]));
        i += 2;
    }
    String decoded = String::fromUTF8(bytes);
    // Invalid UTF-8 does not survive the round trip.
    if (decoded.UTF8String() != bytes) return std::nullopt;
    return decoded;
}

std::optional<URLComponents> URLComponents::componentsWithString(const String& string) {
    std::u16string_view rest = string.view();
    URLComponents parts;

    // The fragment goes first because it may itself hold "?" and ":": in "a#b?c" the fragment is
    // "b?c" and there is no query. A second "#" is an error.
    if (size_t hash = rest.find(u'#'); hash != std::u16string_view::npos) {
        std::u16string_view fragment = rest.substr(hash + 1);
        if (contains(fragment, u'#') || !isValidPart(fragment)) return std::nullopt;
        parts.fragment_ = optionalPart(fragment);
        rest = rest.substr(0, hash);
    }
    // Only the first "?" separates; later ones belong to the query.
    if (size_t question = rest.find(u'?'); question != std::u16string_view::npos) {
        std::u16string_view query = rest.substr(question + 1);
        if (!isValidPart(query)) return std::nullopt;
        parts.query_ = optionalPart(query);
        rest = rest.substr(0, question);
    }
    // A colon ends a scheme only before the first "/", so "/a:b" is all path. Without a slash find
    // returns npos, the largest value, and the test still holds: "localhost:80" reads as scheme
    // "localhost" with path "80".
    if (size_t colon = rest.find(u':'); colon != std::u16string_view::npos && colon < rest.find(u'/')) {
        std::u16string_view scheme = rest.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme[0])) return std::nullopt;
        for (char16_t c : scheme) {
            if (!isAlpha(c) && !isDigit(c) && !contains(u"+-.", c)) return std::nullopt;
        }
        parts.scheme_ = String(scheme);
        rest = rest.substr(colon + 1);
    }
    // Without "//" there is no authority: in "mailto:a@b" the rest, "a@b", is the path.
    if (rest.substr(0, 2) == u"//") {
        rest = rest.substr(2);
        size_t slash = rest.find(u'/');
        std::u16string_view authority = rest.substr(0, slash);
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
        // The last "@" ends the user info; an earlier one is then caught by the checks on user and
        // password, so "a@b@h" is rejected.
        if (size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) {
            std::u16string_view userInfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            // The first colon separates, so "u:p:q" is user "u" with password "p:q".
            size_t colon = userInfo.find(u':');
            std::u16string_view user = userInfo.substr(0, colon);
            if (!isValidPart(user) || contains(user, u'@')) return std::nullopt;
            parts.user_ = optionalPart(user);
            if (colon != std::u16string_view::npos) {
                std::u16string_view password = userInfo.substr(colon + 1);
                if (!isValidPart(password) || contains(password, u'@')) return std::nullopt;
                parts.password_ = optionalPart(password);
            }
        }
        std::u16string_view host = authority;
        std::u16string_view port;
        size_t close = authority.rfind(u']');
        size_t colon = authority.rfind(u':');
        // A colon inside brackets belongs to the address. In "[::1]:80" the last colon follows the
        // "]" and starts the port; in "[::1]" it comes before it, so there is no port.
        if (colon != std::u16string_view::npos && (close == std::u16string_view::npos || colon > close)) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        // Brackets must enclose the whole host, and their content is checked for characters only,
        // not as an address. Without brackets a remaining colon is an error, as in "a:b:80".
        if (!host.empty() && host[0] == u'[') {
            if (host.back() != u']' || !isValidPart(host.substr(1, host.size() - 2))) return std::nullopt;
        } else if (!isValidPart(host) || contains(host, u'@') || contains(host, u':')) {
            return std::nullopt;
        }
        parts.host_ = optionalPart(host);
        // "h:" with nothing after the colon is accepted and leaves the port nil, so string()
        // writes no colon.
        if (!port.empty()) {
            // Five digits at most keep the sum at or below 99999, so it cannot overflow before the
            // range check.
            if (port.size() > 5) return std::nullopt;
            Integer value = 0;
            for (char16_t c : port) {
                if (!isDigit(c)) return std::nullopt;
                value = value * 10 + (c - u'0');
            }
            if (value > 65535) return std::nullopt;
            parts.port_ = value;
        }
    }
    if (!isValidPart(rest)) return std::nullopt;
    parts.path_ = String(rest);
    return parts;
}

URLComponents URLComponents::componentsWithURL(const ns::URL& url) {
    // A URL only ever holds a string these components accepted.
    return componentsWithString(url.absoluteString()).value_or(URLComponents());
}

// Nil has two causes: the part is missing, or its escapes are no UTF-8, as in "%FF". The
// percentEncoded getters tell the two apart.
std::optional<String> URLComponents::decoded(const std::optional<String>& part) {
    if (!part) return std::nullopt;
    return stringByRemovingPercentEncoding(*part);
}

std::optional<String> URLComponents::encoded(const std::optional<String>& part, URLCharacters allowed) {
    if (!part) return std::nullopt;
    return stringByAddingPercentEncoding(*part, allowed);
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
    if (!query_) return std::nullopt;
    std::vector<URLQueryItem> items;
    // Returned early because splitting an empty string would give one item with an empty name.
    if (query_->isEmpty()) return items;
    for (const String& piece : query_->componentsSeparatedByString("&")) {
        Range equals = piece.rangeOfString("=");
        URLQueryItem item;
        String name = equals.isNotFound() ? piece : piece.substringToIndex(equals.location);
        // The split comes before the decoding, so an escaped "%26" in a name or value does not
        // separate items. Text that cannot be decoded is kept as it stands.
        item.name = stringByRemovingPercentEncoding(name).value_or(name);
        if (!equals.isNotFound()) {
            String value = piece.substringFromIndex(equals.location + 1);
            item.value = stringByRemovingPercentEncoding(value).value_or(value);
        }
        items.push_back(std::move(item));
    }
    return items;
}

void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
    // Nil removes the query; an empty list leaves an empty one, and the URL then ends its query
    // part with a bare "?".
    if (!items) {
        query_.reset();
        return;
    }
    MutableString query;
    for (const URLQueryItem& item : *items) {
        if (!query.isEmpty()) query.appendString("&");
        // "&", "=" and "+" are allowed in a query, so they are named here to be escaped: the name
        // "a&b" is written "a%26b" and queryItems reads it back as one item.
        query.appendString(stringByAddingPercentEncoding(item.name, URLCharacters::Query, u"&=+#"));
        if (item.value) {
            query.appendString("=");
            query.appendString(stringByAddingPercentEncoding(*item.value, URLCharacters::Query, u"&=+#"));
        }
    }
    query_ = String(query);
}

std::optional<String> URLComponents::string() const {
    MutableString out;
    if (scheme_) {
        out.appendString(*scheme_);
        out.appendString(":");
    }
    // A user, password or port alone also calls for "//", with the host then written as empty
    // text.
    if (host_ || user_ || password_ || port_) {
        out.appendString("//");
        if (user_ || password_) {
            out.appendString(user_.value_or(""));
            if (password_) {
                out.appendString(":");
                out.appendString(*password_);
            }
            out.appendString("@");
        }
        out.appendString(host_.value_or(""));
        if (port_) {
            out.appendString(":");
            out.appendString(String(std::to_string(*port_)));
        }
        // Joined to the host "h", the path "a" would read back as the host "ha".
        if (!path_.isEmpty() && !path_.hasPrefix("/")) return std::nullopt;
    } else if (path_.hasPrefix("//")) {
        return std::nullopt;
    }
    out.appendString(path_);
    if (query_) {
        out.appendString("?");
        out.appendString(*query_);
    }
    if (fragment_) {
        out.appendString("#");
        out.appendString(*fragment_);
    }
    return String(out);
}

// Nil when the parts do not join, when the joined string is empty, or when it does not parse.
URLPtr URLComponents::URL() const {
    auto text = string();
    return text ? ns::URL::URLWithString(*text) : nullptr;
}

}  // namespace ns
