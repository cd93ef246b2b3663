// Note markup to an HTML page with its pictures beside it.
#include "Dockra/Core/DXENMLUtility.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Security/Crypto.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Picture types a page shows, with the extension their files take.
const std::pair<std::string_view, std::string_view> kPictureTypes[] = {
    {"image/png", "png"}, {"image/jpeg", "jpg"}, {"image/jpg", "jpg"}, {"image/gif", "gif"}, {"image/webp", "webp"}, {"image/bmp", "bmp"},
};

std::string lowercased(std::string_view text) {
    std::string out(text);
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which the bytes of UTF-8 text may be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first: 0xAF becomes "af". The unsigned type keeps the
    // shift from producing a negative index.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// A value as the note wrote it (its entities kept) in double quotes.
std::string quotedAsWritten(std::string_view value) {
    // An ampersand is left alone because the value still carries its entities; escaping it would
    // turn &amp; into &amp;amp;. A bare double quote can occur when the note used single quotes:
    // 'say "hi"' becomes say &quot;hi&quot;.
    std::string out;
    for (char c : value) {
        if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out.push_back(c);
    }
    return out;
}

// For plain text that holds no entities yet, such as a file URL. Unlike quotedAsWritten it must
// escape the ampersand too.
std::string escapedAttribute(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// One tag as written: "<name a="1" b='2'/>" or "</name>".
struct Tag {
    std::string name;  // lower-cased
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower-cased, values as written (entities kept)

    // The first attribute of that name wins. A missing attribute and an empty one both give an
    // empty string, so callers cannot tell them apart.
    std::string attribute(std::string_view wanted) const {
        for (const auto& [key, value] : attributes)
            if (key == wanted) return value;
        return {};
    }
    // Every attribute brings its own leading space, so the result can directly follow a tag name
    // and is empty when there are no attributes.
    std::string attributesText() const {
        std::string out;
        for (const auto& [key, value] : attributes) out += " " + key + "=\"" + quotedAsWritten(value) + "\"";
        return out;
    }
};

// Reads the tag between '<' and its '>' (quotes respected).
Tag readTag(std::string_view text) {
    // The text comes without its angle brackets. For en-media hash="AB" / the name is en-media,
    // the one attribute is hash with the value AB, its case kept, and the slash sets selfClosing.
    Tag tag;
    std::size_t at = 0;
    if (at < text.size() && text[at] == '/') {
        tag.closing = true;
        ++at;
    }
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_' || c == '.'; };
    const std::size_t nameStart = at;
    while (at < text.size() && isNameChar(text[at])) ++at;
    tag.name = lowercased(text.substr(nameStart, at - nameStart));
    // Each pass either consumes at least one character or ends the loop, so malformed text cannot
    // make it hang.
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at >= text.size()) break;
        // A slash inside a quoted value never gets here, because the value is consumed whole
        // below.
        if (text[at] == '/') {
            tag.selfClosing = true;
            ++at;
            continue;
        }
        const std::size_t keyStart = at;
        while (at < text.size() && isNameChar(text[at])) ++at;
        if (at == keyStart) {
            ++at;  // a stray character: skipped
            continue;
        }
        std::string key = lowercased(text.substr(keyStart, at - keyStart));
        std::string value;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        // An attribute without an equals sign is kept with an empty value.
        if (at < text.size() && text[at] == '=') {
            ++at;
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const char quote = text[at++];
                const std::size_t end = text.find(quote, at);
                // A quote that is never closed takes the rest of the tag as its value.
                value = std::string(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
                at = end == std::string_view::npos ? text.size() : end + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) && text[at] != '/') ++at;
                value = std::string(text.substr(valueStart, at - valueStart));
            }
        }
        tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return tag;
}

