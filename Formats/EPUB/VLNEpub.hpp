// An EPUB 2 book: an ordered list of items and a metadata record, and the
// writing of the book: working folder under the temporary directory, the
// "mimetype" file, the container document, the package document (OPF 2.0),
// the table of contents (NCX 2005-1) and the zip. The item order is the order
// of the manifest, the spine, the table of contents and the zip entries.
//
// Errors the book handles are kept in pLastError and passed to the error
// handler, which receives the book. Everything runs on the main thread.
//
// Example:
//   VLNEpub book;
//   book.setMetaData(VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(std::nullopt));
//   book.addContentWithID_andName_andHTML_andType(u"Chapter-1", u"One", xhtml, VLNEpubItemTypeChapter);
//   if (!book.saveAs_andPath(u"export", folder)) report(book.pLastError());
#pragma once

#include "Formats/EPUB/EpubArchive.hpp"
#include "Formats/EPUB/VLNEpubItem.hpp"
#include "Formats/EPUB/VLNExportMetaData.hpp"

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <optional>
#include <functional>
#include <vector>

// Errors of the package document.
inline constexpr ns::Integer cVLNEpubMetaDataBlockError = 101;
inline constexpr ns::Integer cVLNEpubManifestBlockError = 102;
inline constexpr ns::Integer cVLNEpubSpineBlockError = 103;
inline constexpr ns::Integer cVLNEpubPackageDocumentError = 104;

// The code of the errors that name a limit of a book's budget.
inline constexpr ns::Integer cVLNEpubLimitErrorCode = 413;

class VLNEpub {
public:
    using ErrorHandlingBlock = std::function<void(VLNEpub& book)>;

    // Empty: no items, chapter count 0, a new working folder name, an empty
    // record, both update flags set. Nothing is created on disk.
    VLNEpub();
    // Removes the working folder when chapters were written to it and no save
    // removed it yet.
    ~VLNEpub();
    VLNEpub(const VLNEpub&) = delete;
    VLNEpub& operator=(const VLNEpub&) = delete;

    void setMetaData(VLNExportMetaDataPtr metaData);
    // Called after every handled error, as often as errors come.
    void setErrorHandlingBlock(ErrorHandlingBlock handler) { pErrorHandlingBlock_ = std::move(handler); }

    // ---- items
    // A content page with the file OEBPS/<id>.html. A front cover page (type 0)
    // or title page (type 1) replaces the one of its type, which moves to the end.
    // The page is taken by value, so that a caller that moves it in holds it once.
    VLNEpubItemPtr addContentWithID_andName_andHTML_andType(const ns::String& itemID, const ns::String& name,
                                                            ns::String html, std::int32_t type);
    // A chapter of ready XHTML, added as it is: the chapter count goes up by one
    // and names it "Chapter-<count>". The chapter adders that convert HTML end here.
    // The page goes straight to the working folder (kept in memory only when
    // the folder cannot be made), so that a book holds one chapter at a time;
    // the save removes the folder, so a book is saved once.
    VLNEpubItemPtr addChapterWithName_andXHTML(const ns::String& name, ns::String xhtml);
    VLNEpubItemPtr addFrontCoverPageWithName_andHTML(const ns::String& name, const ns::String& html);
    VLNEpubItemPtr addTitlePageWithName_andHTML(const ns::String& name, const ns::String& html);
    // The one cover picture (OEBPS/assets/cover.png); a second call replaces the
    // picture and moves the item to the end.
    VLNEpubItemPtr addCoverImage(const ui::ImagePtr& image);
    VLNEpubItemPtr addCSS_withName(const ns::String& stylesheet, const ns::String& name);
    VLNEpubItemPtr addFontFilename(const ns::String& path);
    VLNEpubItemPtr addAssetWithFileName(const ns::String& path);
    // Nil when an item already has the id.
    VLNEpubItemPtr addItemWithID_andFilename_andType(const ns::String& itemID, const ns::String& filename,
                                                     std::int32_t type);
    VLNEpubItemPtr addItemWithID_andContent_andType(const ns::String& itemID, const ns::String& content,
                                                    std::int32_t type);
    VLNEpubItemPtr itemWithID(const ns::String& itemID) const;
    std::vector<VLNEpubItemPtr> itemWithType(std::int32_t type) const;
    void removeItemWithType(std::int32_t type);
    // The prefix, a hyphen and a random number from 0 to 9998 that no item's id uses yet.
    ns::String getUniqueItemIDWithPrefix(const ns::String& prefix) const;

