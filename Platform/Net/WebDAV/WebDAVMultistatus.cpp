// The multistatus reader over libxml2's streaming text reader. Only elements
// of the "DAV:" namespace count; properties count only inside a propstat
// whose status is 2xx (servers list the properties they lack under a 404
// propstat as empty elements).
#include "Platform/Net/WebDAV/WebDAVMultistatus.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Xml/XmlLibrary.hpp"

#include <cctype>
#include <charconv>
#include <ctime>
#include <memory>

namespace ns {

namespace {

// Turns a multistatus body into a list of entries, or into an error with no entries. read() pulls
// nodes from the parser and step() sends them on: start tags open a response or propstat or choose
// what text to capture, and end tags store what was gathered. Property values wait in the open
// ResponseState until their propstat ends, and the entry joins the list when its response ends.
// Setting failure_ anywhere stops the reading. The date parser below turns getlastmodified into an
// instant without using the locale.
constexpr int cMaximumDepth = 64;
constexpr std::size_t cMaximumValueLength = 16 * 1024;

// Messages are passed as the end of a sentence, such as "it is empty", because the prefix is added
// here.
ErrorPtr readerError(const std::string& message) {
    return Error::errorWithDomain_code_message(WebDAVErrorDomain, 0,
                                               String("The server's listing cannot be read: " + message));
}

// Holds the function table so that unique_ptr can free the reader on every return path of read().
struct ReaderDeleter {
    const XmlLibrary* xml;
    void operator()(xmlTextReaderPtr reader) const { xml->xmlFreeTextReader(reader); }
};

// What one DAV:response has gathered so far.
struct ResponseState {
    WebDAVEntry entry;
    // Set by the first href that is not empty. From then on later hrefs are ignored, and
    // finishResponse() keeps the entry only if this is true.
    bool hasHref = false;
    // Properties of the propstat being read, applied when it ends with a 2xx status.
    WebDAVEntry pending;
    // Kept as raw text, because the status may follow the properties and only then is it known
    // whether they count.
    std::optional<std::string> pendingLength, pendingDate, pendingETag;
    bool pendingCollection = false;
    std::string propstatStatus;
};

// Names the value that text is being gathered for; with None, text nodes are ignored.
enum class Capture { None, Href, Length, Date, ETag, Status };

class MultistatusReader {
public:
    explicit MultistatusReader(const WebDAVMultistatusLimits& limits) : limits_(limits) {}

    // Works once per object, since the gathered state is not reset between calls.
    WebDAVMultistatus read(std::string_view body) {
        WebDAVMultistatus result;
        if (body.size() > limits_.maximumBodyLength) {
            result.error = readerError(stringWithFormat("it is larger than %ld bytes", Integer(limits_.maximumBodyLength)).UTF8String());
            return result;
        }
        if (body.empty()) {
            result.error = readerError("it is empty");
            return result;
        }
        std::string missing;
        xml_ = xmlLibrary(missing);
        if (!xml_) {
            result.error = readerError(missing);
            return result;
        }
        // No network, no entity substitution, no DTD loading; a DOCTYPE is refused below.
        std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
            xml_->xmlReaderForMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
            ReaderDeleter{xml_});
        if (!reader) {
            result.error = readerError("the reader could not start");
            return result;
        }
        xml_->xmlTextReaderSetStructuredErrorHandler(reader.get(), &MultistatusReader::onError, this);
        int status;
        while ((status = xml_->xmlTextReaderRead(reader.get())) == 1 && !failure_) step(reader.get());
        // A failure set by step() takes precedence over the parser's own. parserMessage_ alone
        // does not fail the read: it is used only when the status is negative.
        if (!failure_ && status < 0) failure_ = parserMessage_.empty() ? "the XML is malformed" : parserMessage_;
        if (!failure_ && !sawRoot_) failure_ = "it is empty";
        if (failure_) {
            result.error = readerError(*failure_);
            return result;
        }
        result.entries = std::move(entries_);
        return result;
    }

private:
    // The context is the reader object registered in read(). Only the first message is kept, as
    // later ones are often consequences of it, and its trailing line break is cut so that the line
    // number can follow.
    static void onError(void* context, xmlErrorPtr error) {
        auto* self = static_cast<MultistatusReader*>(context);
        if (!error || !self->parserMessage_.empty()) return;
        std::string message = error->message ? error->message : "malformed XML";
        while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
        self->parserMessage_ = message + " (line " + std::to_string(error->line) + ")";
    }

