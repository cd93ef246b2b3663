/*
 * Registers two callbacks with the preview book reader: one unpacks an EPUB and copies its folder
 * paths and chapter file names into a fresh preview book, the other supplies the HTML of an empty
 * styled text.
 */
#include "Formats/EPUB/VLNEpubPreviewReader.hpp"

#include "Editor/Store/VLNPreviewBook.hpp"
#include "Formats/Converters/NYXTextConverter.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"

namespace VLNEpubPreviewReader {

void registerAsReader() {
    VLNPreviewBookReading::registerReader(
        [](const ns::String& path, ns::ErrorPtr* error) -> VLNPreviewBookPtr {
            ns::ErrorPtr failure;
            ns::String unpacked;
            // A null result carries no details, so the block copies the error and the unpack
            // folder out while the book object is still at hand.
            auto epub = VLNEpub::ePubWithFile_andErrorHandling(path, [&](VLNEpub& book) {
                failure = book.pLastError();
                unpacked = book.pLocationFolder();
            });
            if (!epub) {
                // A book that did not open leaves nothing unpacked behind.
                if (!unpacked.isEmpty()) ns::FileManager::defaultManager().removeItemAtPath_error(unpacked, nullptr);
                if (error) *error = failure;
                return nullptr;
            }
            auto book = std::make_shared<VLNPreviewBook>();
            // On success the unpacked folder stays on disk, because the chapter file names are
            // handed over without their contents.
            book->pLocationFolder = epub->pLocationFolder();
            book->pUniqueTempFoldername = epub->pUniqueTempFoldername();
            for (const auto& chapter : epub->itemWithType(VLNEpubItemTypeChapter)) book->pChapterFiles.push_back(chapter->pFilename());
            return book;
        },
        [] { return NYXTextConverter::getHTML4(ns::AttributedString()); });
}

}  // namespace VLNEpubPreviewReader
