// Reading the package document with expat: no namespace processing (names
// arrive as written, "dc:title"), parameter entities never parsed, no
// external entity handler, so nothing outside the document is ever loaded;
// expat's own amplification limit stops entity expansion attacks.
#include "Formats/EPUB/VLNEpubXMLParser.hpp"

#include "Formats/EPUB/EpubArchive.hpp"
#include "Formats/EPUB/EpubXMLText.hpp"
#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/Image.hpp"

#include <expat.h>

#include <memory>

namespace {

// Compared exactly with the manifest's media type. A spine entry of another type, such as
// image/svg+xml, adds no chapter and raises no error.
const ns::String cMediaTypeXHTML = u"application/xhtml+xml";
// A book's spine names each page once; a longer one repeats pages to amplify.
constexpr std::size_t cEpubSpineEntriesLimit = 10000;
// The bytes of all its chapter pages, each read once.
constexpr std::size_t cEpubChapterBytesLimit = 64u * 1024 * 1024;

// expat's functions, taken from the library on the first book read: a text
// command or a conversion of any other format never loads it.
#define VELMORA_EXPAT_FUNCTIONS(F)                                                                             \
    F(XML_ParserCreate) F(XML_ParserFree) F(XML_SetEncoding) F(XML_SetParamEntityParsing) F(XML_SetUserData)   \
    F(XML_SetElementHandler) F(XML_SetCharacterDataHandler) F(XML_Parse) F(XML_StopParser) F(XML_GetErrorCode) \
    F(XML_ErrorString) F(XML_GetCurrentLineNumber)

struct ExpatLibrary {
    static constexpr const char* soname = "libexpat.so.1";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_EXPAT_FUNCTIONS)
};

const ExpatLibrary& expat() { return ns::requiredLibraryFunctions<ExpatLibrary>(); }

struct ParserFree {
    void operator()(XML_Parser parser) const { expat().XML_ParserFree(parser); }
};

// The user data pointer is the parser object that parse() registers, so expat's plain C callbacks
// can reach the member functions.
VLNEpubXMLParser& owner(void* data) { return *static_cast<VLNEpubXMLParser*>(data); }

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    std::map<ns::String, ns::String> values;
    // expat passes attributes as a flat array of name, value, name, value, closed by a null
    // pointer, hence the step of two.
    for (const XML_Char** at = attributes; at && at[0] && at[1]; at += 2) values.emplace(ns::String(at[0]), ns::String(at[1]));
    owner(data).didStartElement(ns::String(name), values);
}

void XMLCALL endElement(void* data, const XML_Char* name) { owner(data).didEndElement(ns::String(name)); }

// The text is not null-terminated, so the length must be used. expat may also split one run of
// text over several calls, for instance at a line break or an entity, which is why the pieces are
// appended and read only at the end tag.
void XMLCALL characters(void* data, const XML_Char* text, int length) {
    owner(data).foundCharacters(ns::String(std::string_view(text, static_cast<std::size_t>(length))));
}

ns::String trimmed(const ns::String& text) {
    return text.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
}

// The optional values of the record that an element sets and enables.
const std::map<ns::String, ns::String>& switchedElements() {
    // Title, language, identifier and date are absent because applyMetaData handles them by their
    // own setters. An entry added here is both stored and enabled under its key.
    static const std::map<ns::String, ns::String> elements = {
        {u"dc:description", cVLN_MetaDataKey_Description}, {u"dc:relation", cVLN_MetaDataKey_Relation},
        {u"dc:creator", cVLN_MetaDataKey_Creator},         {u"dc:rights", cVLN_MetaDataKey_Rights},
        {u"dc:publisher", cVLN_MetaDataKey_Publisher},     {u"dc:contributor", cVLN_MetaDataKey_Contributor},
        {u"dc:subject", cVLN_MetaDataKey_Subject},         {u"dc:type", cVLN_MetaDataKey_Type},
        {u"dc:format", cVLN_MetaDataKey_Format},           {u"dc:source", cVLN_MetaDataKey_Source},
        {u"dc:coverage", cVLN_MetaDataKey_Coverage},
    };
    return elements;
}

}  // namespace

VLNEpubXMLParser::VLNEpubXMLParser(VLNEpub& epub) : pEpub_(epub) {}

