// The checks every answer of a Wiktionary edition passes, and the page
// query's JSON: nesting counted before parsing, paths through objects only.
#include "Dictionary/Wiktionary/VLNWiktionaryReader.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The deepest nesting of arrays and objects, counted outside strings; the
// parser is then never handed a document it would have to descend into
// without bound.
int nestingDepth(const ns::Data& data) {
    // One pass over the raw bytes. The bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, so none is mistaken for a quote or bracket. For example [[1],{"a":"]"}] gives 2, as
    // the bracket inside the string is skipped.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (ns::Integer i = 0; i < data.length(); ++i) {
        const auto c = data.bytes()[i];
        if (inString) {
            // The byte after a backslash is consumed whatever it is. So \" does not end the
            // string, while in \\" the second backslash is used up and the quote does end it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take the depth below zero. That does no harm to the
            // scan, and rejecting such text is left to the parser.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

// ---- the page query ------------------------------------------------------------------------------

int VLNWiktionaryReader::pageAnswerFromJSON(const nlohmann::json& answer) {
    // Returns 1 when the page exists, -1 when the answer marks it as missing and 0 when the answer
    // can't be used.
    if (!answer.is_object()) return 0;
    const nlohmann::json* pages = retrieveDictionaryForPath_inJSON(u"query/pages", answer);
    if (!pages || pages->size() != 1) return 0;
    // The page's key is not known beforehand, so it is read from the single member. With
    // {"query":{"pages":{"-1":{"missing":"yes"}}}} the key is -1, the path query/pages/-1/missing
    // finds a string, and the result is -1. Only a string counts as the mark.
    const ns::String key(pages->begin().key());
    return retrieveStringForPath_inJSON(u"query/pages/" + key.utf16() + u"/missing", answer) ? -1 : 1;
}

// ---- response basics ---------------------------------------------------------------------------

ns::String VLNWiktionaryReader::getURLStringFromResponse(const ns::HTTPURLResponsePtr& response) {
    // Accepts a null response, because the checks below log through it even when no response came.
    if (!response || !response->URL()) return u"unknown";
    return response->URL()->absoluteString();
}

bool VLNWiktionaryReader::urlResponseBasicCheck_withError(const ns::HTTPURLResponsePtr& response,
                                                          const ns::ErrorPtr& error) {
    // The error is tested before the response, since a failed request may have no response and its
    // description tells more than the "not HTTP" line.
    if (error) {
        ns::Log(u"URL response reports an error: %@! (%@)", error->localizedDescription(), getURLStringFromResponse(response));
        return false;
    }
    if (!response) {
        ns::Log(u"URL response is not HTTP! (%@)", getURLStringFromResponse(response));
        return false;
    }
    if (response->statusCode() == 200) return true;
    // A 404 is refused like the other codes but without a log line.
    if (response->statusCode() != 404)
        ns::Log(u"URL response reports status code %@! (%@)", ns::String(std::to_string(response->statusCode())),
                getURLStringFromResponse(response));
    return false;
}

std::optional<nlohmann::json> VLNWiktionaryReader::urlResponseBasicsForJSON_withData_andError(
    const ns::HTTPURLResponsePtr& response, const std::optional<ns::Data>& data, const ns::ErrorPtr& error) {
    if (!urlResponseBasicCheck_withError(response, error)) return std::nullopt;
    if (!data) {
        ns::Log(u"URL response has no data attached! (%@)", getURLStringFromResponse(response));
        return std::nullopt;
    }
    // Must stay ahead of the parse call, as the limit is of no use once the parser has started.
    if (nestingDepth(*data) > cMaximumJSONDepth) {
        ns::Log(u"Error parsing JSON: %@ (%@)", ns::String(u"nested too deeply"), getURLStringFromResponse(response));
        return std::nullopt;
    }
    // The final false turns off exceptions: malformed or empty input comes back as a discarded
    // value, which the next line turns into an empty result.
    auto parsed = nlohmann::json::parse(data->bytes(), data->bytes() + data->length(), nullptr, false);
    if (parsed.is_discarded()) {
        ns::Log(u"Error parsing JSON: %@ (%@)", ns::String(u"not JSON"), getURLStringFromResponse(response));
        return std::nullopt;
    }
    return parsed;
}

std::optional<ns::String> VLNWiktionaryReader::urlResponseBasicsForText_withData_andError(
    const ns::HTTPURLResponsePtr& response, const std::optional<ns::Data>& data, const ns::ErrorPtr& error) {
    if (!urlResponseBasicCheck_withError(response, error)) return std::nullopt;
    if (!data) {
        ns::Log(u"URL response has no data attached! (%@)", getURLStringFromResponse(response));
        return std::nullopt;
    }
    auto text = ns::String::stringWithData_encoding(*data, ns::UTF8StringEncoding);
    // Only logs; the empty optional itself is returned below, so callers see a decoding failure as
    // no text.
    if (!text) ns::Log(u"URL response is not UTF-8! (%@)", getURLStringFromResponse(response));
    return text;
}

namespace {

std::vector<std::string> pathParts(const ns::String& path) {
    std::vector<std::string> parts;
    for (const auto& part : path.componentsSeparatedByString(u"/")) {
        // Blank parts are dropped, so "query//pages/ " gives query and pages, and an empty path
        // gives no parts and therefore means the root.
        const auto cleaned = part.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
        if (!cleaned.isEmpty()) parts.push_back(cleaned.UTF8String());
    }
    return parts;
}

}  // namespace

// The result points into the document passed in. It owns nothing and is valid only while that
// document lives unchanged.
const nlohmann::json* VLNWiktionaryReader::retrieveDictionaryForPath_inJSON(const ns::String& path,
                                                                           const nlohmann::json& json) {
    const nlohmann::json* at = &json;
    for (const auto& part : pathParts(path)) {
        if (!at->is_object()) return nullptr;
        // find is used because the const operator[] of nlohmann::json has undefined behaviour for
        // a key that isn't there.
        auto found = at->find(part);
        if (found == at->end()) return nullptr;
        at = &*found;
    }
    // The last part must be an object as well; an array or plain value at the end of the path
    // counts as not found.
    return at->is_object() ? at : nullptr;
}

// Walks like the method above but needs a string at the end: for {"a":{"b":5}} the path a/b gives
// nothing, as numbers aren't converted. The result is a copy and may outlive the document.
std::optional<ns::String> VLNWiktionaryReader::retrieveStringForPath_inJSON(const ns::String& path,
                                                                            const nlohmann::json& json) {
    const nlohmann::json* at = &json;
    for (const auto& part : pathParts(path)) {
        if (!at->is_object()) return std::nullopt;
        auto found = at->find(part);
        if (found == at->end()) return std::nullopt;
        at = &*found;
    }
    if (!at->is_string()) return std::nullopt;
    return ns::String(at->get<std::string>());
}
