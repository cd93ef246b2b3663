// One entry of an EPUB book: a content page, a stylesheet, a font, a picture,
// the table of contents or the package document. The book lists its items in
// the manifest, spine and table of contents and has each write itself into
// the book's working folder before the folder is zipped.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Graphics/Image.hpp"

#include <cstdint>
#include <memory>
#include <optional>

// Error domain of the book, its items and the reader.
inline const ns::String cVLNEpubErrorDomain = u"VLNEpubErrorDomain";
// An item could not be written (no picture, a failed write, a path leaving the book).
inline constexpr ns::Integer cVLNEpubItemSaveError = 201;

enum VLNEpubItemType : std::int32_t {
    VLNEpubItemTypeFrontCoverPage = 0,
    VLNEpubItemTypeTitlePage = 1,
    VLNEpubItemTypeChapter = 5,
    VLNEpubItemTypeStylesheet = 7,
    VLNEpubItemTypeFont = 8,
    VLNEpubItemTypeImage = 9,
    VLNEpubItemTypeCoverImage = 10,
    VLNEpubItemTypeNCX = 11,
    VLNEpubItemTypeOPF = 12,
    VLNEpubItemTypeAsset = 13,
};

class VLNEpubItem;
using VLNEpubItemPtr = std::shared_ptr<VLNEpubItem>;

class VLNEpubItem {
public:
    const ns::String& pID() const { return pID_; }
    void setPID(ns::String value) { pID_ = std::move(value); }
    const ns::String& pName() const { return pName_; }
    void setPName(ns::String value) { pName_ = std::move(value); }
    std::int32_t pType() const { return pType_; }
    void setPType(std::int32_t value) { pType_ = value; }
    // Nil for items that carry no text. The text of an item moved to its
    // book's working folder is read back from there (nil once the folder is gone).
    std::optional<ns::String> pContent() const;
    // Replaces the text; a copy in the working folder is removed with it.
    void setPContent(std::optional<ns::String> value);
    const ui::ImagePtr& pImage() const { return pImage_; }
    void setPImage(ui::ImagePtr value) { pImage_ = std::move(value); }
    const ns::String& pSourceFile() const { return pSourceFile_; }
    void setPSourceFile(ns::String value) { pSourceFile_ = std::move(value); }
    // Relative to the book's root for a book being written; absolute for the
    // extracted files of an opened book.
    const ns::String& pFilename() const { return pFilename_; }
    void setPFilename(ns::String value) { pFilename_ = std::move(value); }

    // The media type for the manifest, by type (and by file name for pictures and fonts).
    ns::String getMimetype() const;
    // Content pages (types 0 to 6) are read in order and listed in the table of contents.
    bool isContentPage() const { return pType_ >= 0 && pType_ <= 6; }

    // Whether pFilename is a relative path that stays inside the book's folder
    // (formats::isSafeEntryName); only such items are written and zipped.
    bool hasFilenameInsideBook() const;

    // Writes the item to temporary directory / folder name / pFilename. The
    // folders on the way must exist; an existing file is kept as it is. Pictures
    // are written as PNG, fonts and assets copied from pSourceFile, everything
    // else written as UTF-8 (nothing at all without content). Nil on success,
    // else an error of code 201 (or the copy's or the write's own error). A
    // file name that would lead out of the folder is refused.
    ns::ErrorPtr saveToFolder(const ns::String& folderName) const;
    // Writes the text to temporary directory / folder name / pFilename as
    // UTF-8 (replacing a file there) and lets go of it in memory, so that a
    // long book holds one page at a time; saveToFolder then keeps that file.
    // Nil on success; on an error the text stays in memory.
    ns::ErrorPtr moveContentToFolder(const ns::String& folderName);

private:
    ns::String pID_;
    ns::String pName_;
    std::int32_t pType_ = VLNEpubItemTypeChapter;
    std::optional<ns::String> pContent_;
    // Where moveContentToFolder put the text; empty while it is in memory.
    ns::String pWrittenFile_;
    ui::ImagePtr pImage_;
    ns::String pSourceFile_;
    ns::String pFilename_;
};

// An error of the book's domain whose description is the message's
// localisation (the message is its own key).
ns::ErrorPtr VLNEpubErrorWithMessage(const ns::String& message, ns::Integer code);
