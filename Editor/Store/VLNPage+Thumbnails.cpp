// Page thumbnails: one PNG file per page in Library/"ZVThumbnails", named by
// a UUID and owned by the page. Files are written beside the target and
// renamed over it, so a crash never leaves a half-written picture.
#include "Editor/Store/VLNPage.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/UUID.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"

// Every thumbnail path starts from this one folder: saving creates it, and pThumbImagePath joins
// it with the page's file name.
ns::String VLNPage::thumbnailsFolderPath() {
    return NSBundle_NYXAdditions::getLibraryDirectoryPath().value_or(ns::String()).stringByAppendingPathComponent(u"ZVThumbnails");
}

void VLNPage::saveThumbImage(const ui::ImagePtr& image) {
    auto& files = ns::FileManager::defaultManager();
    const ns::String folder = thumbnailsFolderPath();
    if (!files.fileExistsAtPath(folder)) {
        ns::ErrorPtr error;
        if (!files.createDirectoryAtPath_withIntermediateDirectories_error(folder, false, &error))
            ns::Log("Error while creating thumbnails folder at path '%@' : %@", folder,
                    error ? error->description() : ns::String());
    }
    // The folder is looked up again instead of trusting the create call's result, so a create that
    // failed because the folder had appeared meanwhile still goes on to write.
    if (!files.fileExistsAtPath(folder)) {
        ns::Log("Could not save thumb image - output folder does not exist and creating it failed.");
        return;
    }
    auto png = image ? image->pngData() : std::nullopt;
    // The name has to be set before the write, because pThumbImagePath is built from it and gives
    // the bare folder without it. An existing name is kept, so a newer picture replaces the old
    // file.
    if (!pThumbImageRelativePath()) setPThumbImageRelativePath(ns::UUID().UUIDString().stringByAppendingString(u".png"));
    // A null image, or one that gives no PNG data, ends like a failed write: the page loses its
    // name and counts as having no thumbnail.
    if (!png || !png->writeToFile_options_error(pThumbImagePath(), ns::DataWritingAtomic, nullptr))
        setPThumbImageRelativePath(std::nullopt);
}

ui::ImagePtr VLNPage::loadThumbImage() const {
    if (!pThumbImageRelativePath()) return nullptr;
    return loadThumbImageAtPath(pThumbImagePath());
}

ui::ImagePtr VLNPage::loadThumbImageAtPath(const ns::String& path) {
    auto bytes = ns::Data::dataWithContentsOfFile_error(path, nullptr);
    return bytes ? ui::Image::imageWithData(*bytes) : nullptr;
}

void VLNPage::deleteThumbImage() {
    if (!pHasThumbImage()) return;
    // The file goes first, since its path can no longer be built once the name is cleared.
    ns::FileManager::defaultManager().removeItemAtPath_error(pThumbImagePath(), nullptr);
    setPThumbImageRelativePath(std::nullopt);
}

void VLNPage::copyThumbnailFromPage(const VLNPagePtr& page) {
    if (!page || !page->pHasThumbImage()) return;
    // The picture is written again under this page's own name, so deleting one page's thumbnail
    // leaves the other's in place. If the source cannot be read, this page keeps what it had.
    if (auto image = page->loadThumbImage()) saveThumbImage(image);
}
