// The book object: its items, its working folder and its error handling.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <algorithm>
#include <random>

namespace {

// Fixed ids do not pile up: adding a front cover or title page first removes the existing page of
// that type.
const ns::String cFrontCoverPageID = u"FrontCoverPage";
const ns::String cTitlePageID = u"TitlePage";
const ns::String cCoverImageID = u"cover-image";
const ns::String cCoverImageFilename = u"OEBPS/assets/cover.png";

ns::String temporaryDirectory() { return ns::FileManager::defaultManager().temporaryDirectory(); }

}  // namespace

// The location is built from the unique name, so pUniqueTempFoldername_ has to be declared ahead
// of pLocationFolder_ in the class. Only paths are made here; no folder is created on disk.
VLNEpub::VLNEpub()
    : pUniqueTempFoldername_(ns::UUID().UUIDString()),
      pLocationFolder_(temporaryDirectory().stringByAppendingPathComponent(pUniqueTempFoldername_)),
      pMetaData_(std::make_shared<VLNExportMetaData>()) {}

VLNEpub::~VLNEpub() {
    // The flag is set once a chapter's folder has been created, so a book that wrote nothing there
    // does not try to remove it.
    if (pHasWorkingFiles_) removeWorkingFolder();
}

void VLNEpub::setMetaData(VLNExportMetaDataPtr metaData) {
    // Null is replaced by empty metadata, so pMetaData_ is non-null after this call, as it is
    // after construction.
    pMetaData_ = metaData ? std::move(metaData) : std::make_shared<VLNExportMetaData>();
    markChanged();
}

// ---- items ------------------------------------------------------------------

VLNEpubItemPtr VLNEpub::addContentWithID_andName_andHTML_andType(const ns::String& itemID, const ns::String& name,
                                                                 ns::String html, std::int32_t type) {
    VLNEpubItemPtr item;
    // A front cover or title page is replaced by refilling the existing item object, so pointers
    // to it that callers hold show the new content. It is fetched before the removal, which drops
    // the book's own pointer, and is appended again at the end of the items.
    if (type == VLNEpubItemTypeFrontCoverPage || type == VLNEpubItemTypeTitlePage) {
        std::vector<VLNEpubItemPtr> existing = itemWithType(type);
        if (!existing.empty()) item = existing.front();
        removeItemWithType(type);
    }
    if (!item) item = std::make_shared<VLNEpubItem>();
    item->setPID(itemID);
    item->setPName(name);
    item->setPContent(std::move(html));
    item->setPType(type);
    // The file name follows from the id: Chapter-3 becomes OEBPS/Chapter-3.html.
    item->setPFilename(ns::String(u"OEBPS/").stringByAppendingString(itemID).stringByAppendingString(u".html"));
    pItems_.push_back(item);
    markChanged();
    return item;
}

// The page is first added in memory and then moved to the working folder. The item is returned
// whether or not that move succeeds.
VLNEpubItemPtr VLNEpub::addChapterWithName_andXHTML(const ns::String& name, ns::String xhtml) {
    ++pChapterCount_;
    const ns::String itemID = ns::stringWithFormat(u"Chapter-%lld", static_cast<long long>(pChapterCount_));
    VLNEpubItemPtr item = addContentWithID_andName_andHTML_andType(itemID, name, std::move(xhtml), VLNEpubItemTypeChapter);
    moveChapterToWorkingFolder(*item);
    return item;
}

void VLNEpub::moveChapterToWorkingFolder(VLNEpubItem& item) {
    // No error is handled here: a page that cannot be written now stays in
    // memory, and the save reports what still fails then.
    ns::ErrorPtr error;
    // For OEBPS/Chapter-1.html this is the OEBPS folder inside the book's unique temporary folder;
    // it has to exist before the page is written.
    const ns::String folder = getTempPathWithFilename(item.pFilename().stringByDeletingLastPathComponent())->path();
    if (!ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, &error)) return;
    // Set before the move, so the folder is still cleaned up if writing the page fails.
    pHasWorkingFiles_ = true;
    item.moveContentToFolder(pUniqueTempFoldername_);
}

// A second call replaces the page instead of adding another. Unlike a chapter, the page is not
// moved to the working folder here.
VLNEpubItemPtr VLNEpub::addFrontCoverPageWithName_andHTML(const ns::String& name, const ns::String& html) {
    return addContentWithID_andName_andHTML_andType(cFrontCoverPageID, name, html, VLNEpubItemTypeFrontCoverPage);
}

