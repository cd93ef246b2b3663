// The package document of an opened book read as XML events (expat, names as
// written, no entity loading): the spine's XHTML documents become chapter
// items, the pictures image items, the cover picture the cover, and the Dublin
// Core elements the book's metadata record. Every file the document names is
// looked for inside the unpacked book only.
//
// Example:
//   VLNEpubXMLParser parser(book);
//   parser.setPOPFPath(folderOfThePackage);
//   parser.setPBookFolder(book.pLocationFolder());
//   if (!parser.parse()) report(parser.pLastError());
#pragma once

#include "Formats/EPUB/VLNEpub.hpp"

#include <map>
#include <set>
#include <optional>
#include <utility>

class VLNEpubXMLParser {
public:
    explicit VLNEpubXMLParser(VLNEpub& epub);

    // Parses the first package item (type 12) of the book; NO without one,
    // when no parser could be made, or after an XML error.
    bool parse();

    // The event callbacks; element names and attributes as written ("dc:title").
    void didStartElement(const ns::String& name, const std::map<ns::String, ns::String>& attributes);
    void foundCharacters(const ns::String& characters);
    void didEndElement(const ns::String& name);

    void addChapterWithHref(const ns::String& href);
    void addImageWithHref_andId(const ns::String& href, const ns::String& itemID);

    // Keeps the error and logs it; the book's handler does not see it.
    void handleErrorsWithError(const ns::ErrorPtr& error);
    static ns::ErrorPtr customErrorWithMessage_andCode(const ns::String& message, ns::Integer code);

    const ns::String& pOPFPath() const { return pOPFPath_; }
    void setPOPFPath(ns::String path) { pOPFPath_ = std::move(path); }
    // The unpacked book: no file outside it is ever read. Defaults to the
    // package's folder.
    const ns::String& pBookFolder() const { return pBookFolder_.isEmpty() ? pOPFPath_ : pBookFolder_; }
    void setPBookFolder(ns::String path) { pBookFolder_ = std::move(path); }
    bool pViewOnly() const { return pViewOnly_; }
    void setPViewOnly(bool viewOnly) { pViewOnly_ = viewOnly; }
    bool pIsPublicationDate() const { return pIsPublicationDate_; }
    const std::optional<ns::String>& pXMLCoverImageId() const { return pXMLCoverImageId_; }
    const ns::ErrorPtr& pLastError() const { return pLastError_; }
    // Whether the parse stopped at a limit of the book's budget (pLastError names it).
    bool pLimitExceeded() const { return pLimitExceeded_; }

    // The date of a dc:date text: "yyyy", "yyyy-MM" or "yyyy-MM-dd" (dots
    // instead of hyphens too), longer texts cut to 10 characters, read in the
    // Gregorian calendar; nil when the text does not fit.
    static std::optional<ns::Date> publicationDateFromText(const ns::String& text);

private:
    // The file of an href below the package's folder, percent escapes decoded;
    // nil when it would lie outside the book.
    std::optional<ns::String> bookPathOfHref(const ns::String& href) const;
    void applyMetaData(const ns::String& element, const ns::String& text);

    VLNEpub& pEpub_;
    ns::String pOPFPath_;
    ns::String pBookFolder_;
    bool pViewOnly_ = false;
    bool pIsPublicationDate_ = false;
    ns::MutableString pXMLTagContent_;
    std::optional<ns::String> pXMLCoverImageId_;
    std::map<ns::String, std::pair<ns::String, ns::String>> pEPUBManifestItems_;
    // The budget of one book: spine entries, chapters read once each, their bytes.
    std::set<ns::String> pChapterPaths_;
    std::size_t pSpineEntries_ = 0;
    std::size_t pChapterBytes_ = 0;
    void* pExpatParser_ = nullptr;
    bool pLimitExceeded_ = false;
    void stopAtLimit(const ns::String& limit);
    ns::ErrorPtr pLastError_;
};