    // ---- working folder
    // temporary directory / pUniqueTempFoldername / path, as a file address.
    ns::URLPtr getTempPathWithFilename(const ns::String& relativePath) const;
    // Creates that folder with its parents; a failure is handled and gives NO.
    bool createUniqueTempFolderWithTrailingFoldername(const ns::String& relativePath);
    // The same below temporary directory / leading / pUniqueTempFoldername.
    bool createUniqueTempFolderWithLeadingFoldername_andTrailingFoldername(const ns::String& leading,
                                                                           const ns::String& trailing);

    // ---- errors
    // Keeps the error as pLastError, logs it and calls the handler with the book.
    void handleErrorsWithError(const ns::ErrorPtr& error);
    static ns::ErrorPtr customErrorWithMessage_andCode(const ns::String& message, ns::Integer code);

    // ---- writing
    // The record's string for the key as character references, one per code
    // point; characters XML forbids are left out.
    ns::String getMetaDataValueByEncodedHTMLEntitiesWithKey(const ns::String& key) const;
    bool generateTableOfContentsItemIfNeeded();
    bool generateBookOPFItemIfNeeded();
    ns::String generateXMLMetaDataWithMetaData_andAppendingMetaTags(const VLNExportMetaData& metaData,
                                                                     const ns::String& extraMetaTags) const;
    ns::String generateXMLMainfestWithItems(const std::vector<VLNEpubItemPtr>& items) const;
    ns::String generateXMLSpineReadingOrderDefinitionWithItems(const std::vector<VLNEpubItemPtr>& items) const;
    bool createAllNeededFiles();
    bool createMimetypeFile();
    bool createContainerXML();
    // Zips the working folder to folder path / file name (".epub" appended unless
    // the name ends in it). The archive is written beside the target and put in
    // its place only once it closed; a failure leaves the target as it was. The
    // working folder is removed whatever the result.
    bool createNewEpubFileWithName_andPath(const ns::String& fileName, const ns::String& folderPath);
    // Table of contents, package document, working files, zip; each step only
    // when the one before succeeded.
    bool saveAs_andPath(const ns::String& fileName, const ns::String& folderPath);

    // ---- chapter content (VLNEpub+Chapters.cpp, VLNEpub+Cleanup.cpp)
    // HTML of the styled-text writer (or a body fragment of it) made XHTML 1.1,
    // given the heading rules when asked, the title filled with the name, and
    // added as the next chapter.
    // The page is taken by value and changed in place: a chapter may be as
    // long as the whole document.
    VLNEpubItemPtr addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(
        const ns::String& name, ns::String html, const std::optional<ns::String>& customMeta, bool addHeadingStyles);
    VLNEpubItemPtr addChapterWithName_andHTML_andCustomMetaString(const ns::String& name, ns::String html,
                                                                  const std::optional<ns::String>& customMeta);
    VLNEpubItemPtr addChapterWithName_andAttributedString_andCustomMetaString(const ns::String& name,
                                                                              const ns::AttributedString& text,
                                                                              const std::optional<ns::String>& customMeta);
    VLNEpubItemPtr addChapterWithName_andString_andCustomMetaString(const ns::String& name, const ns::String& text,
                                                                    const std::optional<ns::String>& customMeta);
    VLNEpubItemPtr addFrontCoverPageWithName_andAttributedString_andCustomMetaString(
        const ns::String& name, const ns::AttributedString& text, const std::optional<ns::String>& customMeta);
    VLNEpubItemPtr addFrontCoverPageWithName_andString_andCustomMetaString(const ns::String& name, const ns::String& text,
                                                                         const std::optional<ns::String>& customMeta);
    VLNEpubItemPtr addTitlePageWithName_andAttributedString_andCustomMetaString(
        const ns::String& name, const ns::AttributedString& text, const std::optional<ns::String>& customMeta);
    VLNEpubItemPtr addTitlePageWithName_andString_andCustomMetaString(const ns::String& name, const ns::String& text,
                                                                    const std::optional<ns::String>& customMeta);
    static ns::String getHTMLFromAttributedString(const ns::AttributedString& text);
    static ns::String getHTMLFromString(const ns::String& text);
    static ns::String getValidHTMLFromHTML_andCustomMetaString(ns::String html, const std::optional<ns::String>& customMeta);
    // One chapter per section of the page's body that starts with one of the
    // heading tags ("h1", "h2", "h3"); text before the first heading is a
    // chapter without a name.
    // The page is taken by value: callers that move it in free it early.
    void addChaptersWithHTML_andSplitByTags(ns::String html, const std::vector<ns::String>& tags);
    // The text in the base font with at most three heading levels, the three
    // highlight colours and no styling beyond font, underline, strike-through,
    // highlight and sub- or superscript. A text moved in is changed in place
    // rather than copied.
    static ns::MutableAttributedString cleanupAttributedStringForEPUB(ns::MutableAttributedString text);