bool VLNEpubXMLParser::parse() {
    pXMLTagContent_ = ns::MutableString();
    // Only the first package item is read. One without content becomes an empty document, which
    // expat rejects as an error, so parse() then fails like it does for broken XML.
    const std::vector<VLNEpubItemPtr> packages = pEpub_.itemWithType(VLNEpubItemTypeOPF);
    if (packages.empty()) return false;
    const std::string document = packages.front()->pContent().value_or(ns::String()).UTF8String();

    const ExpatLibrary& xml = expat();
    // The deleter frees the expat parser on every return path. It has to outlive XML_Parse, since
    // the error code and line number are read from it afterwards.
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(xml.XML_ParserCreate(nullptr));
    if (!parser) {
        handleErrorsWithError(customErrorWithMessage_andCode(u"Unable to parse OPF-File", 300));
        return false;
    }
    // The text was decoded already; whatever the declaration says, it is UTF-8 now.
    xml.XML_SetEncoding(parser.get(), "UTF-8");
    xml.XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    xml.XML_SetUserData(parser.get(), this);
    // Borrowed for the length of XML_Parse only, so that stopAtLimit can halt the running parse
    // from inside a callback. It is cleared right after, before the parser is freed, so no later
    // call can use a dangling pointer.
    pExpatParser_ = parser.get();
    xml.XML_SetElementHandler(parser.get(), startElement, endElement);
    xml.XML_SetCharacterDataHandler(parser.get(), characters);
    const auto status = xml.XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE);
    pExpatParser_ = nullptr;
    // Must come before the status check: a stopped parser also reports XML_STATUS_ERROR, and
    // handling that here would replace the limit's message in pLastError_ with expat's generic
    // abort text.
    if (pLimitExceeded_) return false;
    // Events take effect as they arrive, so chapters, images and metadata read before the faulty
    // line are already in the book when this returns false.
    if (status == XML_STATUS_ERROR) {
        const ns::String message =
            ns::stringWithFormat(u"%@ (line %d)", ns::String(xml.XML_ErrorString(xml.XML_GetErrorCode(parser.get()))),
                                 static_cast<int>(xml.XML_GetCurrentLineNumber(parser.get())));
        handleErrorsWithError(ns::Error::errorWithDomain_code_userInfo(u"NSXMLParserErrorDomain", xml.XML_GetErrorCode(parser.get()),
                                                                       {{ns::NSLocalizedDescriptionKey, ns::Id(message)}}));
        return false;
    }
    // Success means the XML was read to its end. A missing chapter or image does not stop the
    // parse; it only leaves its error in pLastError_, so that can be set although the result is
    // true.
    return true;
}

// ---- events -------------------------------------------------------------------------

void VLNEpubXMLParser::didStartElement(const ns::String& name, const std::map<ns::String, ns::String>& attributes) {
    // Keeps a missing attribute apart from an empty one: nullopt never equals a wanted value in
    // the comparisons below.
    auto value = [&](const char16_t* key) -> std::optional<ns::String> {
        const auto found = attributes.find(ns::String(key));
        return found == attributes.end() ? std::nullopt : std::optional<ns::String>(found->second);
    };
    // expat can still deliver an event or so after it was told to stop; nothing may be added to
    // the book by then.
    if (pLimitExceeded_) return;
    if (name == u"dc:date") {
        const auto event = value(u"opf:event");
        // Remembered from the start tag until the end tag, where the date's text is complete. A
        // date without an event attribute counts as the publication date.
        pIsPublicationDate_ = !event || *event == u"publication";
    } else if (name == u"item") {
        const auto itemID = value(u"id");
        const auto href = value(u"href");
        const auto mediaType = value(u"media-type");
        if (!itemID || !href || !mediaType) return;
        if (value(u"properties") == std::optional<ns::String>(u"nav")) {
            // A navigation page becomes a chapter at its place in the manifest, not through the
            // spine, and is therefore not entered in the manifest map.
            addChapterWithHref(*href);
        } else {
            // Spine entries name their page by id only, so the href and type are kept until the
            // itemref arrives. A repeated id replaces the earlier entry.
            pEPUBManifestItems_[*itemID] = {*href, *mediaType};
        }
        if (*mediaType == u"image/jpg" || *mediaType == u"image/jpeg" || *mediaType == u"image/png") {
            addImageWithHref_andId(*href, *itemID);
        }
    } else if (name == u"itemref") {
        // Counts every entry, including unknown and repeated ones, before any lookup. Entry 10000
        // still passes; entry 10001 stops the parse.
        if (++pSpineEntries_ > cEpubSpineEntriesLimit) {
            stopAtLimit(ns::stringWithFormat(u"the book's spine has more than the limit of %ld entries",
                                             static_cast<long>(cEpubSpineEntriesLimit)));
            return;
        }
        const ns::String idref = value(u"idref").value_or(ns::String());
        const auto entry = pEPUBManifestItems_.find(idref);
        if (entry == pEPUBManifestItems_.end()) {
            ns::Log(u"ERROR: Cannot find content for %@", idref);
        } else if (entry->second.second == cMediaTypeXHTML) {
            addChapterWithHref(entry->second.first);
        }
    } else if (name == u"meta" && value(u"name") == std::optional<ns::String>(u"cover")) {
        // Has to be read before the manifest item it names, because addImageWithHref_andId
        // compares ids at the moment the item arrives.
        pXMLCoverImageId_ = value(u"content");
    }
}