VLNEpubItemPtr VLNEpub::addTitlePageWithName_andHTML(const ns::String& name, const ns::String& html) {
    return addContentWithID_andName_andHTML_andType(cTitlePageID, name, html, VLNEpubItemTypeTitlePage);
}

VLNEpubItemPtr VLNEpub::addCoverImage(const ui::ImagePtr& image) {
    std::vector<VLNEpubItemPtr> covers = itemWithType(VLNEpubItemTypeCoverImage);
    VLNEpubItemPtr item;
    if (!covers.empty()) {
        // An existing cover keeps its id, type and file name and only gets the new image. The
        // local pointer keeps the item alive through the removal on the next line.
        item = covers.front();
        removeItemWithType(VLNEpubItemTypeCoverImage);
    } else {
        item = std::make_shared<VLNEpubItem>();
        item->setPID(cCoverImageID);
        item->setPType(VLNEpubItemTypeCoverImage);
        item->setPFilename(cCoverImageFilename);
    }
    item->setPImage(image);
    pItems_.push_back(item);
    pOPFNeedsUpdate_ = true;
    return item;
}

VLNEpubItemPtr VLNEpub::addCSS_withName(const ns::String& stylesheet, const ns::String& name) {
    VLNEpubItemPtr item = appendNewItem(getUniqueItemIDWithPrefix(u"stylesheet"), VLNEpubItemTypeStylesheet);
    item->setPContent(stylesheet);
    // The name is expected without its extension: "main" gives OEBPS/assets/main.css.
    item->setPFilename(ns::String(u"OEBPS/assets/").stringByAppendingString(name).stringByAppendingString(u".css"));
    return item;
}

// Only the source path is recorded; the file is not read here. The name inside the book uses just
// the last path component, so /fonts/Serif.otf becomes OEBPS/assets/Serif.otf.
VLNEpubItemPtr VLNEpub::addFontFilename(const ns::String& path) {
    VLNEpubItemPtr item = appendNewItem(getUniqueItemIDWithPrefix(u"font"), VLNEpubItemTypeFont);
    item->setPSourceFile(path);
    item->setPFilename(ns::String(u"OEBPS/assets/").stringByAppendingString(path.lastPathComponent()));
    return item;
}

VLNEpubItemPtr VLNEpub::addAssetWithFileName(const ns::String& path) {
    VLNEpubItemPtr item = appendNewItem(getUniqueItemIDWithPrefix(u"asset"), VLNEpubItemTypeAsset);
    item->setPSourceFile(path);
    item->setPFilename(ns::String(u"OEBPS/assets/").stringByAppendingString(path.lastPathComponent()));
    return item;
}

// Does not check the id. The callers here draw it from getUniqueItemIDWithPrefix just before, and
// they fill in the file name and content afterwards.
VLNEpubItemPtr VLNEpub::appendNewItem(const ns::String& itemID, std::int32_t type) {
    auto item = std::make_shared<VLNEpubItem>();
    item->setPID(itemID);
    item->setPType(type);
    pItems_.push_back(item);
    pOPFNeedsUpdate_ = true;
    return item;
}

VLNEpubItemPtr VLNEpub::addItemWithID_andFilename_andType(const ns::String& itemID, const ns::String& filename,
                                                          std::int32_t type) {
    // An id already in use adds nothing and returns null, so callers have to check the result
    // before using it.
    if (itemWithID(itemID)) return nullptr;
    auto item = std::make_shared<VLNEpubItem>();
    item->setPID(itemID);
    item->setPFilename(filename);
    item->setPType(type);
    pItems_.push_back(item);
    // A table of contents or package document handed in ready-made counts as current, so its
    // update flag is cleared. Other types change the book and mark it so. Opening a book takes the
    // package branch when it stores the item "book".
    if (type == VLNEpubItemTypeNCX) {
        pTOCNeedsUpdate_ = false;
    } else if (type == VLNEpubItemTypeOPF) {
        pOPFNeedsUpdate_ = false;
    } else {
        markChanged();
    }
    return item;
}