// The end of the tag starting at `open` ('<'): the index of its '>', npos when unclosed.
std::size_t tagEnd(std::string_view text, std::size_t open) {
    // Holds the quote character while inside a quoted value, else 0. It lets the search pass over
    // the first > in <a title="x>y"> and stop at the second.
    char quote = 0;
    for (std::size_t at = open + 1; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

// The wanted hash must already be lower-cased, since only the rows' hashes are lowered here. The
// result points into `resources` and must not outlive it.
const ns::Dictionary* resourceWithHash(const ns::Array& resources, const std::string& hash) {
    // A picture tag without a hash must not match a row whose hash is an empty string.
    if (hash.empty()) return nullptr;
    for (const ns::Id& row : resources) {
        const ns::Dictionary* fields = row.dictionary();
        if (!fields) continue;
        auto value = fields->objectForKey(u"hash").stringValue();
        if (value && lowercased(value->UTF8String()) == hash) return fields;
    }
    return nullptr;
}

ns::ErrorPtr noNoteError() { return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"The text is no ENML note"); }

}  // namespace

DXENMLUtility::DXENMLUtility(ns::String resourcesFolder) : pResourcesFolder_(std::move(resourcesFolder)) {}

// Pictures cleared from the caches folder are written again by the next conversion, as
// pictureFileForResource looks for the file each time.
ns::String DXENMLUtility::defaultResourcesFolder() { return ns::Sandbox::cachesPath().stringByAppendingPathComponent(u"NoteResources"); }

// Nil has two meanings: with no error set, the resource is no picture a page can show or has no
// bytes; with an error set, writing the file failed. The HTML conversion relies on this
// difference.
std::optional<ns::String> DXENMLUtility::pictureFileForResource(const ns::Dictionary& resource, ns::ErrorPtr* error) const {
    const std::string mime = lowercased(resource.objectForKey(u"mime").stringValue().value_or(u"").UTF8String());
    // Kept in a named variable because `data` below points to what it holds.
    const ns::Id bytes = resource.objectForKey(u"data");
    const ns::Data* data = bytes.data();
    auto type = std::find_if(std::begin(kPictureTypes), std::end(kPictureTypes), [&](const auto& entry) { return entry.first == mime; });
    if (type == std::end(kPictureTypes) || !data || data->length() == 0) return std::nullopt;
    // The same bytes of the same type get the same name, so notes that share a picture share one
    // file.
    const std::string name = hex(sec::sha256Digest(data->asStringView())) + "." + std::string(type->second);
    const ns::String path = pResourcesFolder_.stringByAppendingPathComponent(ns::String(name));
    auto& files = ns::FileManager::defaultManager();
    // The name is the bytes' own digest: a file of that name already holds them.
    if (files.fileExistsAtPath(path)) return path;
    ns::ErrorPtr failure;
    // The folder has to exist before the write, and the second call is skipped when the first
    // fails, so `failure` describes the step that went wrong. The write is atomic because a
    // half-written file would be taken for a complete one by the existence check above.
    if (!files.createDirectoryAtPath_withIntermediateDirectories_error(pResourcesFolder_, true, &failure) ||
        !data->writeToFile_options_error(path, ns::DataWritingAtomic, &failure)) {
        if (error)
            *error = NSError_Additions::dockraErrorWithCode_andMessage(
                DXErrorCodeWriteFailed, ns::String("A picture of the note cannot be written: " +
                                                   (failure ? failure->localizedDescription().UTF8String() : std::string("unknown error"))));
        return std::nullopt;
    }
    return path;
}