void VLNEpubXMLParser::foundCharacters(const ns::String& characters) { pXMLTagContent_.appendString(characters); }

void VLNEpubXMLParser::didEndElement(const ns::String& name) {
    // With view only set, the book's metadata record stays untouched.
    if (pViewOnly_) return;
    // The buffer is emptied only at end tags, so line breaks and indentation between elements
    // collect in front of the next text; trimming removes them.
    applyMetaData(name, trimmed(pXMLTagContent_));
    pXMLTagContent_ = ns::MutableString();
}

void VLNEpubXMLParser::applyMetaData(const ns::String& element, const ns::String& text) {
    VLNExportMetaData& record = *pEpub_.pMetaData();
    if (element == u"dc:title") {
        record.setTitle(text);
    } else if (element == u"dc:language") {
        // The record keeps a code; a text the locale data cannot name is no language.
        const bool known = ns::Locale::currentLocale().localizedStringForLanguageCode(text).has_value();
        // An unknown code clears the language instead of leaving the previous one in place.
        record.setLanguage(known ? std::optional<ns::String>(text) : std::nullopt);
    } else if (element == u"dc:identifier") {
        record.setIdentifier(text);
    } else if (const auto found = switchedElements().find(element); found != switchedElements().end()) {
        record.setMetaValue_forKey(ns::Id(text), found->second);
        record.setEnabledForKey_andEnabled(found->second, true);
    } else if (element == u"dc:date") {
        // The first publication date that can be read wins. One that fails to parse leaves the
        // record without a date, so a later dc:date still gets its chance.
        if (text.length() <= 3 || !pIsPublicationDate_ || record.getDate()) return;
        if (const auto date = publicationDateFromText(text)) {
            record.setDate(*date);
            record.setEnabledForKey_andEnabled(cVLN_MetaDataKey_Date, true);
        }
    }
}

std::optional<ns::Date> VLNEpubXMLParser::publicationDateFromText(const ns::String& text) {
    // Cuts off a time of day. "2012-03-04T10:00:00Z" becomes "2012-03-04", then "2012.03.04", and
    // is read as yyyy.MM.dd; "2012-03" has 7 characters and is read as yyyy.MM.
    const ns::String day = text.length() > 10 ? text.substringToIndex(10) : text;
    // "yyyy-MM-dd" with its hyphens made dots, as the pattern is: both spellings read.
    const ns::String dotted = day.stringByReplacingOccurrencesOfString_withString(u"-", u".");
    const char16_t* pattern = dotted.length() == 4 ? u"yyyy" : dotted.length() == 7 ? u"yyyy.MM" : u"yyyy.MM.dd";
    return ns::DateFormatter::storageFormatterWithFormat(pattern).dateFromString(dotted);
}

// ---- files of the book ---------------------------------------------------------------

std::optional<ns::String> VLNEpubXMLParser::bookPathOfHref(const ns::String& href) const {
    // "chapter%201.xhtml" becomes "chapter 1.xhtml"; an href with malformed escapes is used as
    // written. Decoding comes before the path is resolved, so an escaped "../" is judged by the
    // folder it really leads to.
    const ns::String decoded = href.stringByRemovingPercentEncoding().value_or(href);
    return formats::resolvedPathInsideFolder(pBookFolder(), pOPFPath_, decoded);
}

void VLNEpubXMLParser::stopAtLimit(const ns::String& limit) {
    pLimitExceeded_ = true;
    handleErrorsWithError(customErrorWithMessage_andCode(limit, cVLNEpubLimitErrorCode));
    // XML_FALSE makes the stop final instead of a pause. Outside a running parse the pointer is
    // null and only the flag and the error are set.
    if (pExpatParser_) expat().XML_StopParser(static_cast<XML_Parser>(pExpatParser_), XML_FALSE);
}