    // Compares the namespace URI, not the prefix, so the same element matches whatever prefix the
    // server picked, or with none under a default namespace.
    bool isDAV(xmlTextReaderPtr reader, const char* name) const {
        const xmlChar* uri = xml_->xmlTextReaderConstNamespaceUri(reader);
        const xmlChar* local = xml_->xmlTextReaderConstLocalName(reader);
        return uri && local && std::string_view(reinterpret_cast<const char*>(uri)) == "DAV:" &&
               std::string_view(reinterpret_cast<const char*>(local)) == name;
    }

    void step(xmlTextReaderPtr reader) {
        switch (xml_->xmlTextReaderNodeType(reader)) {
            case XML_READER_TYPE_DOCUMENT_TYPE:
                failure_ = "a DOCTYPE is not accepted";
                return;
            case XML_READER_TYPE_ENTITY_REFERENCE:
            case XML_READER_TYPE_ENTITY:
                failure_ = "entities are not accepted";
                return;
            case XML_READER_TYPE_ELEMENT:
                startElement(reader);
                return;
            case XML_READER_TYPE_END_ELEMENT:
                endElement(reader);
                return;
            case XML_READER_TYPE_TEXT:
            case XML_READER_TYPE_CDATA:
            case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            case XML_READER_TYPE_WHITESPACE:
                // White space nodes are gathered too, so that a value split over several nodes
                // keeps its inner spaces; endCapture() trims the ends.
                if (capture_ != Capture::None) {
                    const xmlChar* value = xml_->xmlTextReaderConstValue(reader);
                    if (value) captured_ += reinterpret_cast<const char*>(value);
                    // Checked as the text grows and before trimming, so padding counts toward the
                    // 16384 bytes.
                    if (captured_.size() > cMaximumValueLength) failure_ = "a value is too long";
                }
                return;
            default:
                return;
        }
    }

    // The order of the tests matters: first the depth, then the root, then the response, and only
    // inside a response its parts.
    void startElement(xmlTextReaderPtr reader) {
        if (xml_->xmlTextReaderDepth(reader) > cMaximumDepth) {
            failure_ = "it is nested too deeply";
            return;
        }
        // A self-closing element brings no end event, so the branches for a response and for a
        // captured value use this to finish at once.
        const bool empty = xml_->xmlTextReaderIsEmptyElement(reader) == 1;
        if (!sawRoot_) {
            // Set before the name is checked, so only the first element of the document is tested
            // as the root.
            sawRoot_ = true;
            if (!isDAV(reader, "multistatus")) failure_ = "it is no DAV:multistatus";
            return;
        }
        if (isDAV(reader, "response") && !response_) {
            response_.emplace();
            if (empty) finishResponse();
            return;
        }
        // Elements beside the responses, such as a sync-token, are skipped here, so the code below
        // may use response_ freely.
        if (!response_) return;
        if (isDAV(reader, "propstat")) {
            inPropstat_ = true;
            // Clears what the previous propstat left. Without this, a length listed under a 404
            // propstat would be applied by a following 200 one.
            response_->pendingLength.reset();
            response_->pendingDate.reset();
            response_->pendingETag.reset();
            response_->pendingCollection = false;
            response_->propstatStatus.clear();
            return;
        }
        if (isDAV(reader, "collection") && inPropstat_) {
            response_->pendingCollection = true;
            return;
        }
        Capture capture = Capture::None;
        // Only an href outside a propstat names the resource; properties can hold hrefs of their
        // own. An empty href leaves hasHref false, so the next one is still tried.
        if (isDAV(reader, "href") && !inPropstat_ && !response_->hasHref) capture = Capture::Href;
        else if (isDAV(reader, "getcontentlength") && inPropstat_) capture = Capture::Length;
        else if (isDAV(reader, "getlastmodified") && inPropstat_) capture = Capture::Date;
        else if (isDAV(reader, "getetag") && inPropstat_) capture = Capture::ETag;
        else if (isDAV(reader, "status") && inPropstat_) capture = Capture::Status;
        if (capture == Capture::None) return;
        capture_ = capture;
        captured_.clear();
        if (empty) endCapture();
    }

    void endElement(xmlTextReaderPtr reader) {
        if (!response_) return;
        // While a value is being captured, the next end tag closes it whatever its name. This
        // relies on the captured elements holding plain text and no child elements with end tags.
        if (capture_ != Capture::None) {
            endCapture();
            return;
        }
        if (isDAV(reader, "propstat")) {
            endPropstat();
        } else if (isDAV(reader, "response")) {
            finishResponse();
        }
    }

    // Moves the gathered text to the field that capture_ names, then sets capture_ back to None so
    // that the white space between elements is ignored again.
    void endCapture() {
        std::string value = trimmed(captured_);
        switch (capture_) {
            case Capture::Href:
                response_->entry.href = value;
                response_->hasHref = !value.empty();
                break;
            case Capture::Length: response_->pendingLength = value; break;
            case Capture::Date: response_->pendingDate = value; break;
            case Capture::ETag: response_->pendingETag = value; break;
            case Capture::Status: response_->propstatStatus = value; break;
            case Capture::None: break;
        }
        capture_ = Capture::None;
        captured_.clear();
    }

