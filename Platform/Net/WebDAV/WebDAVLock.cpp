// LOCK bodies, lock tokens and If headers. The answer's body is read with
// libxml2's streaming reader under the multistatus reader's rules: nothing
// from the network, no DOCTYPE, no entities, bounded size and depth.
#include "Platform/Net/WebDAV/WebDAVLock.hpp"

#include "Platform/Xml/XmlLibrary.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

namespace ns {

namespace {

// Builds the body of a LOCK request and the If header, and takes lock tokens out of the server's
// answer. A token can arrive in a header or in the XML body, and both ways end in isLockToken, so
// neither yields a token with characters that could break an If header. LockDiscoveryReader walks
// the body node by node, keeps the path of open elements and collects a token where that path ends
// in the wanted href. webDAVLockOfAnswer then joins the two sources: it picks one token and tells
// whether the body lists it.
constexpr std::size_t cMaximumTokenLength = 1024;
constexpr std::size_t cMaximumBodyLength = 1u << 20;
constexpr int cMaximumDepth = 32;
constexpr std::size_t cMaximumTokens = 64;

// Returns a view into the caller's bytes, so the result must not outlive them. The casts are
// needed because std::isspace is undefined for negative char values, such as UTF-8 bytes where
// char is signed.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// An absolute URI as a Coded-URL may hold it: a scheme, ":", then visible
// characters other than the delimiters of the headers it goes back in.
bool isLockToken(std::string_view token) {
    if (token.empty() || token.size() > cMaximumTokenLength) return false;
    const auto colon = token.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == token.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(token[0]))) return false;
    // Only the part before the first colon is held to the scheme's alphabet; later colons are
    // ordinary characters. In "urn:uuid:1" the colon found is at 3, so "urn" is checked here and
    // the whole token below.
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = token[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::all_of(token.begin(), token.end(), [](char c) {
        return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '(' && c != ')';
    });
}

// Quotes stay as they are, so the result fits element content but not an attribute value.
std::string xmlEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
    }
    return escaped;
}

// Carries the library's function table, because the reader has to be freed through the same table
// that created it.
struct ReaderDeleter {
    const XmlLibrary* xml;
    void operator()(xmlTextReaderPtr reader) const { xml->xmlFreeTextReader(reader); }
};

// DAV:prop > DAV:lockdiscovery > DAV:activelock > DAV:locktoken > DAV:href.
class LockDiscoveryReader {
public:
    // Reads one body per object: path_, tokens_ and the flags are not reset, so a second call
    // would start from the first one's state.
    std::optional<std::vector<std::string>> read(std::string_view body) {
        if (body.empty() || body.size() > cMaximumBodyLength) return std::nullopt;
        std::string missing;
        xml_ = xmlLibrary(missing);
        if (!xml_) return std::nullopt;
        // The size limit above keeps the cast to int in range. XML_PARSE_NOENT is left out on
        // purpose of the checks in step(): entity references then arrive as nodes of their own,
        // which step() refuses, instead of being expanded into text.
        std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
            xml_->xmlReaderForMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
            ReaderDeleter{xml_});
        if (!reader) return std::nullopt;
        xml_->xmlTextReaderSetStructuredErrorHandler(reader.get(), &LockDiscoveryReader::onError, this);
        int status;
        while (!failed_ && (status = xml_->xmlTextReaderRead(reader.get())) == 1) step(reader.get());
        // Tokens gathered before an error are dropped with it. A body with a lockdiscovery but no
        // locks gives an empty vector, which differs from nullopt.
        if (failed_ || status < 0 || !sawDiscovery_) return std::nullopt;
        return std::move(tokens_);
    }

