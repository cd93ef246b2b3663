/*
 * Turns an EPUB, given as a path or as bytes, into the import result: styled text, metadata record
 * and cover pictures as PNG. Both entry points load into a local book and pass it, with the answer
 * of the load, to one shared step. That step collects the content, settles the errors and deletes
 * the unpacked folder, and it runs after a failed load too, so that the error still reaches the
 * caller.
 */
#include "Formats/EPUB/VLNEpubImport.hpp"

#include "Formats/EPUB/VLNEpub.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"

#include <filesystem>

namespace {

std::optional<VLNEpubImport> importLoadedBook(VLNEpub& book, bool loaded, ns::ErrorPtr* failure);

}  // namespace

std::optional<VLNEpubImport> VLNEpubImportBookAtPath(const ns::String& path, ns::ErrorPtr* failure) {
    VLNEpub book;
    const bool loaded = book.loadFromFile_andViewOnly(path, false);
    return importLoadedBook(book, loaded, failure);
}

std::optional<VLNEpubImport> VLNEpubImportBookFromBytes(formats::ByteView bytes, const ns::String& name, ns::ErrorPtr* failure) {
    VLNEpub book;
    const bool loaded = book.loadFromBytes_named_andViewOnly(bytes, name, false);
    return importLoadedBook(book, loaded, failure);
}

namespace {

std::optional<VLNEpubImport> importLoadedBook(VLNEpub& book, bool loaded, ns::ErrorPtr* failure) {
    std::optional<VLNEpubImport> result;
    if (loaded) {
        VLNEpubImport imported;
        // Has to run before pTextLimit is read below, since this call is what sets that limit.
        imported.text = book.attributedString();
        imported.metaData = book.pMetaData();
        for (const VLNEpubItemPtr& cover : book.itemWithType(VLNEpubItemTypeCoverImage)) {
            if (cover->pImage()) {
                if (auto png = cover->pImage()->pngData()) imported.coverImages.push_back(*png);
            }
        }
        if (imported.text) result = std::move(imported);
    }
    // Handled before pLastError is copied out, so that the caller's failure names the text limit.
    if (book.pTextLimit()) book.handleErrorsWithError(VLNEpub::customErrorWithMessage_andCode(*book.pTextLimit(), cVLNEpubLimitErrorCode));
    if (!result && book.pLimitError()) {
        // A book past its budget: no text, and the limit that stopped it.
        result = VLNEpubImport{};
        result->failure = book.pLimitError();
    }
    if (failure) *failure = book.pLastError();
    ns::FileManager::defaultManager().removeItemAtPath_error(book.pLocationFolder(), nullptr);
    // "openEpubs" itself goes when no other book is open in it.
    std::error_code ignored;
    // A directory that still has entries is not removed by this call, which spares other open
    // books; the refusal ends in the ignored error code.
    std::filesystem::remove(std::filesystem::path(book.pLocationFolder().UTF8String()).parent_path(), ignored);
    return result;
}

}  // namespace
