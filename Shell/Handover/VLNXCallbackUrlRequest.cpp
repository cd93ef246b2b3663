/*
 * Splits an incoming URL into the action it names, its query parameters and its callback
 * addresses, all gathered in one record. read() drives the rest: the path or host gives the
 * action, the query is cut into items, and each parameter is then looked up by name. Decoding
 * happens after the cut at "&" and "=", so an escaped separator stays inside its value. Doubtful
 * input does not stop the read; it ends as an empty field, a flag or an entry in refusedCallbacks,
 * for the caller to check.
 */
#include "Shell/Handover/VLNXCallbackUrlRequest.hpp"

#include <array>
#include <string>

namespace {

// Zero is a valid digit, so callers must test for >= 0; -1 marks a unit that is no hex digit.
int hexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

// %XX become bytes; a "%" without two hex digits stays; the bytes are read as UTF-8.
ns::String percentDecoded(std::u16string_view encoded) {
    // Bytes are gathered first and decoded together at the end, because one character may span
    // several escapes: "%C3%A9" is two bytes but a single "é".
    std::string bytes;
    bytes.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char16_t unit = encoded[i];
        // The bound keeps both digits inside the view, so a "%4" at the end is copied as it
        // stands. "%2F" gives 2 * 16 + 15 = 47, a "/".
        if (unit == u'%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 && hexValue(encoded[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
            i += 2;
        } else {
            bytes += ns::String(std::u16string(1, unit)).UTF8String();
        }
    }
    return ns::String::fromUTF8(bytes);
}

struct Item {
    ns::String name;
    std::optional<ns::String> value;
};

std::vector<Item> queryItems(const ns::String& query) {
    std::vector<Item> items;
    const std::u16string& units = query.utf16();
    std::size_t start = 0;
    // start may equal the size, as after the last "&" of "a=1&". The piece is then empty and
    // skipped, and start moves past the end, which ends the loop.
    while (start <= units.size()) {
        std::size_t end = units.find(u'&', start);
        if (end == std::u16string::npos) end = units.size();
        const std::u16string_view piece(units.data() + start, end - start);
        if (!piece.empty()) {
            const std::size_t equals = piece.find(u'=');
            Item item;
            item.name = percentDecoded(piece.substr(0, equals));
            // "text" without "=" has no value, while "text=" has an empty one; read() tells the
            // two apart. A second "=" belongs to the value.
            if (equals != std::u16string_view::npos) item.value = percentDecoded(piece.substr(equals + 1));
            items.push_back(std::move(item));
        }
        start = end + 1;
    }
    return items;
}

std::optional<ns::String> firstValue(const std::vector<Item>& items, const ns::String& name) {
    // The first item with the name decides even when it has no value, so "text&text=hi" gives nil.
    for (const auto& item : items)
        if (item.name == name) return item.value;
    return std::nullopt;
}

}  // namespace

bool VLNXCallbackUrlRequest::isSupportedActionPath(const ns::String& action) { return action == u"/create" || action == u"/append"; }

bool VLNXCallbackUrlRequest::isOpenableCallback(const ns::URL& url) {
    const auto scheme = url.scheme();
    if (!scheme || scheme->isEmpty()) return false;
    const ns::String lower = scheme->lowercaseString();
    // The app's own scheme, and every scheme that reads local files or runs
    // its text as a script where it is opened.
    for (const char16_t* refused : {u"velmora", u"file", u"data", u"javascript", u"vbscript", u"livescript", u"about", u"blob",
                                    u"filesystem", u"jar", u"view-source"})
        if (lower == refused) return false;
    return true;
}

VLNXCallbackUrlRequest VLNXCallbackUrlRequest::read(const ns::URL& url) {
    VLNXCallbackUrlRequest request;
    const ns::String path = url.path();
    const ns::String host = url.host().value_or(ns::String());
    const ns::String actionText = path.isEmpty() ? host : path;
    if (!actionText.isEmpty())
        request.action = actionText.hasPrefix(u"/") ? actionText : ns::String(u"/").stringByAppendingString(actionText);
    request.isSupportedAction = request.action && isSupportedActionPath(*request.action);
    request.isXCallbackURL = host == u"x-callback-url" || request.isSupportedAction;

    const auto items = queryItems(url.query().value_or(ns::String()));
    if (auto source = firstValue(items, u"x-source"); source && !source->isEmpty()) request.sourceApp = source;
    request.text = firstValue(items, u"text");
    // Counted in UTF-8 bytes, not UTF-16 units, and a text of exactly the limit still passes. The
    // text is flagged, not shortened.
    request.textTooLong = request.text && request.text->UTF8String().size() > cVLNXCallbackTextLimit;
    if (auto ignore = firstValue(items, u"ignoreSuccessURL")) {
        const ns::String lower = ignore->lowercaseString();
        if (lower == u"false" || lower == u"no") request.ignoreSuccessURL = false;
    }
    // A missing parameter gives null without a trace. One that does not parse or has a refused
    // scheme also gives null, but its decoded value is recorded.
    auto callback = [&](const ns::String& name) -> ns::URLPtr {
        auto value = firstValue(items, name);
        if (!value) return nullptr;
        auto address = ns::URL::URLWithString(*value);
        if (address && isOpenableCallback(*address)) return address;
        request.refusedCallbacks.push_back(*value);
        return nullptr;
    };
    request.successURL = callback(u"x-success");
    request.errorURL = callback(u"x-error");
    request.cancelURL = callback(u"x-cancel");
    return request;
}