private:
    // The details are discarded; malformed XML still shows as a negative status of
    // xmlTextReaderRead in read().
    static void onError(void*, xmlErrorPtr) {}

    bool isDAV(xmlTextReaderPtr reader, std::string_view name) const {
        const xmlChar* uri = xml_->xmlTextReaderConstNamespaceUri(reader);
        const xmlChar* local = xml_->xmlTextReaderConstLocalName(reader);
        return uri && local && std::string_view(reinterpret_cast<const char*>(uri)) == "DAV:" &&
               std::string_view(reinterpret_cast<const char*>(local)) == name;
    }

    // The DAV: element names from the root down to the current element.
    bool pathIs(std::initializer_list<std::string_view> names) const {
        return path_.size() == names.size() && std::equal(path_.begin(), path_.end(), names.begin());
    }

    // Keeps path_ in step with the open elements: each accepted start tag pushes one name and
    // endElement() pops one.
    void step(xmlTextReaderPtr reader) {
        switch (xml_->xmlTextReaderNodeType(reader)) {
            case XML_READER_TYPE_DOCUMENT_TYPE:
            case XML_READER_TYPE_ENTITY_REFERENCE:
            case XML_READER_TYPE_ENTITY:
                failed_ = true;
                return;
            case XML_READER_TYPE_ELEMENT: {
                if (xml_->xmlTextReaderDepth(reader) > cMaximumDepth) {
                    failed_ = true;
                    return;
                }
                const xmlChar* local = xml_->xmlTextReaderConstLocalName(reader);
                // Passing the element's own local name to isDAV leaves only the namespace to be
                // tested. A foreign element is pushed as "", so it holds its level in the path but
                // can never match a name in pathIs.
                std::string name = local && isDAV(reader, reinterpret_cast<const char*>(local)) ? reinterpret_cast<const char*>(local) : "";
                if (path_.empty() && name != "prop") {
                    failed_ = true;
                    return;
                }
                path_.push_back(name);
                if (pathIs({"prop", "lockdiscovery"})) sawDiscovery_ = true;
                captured_.clear();
                // The reader sends no end event for a self-closing element, so it is closed here;
                // otherwise its name would stay in path_ and shift all later paths.
                if (xml_->xmlTextReaderIsEmptyElement(reader) == 1) endElement();
                return;
            }
            case XML_READER_TYPE_END_ELEMENT:
                endElement();
                return;
            case XML_READER_TYPE_TEXT:
            case XML_READER_TYPE_CDATA:
                if (pathIs({"prop", "lockdiscovery", "activelock", "locktoken", "href"})) {
                    const xmlChar* value = xml_->xmlTextReaderConstValue(reader);
                    // Appends, since one value may arrive in several text and CDATA nodes.
                    if (value) captured_ += reinterpret_cast<const char*>(value);
                    // Counted before trimming, so 64 bytes are left for white space around a token
                    // of full length: the limit is 1024 + 64 = 1088.
                    if (captured_.size() > cMaximumTokenLength + 64) failed_ = true;
                }
                return;
            default:
                return;
        }
    }

    void endElement() {
        if (pathIs({"prop", "lockdiscovery", "activelock", "locktoken", "href"})) {
            const std::string_view token = trimmed(captured_);
            // One bad token, even an empty href, fails the whole body rather than being skipped.
            // The 65th token does the same, as tokens_ already holds 64.
            if (!isLockToken(token) || tokens_.size() >= cMaximumTokens) failed_ = true;
            else tokens_.emplace_back(token);
        }
        if (!path_.empty()) path_.pop_back();
    }

    const XmlLibrary* xml_ = nullptr;
    std::vector<std::string> path_;
    std::vector<std::string> tokens_;
    std::string captured_;
    bool sawDiscovery_ = false;
    bool failed_ = false;
};

}  // namespace

// The owner is the only variable part; escaping keeps it text inside D:owner, so it cannot add
// elements.
std::string webDAVLockRequestBody(std::string_view owner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
           "<D:owner>" +
           xmlEscaped(owner) + "</D:owner></D:lockinfo>\n";
}

std::optional<std::string> webDAVLockTokenOfHeader(std::string_view value) {
    value = trimmed(value);
    if (value.size() < 2 || value.front() != '<' || value.back() != '>') return std::nullopt;
    // Only white space outside the brackets was trimmed; a space inside them makes isLockToken
    // refuse the value, as does "<>", which leaves an empty string.
    value = value.substr(1, value.size() - 2);
    if (!isLockToken(value)) return std::nullopt;
    return std::string(value);
}

std::optional<std::vector<std::string>> webDAVLockTokensOfBody(std::string_view body) {
    return LockDiscoveryReader().read(body);
}

WebDAVLockAnswer webDAVLockOfAnswer(const std::optional<std::string>& lockTokenHeader, std::string_view body) {
    WebDAVLockAnswer answer;
    if (lockTokenHeader) answer.token = webDAVLockTokenOfHeader(*lockTokenHeader);
    const auto listed = webDAVLockTokensOfBody(body);
    // With two or more listed locks nothing tells which one is new, so the token stays unset.
    if (!answer.token && listed && listed->size() == 1) answer.token = listed->front();
    // A header token remains usable when the body is unreadable or lists other locks; only
    // confirmed is then false.
    answer.confirmed = answer.token && listed && std::find(listed->begin(), listed->end(), *answer.token) != listed->end();
    return answer;
}

// Both strings go in unchanged, so the token must be one that passed isLockToken, and the resource
// must already be encoded.
std::string webDAVIfHeader(const std::string& token, const std::optional<std::string>& resource) {
    const std::string list = "(<" + token + ">)";
    return resource ? "<" + *resource + "> " + list : list;
}

}  // namespace ns