    // ---- reading (VLNEpub+Reading.cpp)
    // A book unpacked for viewing into temporary directory / "openEpubs" /
    // pUniqueTempFoldername; nil after a failure, which the handler has seen.
    static std::shared_ptr<VLNEpub> ePubWithFile_andErrorHandling(const ns::String& path, ErrorHandlingBlock handler);
    // Unpacks the book below the temporary "openEpubs" folder and reads its
    // package document into items and metadata. Every path the book names is
    // kept inside the unpacked folder.
    bool loadFromFile_andViewOnly(const ns::String& path, bool viewOnly);
    // The same from the book's bytes, already read; `name` names it in the log.
    bool loadFromBytes_named_andViewOnly(formats::ByteView bytes, const ns::String& name, bool viewOnly);
    // The styled text of all chapters; nil without chapters.
    ns::AttributedStringPtr attributedString() const;
    // The limit that stopped the last attributedString() (which answered
    // nil): the text budget of a book, or a limit of the page reader.
    const std::optional<ns::String>& pTextLimit() const { return pTextLimit_; }

    // ---- fields
    const std::vector<VLNEpubItemPtr>& pItems() const { return pItems_; }
    std::int64_t pChapterCount() const { return pChapterCount_; }
    const ns::String& pUniqueTempFoldername() const { return pUniqueTempFoldername_; }
    const ns::String& pLocationFolder() const { return pLocationFolder_; }
    const VLNExportMetaDataPtr& pMetaData() const { return pMetaData_; }
    const ns::ErrorPtr& pLastError() const { return pLastError_; }
    // The error that named a limit of the book's budget, when one stopped it.
    const ns::ErrorPtr& pLimitError() const { return pLimitError_; }
    bool pTOCNeedsUpdate() const { return pTOCNeedsUpdate_; }
    bool pOPFNeedsUpdate() const { return pOPFNeedsUpdate_; }

private:
    bool loadUnpacked(const std::function<formats::UnpackResult(const ns::String& folder)>& unpack, const ns::String& name,
                      bool viewOnly);
    VLNEpubItemPtr appendNewItem(const ns::String& itemID, std::int32_t type);
    void markChanged() { pTOCNeedsUpdate_ = true; pOPFNeedsUpdate_ = true; }
    bool writeWorkingFile(const ns::String& relativePath, const ns::String& text);
    void moveChapterToWorkingFolder(VLNEpubItem& item);
    bool writeZip(const ns::String& archivePath);
    void removeWorkingFolder();

    std::vector<VLNEpubItemPtr> pItems_;
    std::int64_t pChapterCount_ = 0;
    ns::String pUniqueTempFoldername_;
    ns::String pLocationFolder_;
    VLNExportMetaDataPtr pMetaData_;
    ns::ErrorPtr pLastError_;
    ns::ErrorPtr pLimitError_;
    mutable std::optional<ns::String> pTextLimit_;
    ErrorHandlingBlock pErrorHandlingBlock_;
    bool pTOCNeedsUpdate_ = true;
    bool pOPFNeedsUpdate_ = true;
    bool pHasWorkingFiles_ = false;
};