VLNEpubItemPtr VLNEpub::addItemWithID_andContent_andType(const ns::String& itemID, const ns::String& content,
                                                         std::int32_t type) {
    VLNEpubItemPtr item = addItemWithID_andFilename_andType(itemID, ns::String(), type);
    // With a taken id the content is dropped and the item already there stays as it was.
    if (item) item->setPContent(content);
    return item;
}

// Returns the book's own item, not a copy, so changes made through the pointer change the book. An
// unknown id gives null.
VLNEpubItemPtr VLNEpub::itemWithID(const ns::String& itemID) const {
    auto found = std::find_if(pItems_.begin(), pItems_.end(), [&](const auto& item) { return item->pID() == itemID; });
    return found == pItems_.end() ? nullptr : *found;
}

// Keeps the order of pItems_, which is the order in which attributedString joins the chapters. The
// result holds its own pointers, so it outlives a following removeItemWithType.
std::vector<VLNEpubItemPtr> VLNEpub::itemWithType(std::int32_t type) const {
    std::vector<VLNEpubItemPtr> found;
    std::copy_if(pItems_.begin(), pItems_.end(), std::back_inserter(found),
                 [&](const auto& item) { return item->pType() == type; });
    return found;
}

// Drops the book's pointers and sets no update flag; the callers here add an item and flag the
// change afterwards.
void VLNEpub::removeItemWithType(std::int32_t type) {
    std::erase_if(pItems_, [&](const auto& item) { return item->pType() == type; });
}

// Draws a number from 0 to 9998, giving ids such as font-417, and draws again while the id is
// taken. The generator is seeded once and shared by all books.
ns::String VLNEpub::getUniqueItemIDWithPrefix(const ns::String& prefix) const {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> number(0, 9998);
    ns::String candidate;
    do {
        candidate = ns::stringWithFormat(u"%@-%d", prefix, number(generator));
    } while (itemWithID(candidate));
    return candidate;
}

// ---- working folder -----------------------------------------------------------

ns::URLPtr VLNEpub::getTempPathWithFilename(const ns::String& relativePath) const {
    // Builds the path only and creates nothing. It starts from the temporary directory and not
    // from pLocationFolder_, which points below openEpubs once a book is being opened.
    return ns::URL::fileURLWithPath(
        temporaryDirectory().stringByAppendingPathComponent(pUniqueTempFoldername_).stringByAppendingPathComponent(relativePath));
}

bool VLNEpub::createUniqueTempFolderWithTrailingFoldername(const ns::String& relativePath) {
    ns::ErrorPtr error;
    const ns::String path = getTempPathWithFilename(relativePath)->path();
    // Missing parent folders are created too, and a folder that already exists counts as success.
    if (ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(path, true, &error)) {
        return true;
    }
    handleErrorsWithError(error);
    return false;
}

bool VLNEpub::createUniqueTempFolderWithLeadingFoldername_andTrailingFoldername(const ns::String& leading,
                                                                               const ns::String& trailing) {
    ns::ErrorPtr error;
    // The leading folder goes in front of the unique name: "openEpubs" with an empty trailing part
    // gives the folder that loadUnpacked unpacks into.
    const ns::String path = temporaryDirectory()
                                .stringByAppendingPathComponent(leading)
                                .stringByAppendingPathComponent(pUniqueTempFoldername_)
                                .stringByAppendingPathComponent(trailing);
    if (ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(path, true, &error)) {
        return true;
    }
    handleErrorsWithError(error);
    return false;
}

// ---- errors -------------------------------------------------------------------

void VLNEpub::handleErrorsWithError(const ns::ErrorPtr& error) {
    // Stored before the handler runs, because the handler is given the book and not the error.
    pLastError_ = error;
    // Kept separately, since a later error, such as the general one that ends a failed load,
    // overwrites pLastError_.
    if (error && error->code() == cVLNEpubLimitErrorCode) pLimitError_ = error;
    ns::Log(u"ERROR: Handling ePub with Error: %@", error ? error->description() : ns::String(u"(null)"));
    if (pErrorHandlingBlock_) {
        // A copy, so that a handler that replaces itself stays alive while it runs.
        ErrorHandlingBlock handler = pErrorHandlingBlock_;
        handler(*this);
    }
}

// Only builds the error; nothing is stored or reported until it is passed to
// handleErrorsWithError.
ns::ErrorPtr VLNEpub::customErrorWithMessage_andCode(const ns::String& message, ns::Integer code) {
    return VLNEpubErrorWithMessage(message, code);
}