    // "HTTP/1.1 200 OK" and the like; a propstat without a status counts.
    static bool isSuccessStatus(const std::string& status) {
        if (status.empty()) return true;
        // In "HTTP/1.1 200 OK" the space is at 8 and the character at 9 is '2', so it counts; a
        // 404 has '4' there. A status without a space is no success.
        auto space = status.find(' ');
        return space != std::string::npos && space + 1 < status.size() && status[space + 1] == '2';
    }

    // Merges the pending values into the entry. With several successful propstats the later ones
    // add to the earlier, and the collection flag is only ever switched on.
    void endPropstat() {
        inPropstat_ = false;
        if (!isSuccessStatus(response_->propstatStatus)) return;
        WebDAVEntry& entry = response_->entry;
        if (response_->pendingCollection) entry.isCollection = true;
        if (response_->pendingLength) {
            std::int64_t length = 0;
            const std::string& text = *response_->pendingLength;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
            // The whole text must be a number that is not negative: "12a", "-5", an empty value or
            // one beyond 64 bits leaves contentLength as it was.
            if (error == std::errc() && end == text.data() + text.size() && length >= 0) entry.contentLength = length;
        }
        if (response_->pendingDate) entry.lastModified = dateFromHTTPDate(*response_->pendingDate);
        if (response_->pendingETag && !response_->pendingETag->empty()) entry.etag = response_->pendingETag;
    }

    void finishResponse() {
        // A response without href names nothing; it is left out.
        if (response_->hasHref) {
            // Tested before adding, so exactly maximumEntries entries are accepted and the next
            // one fails the whole listing. Responses without an href do not count.
            if (entries_.size() >= limits_.maximumEntries) {
                failure_ = stringWithFormat("it has more than %ld entries", Integer(limits_.maximumEntries)).UTF8String();
                return;
            }
            entries_.push_back(std::move(response_->entry));
        }
        // Must be emptied here, because startElement() opens a new response only when none is
        // open.
        response_.reset();
        inPropstat_ = false;
    }

    // Returns a copy, which endCapture() needs because it clears captured_ afterwards.
    static std::string trimmed(const std::string& text) {
        std::size_t begin = 0, end = text.size();
        while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
        while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
        return text.substr(begin, end - begin);
    }

    // A reference, so the limits must outlive the reader.
    const WebDAVMultistatusLimits& limits_;
    const XmlLibrary* xml_ = nullptr;
    std::vector<WebDAVEntry> entries_;
    // Holds a value only while a response is open; endCapture() and endPropstat() use it without
    // testing.
    std::optional<ResponseState> response_;
    bool inPropstat_ = false;
    bool sawRoot_ = false;
    Capture capture_ = Capture::None;
    std::string captured_;
    std::optional<std::string> failure_;
    std::string parserMessage_;
};

// Counts from 0 as tm_mon does, so "Nov" gives 10. The match is case-sensitive, and -1 means no
// month.
int monthIndex(std::string_view name) {
    static const char* const cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name == cMonths[i]) return i;
    }
    return -1;
}

// Accepts digits only, so signs and spaces are refused. "1994" builds up as 1, 19, 199, 1994. On
// failure value may be left unset or partly built, so callers must test the result first.
bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& value) {
    if (at + digits > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

WebDAVMultistatus parseWebDAVMultistatus(std::string_view body, const WebDAVMultistatusLimits& limits) {
    // The reader lives only within this expression, so its reference to limits stays valid even
    // for the default argument.
    return MultistatusReader(limits).read(body);
}

std::optional<Date> dateFromHTTPDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed columns, read without the locale.
    if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    std::tm parts{};
    int day, year, hour, minute, second;
    const int month = monthIndex(text.substr(8, 3));
    if (month < 0 || !readNumber(text, 5, 2, day) || !readNumber(text, 12, 4, year) || !readNumber(text, 17, 2, hour) ||
        !readNumber(text, 20, 2, minute) || !readNumber(text, 23, 2, second))
        return std::nullopt;
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    parts.tm_mday = day;
    parts.tm_mon = month;
    // tm_year counts from 1900, so 1994 is stored as 94.
    parts.tm_year = year - 1900;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the local time zone. The date in
    // the example above gives 784111777.
    const std::time_t instant = timegm(&parts);
    if (instant == static_cast<std::time_t>(-1)) return std::nullopt;
    return Date::dateWithTimeIntervalSince1970(static_cast<TimeInterval>(instant));
}

}  // namespace ns