void VLNEpubXMLParser::addChapterWithHref(const ns::String& href) {
    const std::optional<ns::String> path = bookPathOfHref(href);
    // A page the spine names again is read once: the first place decides its order.
    if (path && !pChapterPaths_.insert(*path).second) return;
    // Used in messages only; files are opened through the resolved path.
    const ns::String shown = path.value_or(pOPFPath_.stringByAppendingPathComponent(href));
    ns::FileManager& files = ns::FileManager::defaultManager();
    std::optional<ns::String> html;
    if (!path || !files.fileExistsAtPath(*path)) {
        handleErrorsWithError(customErrorWithMessage_andCode(ns::String(u"Text content file not found: ").stringByAppendingString(shown), 0));
    } else if (pViewOnly_) {
        // For viewing, the item needs just its file name, so the page is not read and does not
        // count towards the byte limit. The empty text also leaves the chapter name empty.
        html = ns::String();
    } else {
        ns::ErrorPtr error;
        auto bytes = ns::Data::dataWithContentsOfFile_error(*path, &error);
        // The sum is raised before it is compared, so the page that crosses 64 MiB is itself not
        // added, while a total of exactly 64 MiB passes.
        if (bytes && (pChapterBytes_ += static_cast<std::size_t>(bytes->length())) > cEpubChapterBytesLimit) {
            stopAtLimit(ns::stringWithFormat(u"the book's chapters are larger than the limit of %ld MiB",
                                             static_cast<long>(cEpubChapterBytesLimit >> 20)));
            return;
        }
        if (bytes) html = ns::String::stringWithData_encoding(*bytes, ns::UTF8StringEncoding);
        if (!html) {
            handleErrorsWithError(error ? error : customErrorWithMessage_andCode(u"The file is not UTF-8", 0));
        }
    }
    if (!html) {
        handleErrorsWithError(
            customErrorWithMessage_andCode(ns::String(u"Error while trying to process content: ").stringByAppendingString(shown), 0));
        return;
    }
    ns::String name;
    const ns::Range open = html->rangeOfString(u"<title>");
    if (!open.isNotFound()) {
        // The search starts behind the opening tag. With "<title>" at 10, open.max() is 17; a
        // closing tag found at 22 gives the range {17, 5}. Without both tags the name stays empty.
        const ns::Range close =
            html->rangeOfString_options_range(u"</title>", ns::StringCompareOptions{}, {open.max(), html->length() - open.max()});
        if (!close.isNotFound()) name = formats::plainTextOfHTML(html->substringWithRange({open.max(), close.location - open.max()}));
    }
    auto item = pEpub_.addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(name, *html, ns::String(), false);
    // The item is pointed at the unpacked file. The path certainly has a value here, since html is
    // only set once the file was found.
    if (item) item->setPFilename(*path);
}

void VLNEpubXMLParser::addImageWithHref_andId(const ns::String& href, const ns::String& itemID) {
    // View only books get no image items and no cover.
    if (pViewOnly_) return;
    const std::optional<ns::String> path = bookPathOfHref(href);
    if (!path || !ns::FileManager::defaultManager().fileExistsAtPath(*path)) {
        const ns::String shown = path.value_or(pOPFPath_.stringByAppendingPathComponent(href));
        handleErrorsWithError(customErrorWithMessage_andCode(ns::String(u"Image file not found: ").stringByAppendingString(shown), 0));
        return;
    }
    // The cover picture goes to the book as its cover and never as an ordinary image item, even
    // when the file cannot be loaded as a picture.
    if (pXMLCoverImageId_ && *pXMLCoverImageId_ == itemID) {
        if (ui::ImagePtr picture = ui::Image::imageWithContentsOfFile(*path)) pEpub_.addCoverImage(picture);
        return;
    }
    pEpub_.addItemWithID_andFilename_andType(itemID, *path, VLNEpubItemTypeImage);
}

// ---- errors ----------------------------------------------------------------------------

void VLNEpubXMLParser::handleErrorsWithError(const ns::ErrorPtr& error) {
    // Only the latest error is kept; earlier ones survive in the log alone.
    pLastError_ = error;
    ns::Log(u"ERROR: Parsing epub with Error: %@", error ? error->localizedDescription() : ns::String());
}

ns::ErrorPtr VLNEpubXMLParser::customErrorWithMessage_andCode(const ns::String& message, ns::Integer code) {
    return VLNEpub::customErrorWithMessage_andCode(message, code);
}