// Finds the root element, then copies the note piece by piece: the text up to the next tag, then
// the tag itself, replaced where it is one of the note's own elements. It works on the text
// directly and builds no tree.
std::optional<ns::String> DXENMLUtility::htmlFromENML_withResources(const ns::String& enml, const ns::Array& resources,
                                                                    ns::ErrorPtr* error) const {
    const std::string source = enml.UTF8String();
    // A view into `source`, which must stay unchanged and alive for the whole conversion.
    const std::string_view text(source);
    // The note's root element; the declaration and document type before it are left out.
    std::size_t at = 0;
    std::optional<Tag> root;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::size_t end = tagEnd(text, at);
        if (end == std::string_view::npos) break;
        Tag tag = readTag(text.substr(at + 1, end - at - 1));
        at = end + 1;
        // The document type also mentions en-note, but its tag starts with an exclamation mark,
        // which is no name character, so its name reads as empty and it is passed over.
        if (!tag.closing && tag.name == "en-note") {
            root = std::move(tag);
            break;
        }
    }
    if (!root) {
        if (error) *error = noNoteError();
        return std::nullopt;
    }
    // The root's attributes move to the body, so styling set on the whole note is kept.
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body" + root->attributesText() + ">";
    int hiddenDepth = 0;  // inside <en-crypt>: its text is cipher text
    // A self-closed root has no content, so the page gets an empty body.
    while (!root->selfClosing && at < text.size()) {
        const std::size_t open = text.find('<', at);
        // The text is copied with its entities untouched, as it is already escaped for markup.
        if (hiddenDepth == 0) html.append(text.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
        if (open == std::string_view::npos) break;
        // Tested before tagEnd is asked, because a comment may contain quotes or a > that would
        // mislead it. Comments are dropped, and an unclosed one swallows the rest of the note.
        if (text.substr(open, 4) == "<!--") {
            const std::size_t close = text.find("-->", open + 4);
            at = close == std::string_view::npos ? text.size() : close + 3;
            continue;
        }
        const std::size_t end = tagEnd(text, open);
        // An unclosed tag ends the conversion, but what came before it is kept and the page is
        // still completed.
        if (end == std::string_view::npos) break;
        const std::string_view written = text.substr(open, end - open + 1);
        Tag tag = readTag(text.substr(open + 1, end - open - 1));
        at = end + 1;
        // Checked ahead of the hidden state, so the end of the note counts even when an en-crypt
        // was never closed.
        if (tag.name == "en-note" && tag.closing) break;
        if (tag.name == "en-crypt") {
            // A self-closed en-crypt leaves the depth alone, since no closing tag will follow to
            // lower it again. A stray closing tag cannot take the depth below zero.
            if (!tag.closing && !tag.selfClosing) ++hiddenDepth;
            else if (tag.closing && hiddenDepth > 0) --hiddenDepth;
            if (!tag.closing) html += "<span class=\"en-crypt\">[&#x2026;]</span>";
            continue;
        }
        // Tags within the hidden part are dropped along with its text.
        if (hiddenDepth > 0) continue;
        if (tag.name == "en-todo") {
            if (!tag.closing)
                html += std::string("<input type=\"checkbox\" disabled") + (lowercased(tag.attribute("checked")) == "true" ? " checked" : "") + ">";
            continue;
        }
        if (tag.name == "en-media") {
            if (tag.closing) continue;
            const ns::Dictionary* resource = resourceWithHash(resources, lowercased(tag.attribute("hash")));
            ns::ErrorPtr failure;
            auto picture = resource ? pictureFileForResource(*resource, &failure) : std::nullopt;
            // A picture that could not be written fails the whole conversion, while one that
            // merely cannot be shown gets a marker below. Picture files already written stay in
            // the folder.
            if (failure) {
                if (error) *error = failure;
                return std::nullopt;
            }
            // Reached for an unknown hash, an unsupported type or missing bytes. The reader sees
            // the type the tag names, for example [application/pdf].
            if (!picture) {
                html += "<span class=\"en-media\">[" + quotedAsWritten(tag.attribute("type")) + "]</span>";
                continue;
            }
            // The address is plain text, so an ampersand in the folder's path has to be escaped
            // here.
            html += "<img src=\"" + escapedAttribute(ns::URL::fileURLWithPath(*picture)->absoluteString().UTF8String()) + "\"";
            // Only these attributes carry over; the tag's hash and type have no use on an img.
            // Their values still hold the note's entities, hence quotedAsWritten.
            for (const char* kept : {"width", "height", "alt", "style", "align"}) {
                auto value = tag.attribute(kept);
                if (!value.empty()) html += std::string(" ") + kept + "=\"" + quotedAsWritten(value) + "\"";
            }
            html += ">";
            continue;
        }
        html.append(written);
    }
    html += "</body></html>\n";
    return ns::String(html);
}
