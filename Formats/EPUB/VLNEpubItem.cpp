// Media types of book items and writing an item into the working folder.
#include "Formats/EPUB/VLNEpubItem.hpp"
#include "Formats/EPUB/EpubUTF8Slices.hpp"
#include "Formats/EPUB/ZipWriter.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"

namespace {

// Only the path's side is lowercased, so the extension must be passed in lowercase and without its
// dot: "Cover.PNG" matches u"png".
bool hasExtension(const ns::String& path, const char16_t* extension) {
    return path.pathExtension().lowercaseString() == ns::String(extension);
}

// The book makes its file names itself; the test keeps a name handed in by
// a caller from writing outside the working folder or into the zip.
bool staysInsideFolder(const ns::String& relativePath) { return formats::isSafeEntryName(relativePath); }

ns::ErrorPtr saveError(const ns::String& message) { return VLNEpubErrorWithMessage(message, cVLNEpubItemSaveError); }

// Gives an error object for every failed write, the writer's own or else one of code 201, because
// callers read a null answer as success.
ns::ErrorPtr writeData(const ns::Data& data, const ns::String& destination) {
    ns::ErrorPtr error;
    if (data.writeToFile_options_error(destination, ns::DataWritingAtomic, &error)) return nullptr;
    return error ? error : saveError(ns::String(u"Error while saving VLNEpubItem to: ").stringByAppendingString(destination));
}

}  // namespace

ns::ErrorPtr VLNEpubErrorWithMessage(const ns::String& message, ns::Integer code) {
    return ns::Error::errorWithDomain_code_message(cVLNEpubErrorDomain, code, ns::LocalizedString(message));
}

bool VLNEpubItem::hasFilenameInsideBook() const { return staysInsideFolder(pFilename_); }

ns::String VLNEpubItem::getMimetype() const {
    switch (pType_) {
    case VLNEpubItemTypeStylesheet: return u"text/css";
    case VLNEpubItemTypeFont:
        // Fonts are judged by their source path, pictures below by their name inside the book.
        // "Serif.TTF" gives application/x-font-ttf, "Serif.otf" the general application/x-font.
        return hasExtension(pSourceFile_, u"ttf") ? u"application/x-font-ttf" : u"application/x-font";
    case VLNEpubItemTypeImage:
    case VLNEpubItemTypeCoverImage: return hasExtension(pFilename_, u"png") ? u"image/png" : u"image/jpeg";
    case VLNEpubItemTypeNCX: return u"application/x-dtbncx+xml";
    default: return u"application/xhtml+xml";
    }
}

std::optional<ns::String> VLNEpubItem::pContent() const {
    // Text in memory wins over the file, and an item with neither gives nil. The file is read
    // again at each call, so keep the answer when the text is needed more than once.
    if (pContent_ || pWrittenFile_.isEmpty()) return pContent_;
    std::optional<ns::Data> bytes = ns::Data::dataWithContentsOfFile_error(pWrittenFile_, nullptr);
    if (!bytes) return std::nullopt;
    return ns::String(std::string(reinterpret_cast<const char*>(bytes->bytes()), bytes->vector().size()));
}

void VLNEpubItem::setPContent(std::optional<ns::String> value) {
    // The old file has to go along with the old text: saveToFolder keeps a file that already
    // exists, so the book would otherwise be zipped with the previous content.
    if (!pWrittenFile_.isEmpty()) {
        ns::FileManager::defaultManager().removeItemAtPath_error(pWrittenFile_, nullptr);
        pWrittenFile_ = ns::String();
    }
    pContent_ = std::move(value);
}

ns::ErrorPtr VLNEpubItem::moveContentToFolder(const ns::String& folderName) {
    const ns::String destination = ns::FileManager::defaultManager()
                                       .temporaryDirectory()
                                       .stringByAppendingPathComponent(folderName)
                                       .stringByAppendingPathComponent(pFilename_);
    // An item whose text was already moved has no pContent_ and is refused here as well, so a
    // second move without new text is an error.
    if (!pContent_ || !staysInsideFolder(folderName) || !hasFilenameInsideBook()) {
        return saveError(ns::String(u"Error while saving VLNEpubItem to: ").stringByAppendingString(destination));
    }
    // Written a slice at a time: a chapter may be the whole document.
    if (!formats::writeUTF8File(pContent_->view(), destination.UTF8String())) {
        return saveError(ns::String(u"Error while saving VLNEpubItem to: ").stringByAppendingString(destination));
    }
    // Memory is released only after the file is written. From here on pWrittenFile_ tells pContent
    // and saveToFolder where the text is.
    pContent_.reset();
    pWrittenFile_ = destination;
    return nullptr;
}

ns::ErrorPtr VLNEpubItem::saveToFolder(const ns::String& folderName) const {
    ns::FileManager& files = ns::FileManager::defaultManager();
    const ns::String destination =
        files.temporaryDirectory().stringByAppendingPathComponent(folderName).stringByAppendingPathComponent(pFilename_);
    const ns::String failure = ns::String(u"Error while saving VLNEpubItem to: ").stringByAppendingString(destination);
    // Tested before the disk is touched, because both the folder name and the file name become
    // part of the destination path.
    if (!staysInsideFolder(folderName) || !hasFilenameInsideBook()) return saveError(failure);
    // The usual way out for a chapter that moveContentToFolder already wrote to this folder under
    // this name.
    if (files.fileExistsAtPath(destination)) return nullptr;
    // Text moved out under another name or folder is copied to where it belongs now.
    if (!pContent_ && !pWrittenFile_.isEmpty()) {
        ns::ErrorPtr error;
        if (files.copyItemAtPath_toPath_error(pWrittenFile_, destination, &error)) return nullptr;
        return error ? error : saveError(failure);
    }
    // Exceptions thrown while encoding or writing become an error of code 201, so the caller has
    // just the return value to test.
    try {
        switch (pType_) {
        case VLNEpubItemTypeImage:
        case VLNEpubItemTypeCoverImage: {
            if (!pImage_) return saveError(u"Error while saving VLNEpubItem Image: UIImage is nil");
            std::optional<ns::Data> png = pImage_->pngData();
            if (!png) return saveError(failure);
            return writeData(*png, destination);
        }
        case VLNEpubItemTypeFont:
        case VLNEpubItemTypeAsset: {
            ns::ErrorPtr error;
            if (files.copyItemAtPath_toPath_error(pSourceFile_, destination, &error)) return nullptr;
            return error ? error : saveError(failure);
        }
        default: {
            // An item without text counts as saved although no file appears; an empty string, in
            // contrast, goes on to writeData.
            if (!pContent_) return nullptr;
            // The local keeps the encoded bytes alive while the data made from their pointer and
            // size is written. The size counts UTF-8 bytes, not characters.
            const std::string utf8 = pContent_->UTF8String();
            return writeData(ns::Data(utf8.data(), utf8.size()), destination);
        }
        }
    } catch (const std::exception&) {
        return saveError(failure);
    }
}
