// ODT paragraphs over libxml2's streaming reader. Entities are decoded by the
// reader; a document type is refused before any entity could expand, and
// nothing is fetched from outside the part.
#include "Formats/Extraction/OdtContentText.hpp"

#include "Platform/Xml/XmlLibrary.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace formats {

namespace {

constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kDrawNamespace = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kSvgNamespace = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
constexpr std::string_view kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kMetaNamespace = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";

constexpr const char* kDocumentTypeRefused =
    "the content part declares a document type, which ODT does not use; refused so that no entity can expand";

// What an element means for the text.
enum class Role {
    Other,      // its character data belongs to the enclosing paragraph, if any
    Paragraph,  // a paragraph or heading: one line
    Aside,      // notes, annotations, frames: their paragraphs follow the enclosing one
    Skipped,    // deleted text, ruby readings, annotation authors and dates, shape titles
    Space,      // a run of spaces (text:c of them)
    Tab,
    LineBreak,
};

std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

Role roleOf(std::string_view ns, std::string_view name) {
    if (ns == kTextNamespace) {
        if (name == "p" || name == "h") return Role::Paragraph;
        if (name == "s") return Role::Space;
        if (name == "tab") return Role::Tab;
        if (name == "line-break") return Role::LineBreak;
        if (name == "note-body") return Role::Aside;
        if (name == "tracked-changes" || name == "ruby-text") return Role::Skipped;
        return Role::Other;
    }
    if (ns == kOfficeNamespace && name == "annotation") return Role::Aside;
    if (ns == kDrawNamespace) return Role::Aside;
    if (ns == kDublinCoreNamespace || ns == kMetaNamespace || ns == kSvgNamespace) return Role::Skipped;
    return Role::Other;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Paragraph {
    std::string text;
    std::vector<std::string> after;  // lines of notes and frames inside it
    bool pendingSpace = false;
};

// Collects the lines while the reader walks the part.
class TextCollector {
public:
    // Character data: runs of white space become one space, none at the start
    // or the end of a paragraph.
    void characters(std::string_view data) {
        if (!collecting()) return;
        Paragraph& paragraph = paragraphs_.back();
        for (char c : data) {
            if (isXmlSpace(c)) {
                if (!paragraph.text.empty()) paragraph.pendingSpace = true;
                continue;
            }
            flushSpace(paragraph);
            paragraph.text += c;
            ++produced_;
        }
    }

    // Characters written as elements are kept as they stand.
    void literal(std::string_view text) {
        if (!collecting()) return;
        Paragraph& paragraph = paragraphs_.back();
        flushSpace(paragraph);
        paragraph.text += text;
        produced_ += text.size();
    }

    void open(Role role) {
        if (role == Role::Paragraph) paragraphs_.emplace_back();
        if (role == Role::Paragraph || role == Role::Aside) contexts_.push_back(role);
    }

    void close(Role role) {
        if (role == Role::Aside && !contexts_.empty()) contexts_.pop_back();
        if (role != Role::Paragraph || paragraphs_.empty()) return;
        contexts_.pop_back();
        Paragraph done = std::move(paragraphs_.back());
        paragraphs_.pop_back();
        if (!paragraphs_.empty()) {
            auto& after = paragraphs_.back().after;
            after.push_back(std::move(done.text));
            for (auto& line : done.after) after.push_back(std::move(line));
            return;
        }
        writeLine(done.text);
        for (const auto& line : done.after) writeLine(line);
    }

    // Every character added to a paragraph ends up in the output once.
    bool overLimit() const { return produced_ > cOdtTextLimit; }
    std::string take() { return std::move(output_); }

private:
    // Text counts only inside a paragraph that is not itself inside a note or
    // frame of it (those have their own paragraphs).
    bool collecting() const { return !contexts_.empty() && contexts_.back() == Role::Paragraph; }

    void flushSpace(Paragraph& paragraph) {
        if (!paragraph.pendingSpace) return;
        paragraph.text += ' ';
        paragraph.pendingSpace = false;
        ++produced_;
    }

    void writeLine(const std::string& line) {
        if (wroteLine_) output_ += '\n';
        output_ += line;
        wroteLine_ = true;
    }

    std::vector<Paragraph> paragraphs_;
    std::vector<Role> contexts_;
    std::string output_;
    std::size_t produced_ = 0;
    bool wroteLine_ = false;
};

long spaceCount(const ns::XmlLibrary& libxml, xmlTextReaderPtr reader) {
    xmlChar* value = libxml.xmlTextReaderGetAttributeNs(reader, BAD_CAST "c", BAD_CAST kTextNamespace.data());
    long count = 1;
    if (value) {
        char* end = nullptr;
        long parsed = std::strtol(reinterpret_cast<const char*>(value), &end, 10);
        if (end && *end == '\0' && parsed > 0) count = parsed;
        libxml.freeMemory(value);
    }
    return count > cOdtMaximumSpaceCount ? cOdtMaximumSpaceCount : count;
}

// Keeps the reader's first error so that a failure can say what was wrong.
void keepFirstError(void* context, xmlErrorPtr error) {
    auto* message = static_cast<std::string*>(context);
    if (!message->empty() || !error || error->level < XML_ERR_FATAL || !error->message) return;
    *message = error->message;
    while (!message->empty() && isXmlSpace(message->back())) message->pop_back();
    *message += " (line " + std::to_string(error->line) + ")";
}

// Whether a document type declaration comes before the root element. It is
// looked for before parsing, because the parser expands parameter entities
// while it reads the declaration itself.
bool declaresDocumentType(std::string_view xml) {
    std::size_t at = 0;
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
    while (at < xml.size()) {
        while (at < xml.size() && isXmlSpace(xml[at])) ++at;
        if (xml.substr(at, 9) == "<!DOCTYPE") return true;
        std::string_view end = xml.substr(at, 4) == "<!--" ? "-->" : xml.substr(at, 2) == "<?" ? "?>" : "";
        if (end.empty()) return false;
        std::size_t close = xml.find(end, at + 2);
        if (close == std::string_view::npos) return false;
        at = close + end.size();
    }
    return false;
}

struct ReaderCloser {
    const ns::XmlLibrary* libxml;
    void operator()(xmlTextReaderPtr reader) const { libxml->xmlFreeTextReader(reader); }
};

}  // namespace

std::optional<std::string> odtContentText(const std::uint8_t* xml, std::size_t length, std::string* failure) {
    auto fail = [failure](std::string reason) -> std::optional<std::string> {
        if (failure) *failure = std::move(reason);
        return std::nullopt;
    };
    if (!xml || length == 0) return fail("the content part is empty");
    if (length > static_cast<std::size_t>(INT32_MAX)) return fail("the content part is too large");
    const std::string_view document(reinterpret_cast<const char*>(xml), length);
    if (declaresDocumentType(document)) return fail(kDocumentTypeRefused);
    std::string missing;
    const ns::XmlLibrary* libxml = ns::xmlLibrary(missing);
    if (!libxml) return fail(missing);
    // No entity substitution beyond the predefined ones, no DTD loading, no
    // network; errors are collected, not printed.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
    std::unique_ptr<xmlTextReader, ReaderCloser> reader(
        libxml->xmlReaderForMemory(reinterpret_cast<const char*>(xml), static_cast<int>(length), nullptr, nullptr, options),
        ReaderCloser{libxml});
    if (!reader) return fail("the content part could not be read");
    std::string parseError;
    libxml->xmlTextReaderSetStructuredErrorHandler(reader.get(), keepFirstError, &parseError);
    TextCollector collector;
    std::vector<Role> open;
    int status = libxml->xmlTextReaderRead(reader.get());
    while (status == 1) {
        xmlTextReaderPtr r = reader.get();
        const int type = libxml->xmlTextReaderNodeType(r);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
            return fail(kDocumentTypeRefused);
        }
        if (type == XML_READER_TYPE_ELEMENT) {
            if (libxml->xmlTextReaderDepth(r) >= cOdtMaximumDepth) {
                return fail("the content part nests elements deeper than " + std::to_string(cOdtMaximumDepth) +
                            " levels");
            }
            const Role role = roleOf(view(libxml->xmlTextReaderConstNamespaceUri(r)), view(libxml->xmlTextReaderConstLocalName(r)));
            const bool empty = libxml->xmlTextReaderIsEmptyElement(r) == 1;
            if (role == Role::Skipped) {
                status = empty ? libxml->xmlTextReaderRead(r) : libxml->xmlTextReaderNext(r);
                continue;
            }
            if (role == Role::Space) collector.literal(std::string(static_cast<std::size_t>(spaceCount(*libxml, r)), ' '));
            if (role == Role::Tab) collector.literal("\t");
            if (role == Role::LineBreak) collector.literal("\n");
            collector.open(role);
            if (empty) {
                collector.close(role);
            } else {
                open.push_back(role);
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            if (!open.empty()) {
                collector.close(open.back());
                open.pop_back();
            }
        } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                   type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
            collector.characters(view(libxml->xmlTextReaderConstValue(r)));
        }
        if (collector.overLimit()) {
            return fail("the text of the content part exceeds " + std::to_string(cOdtTextLimit >> 20) + " MiB");
        }
        status = libxml->xmlTextReaderRead(r);
    }
    if (status < 0) {
        return fail("the content part is not well-formed XML" + (parseError.empty() ? "" : ": " + parseError));
    }
    return collector.take();
}

}  // namespace formats
