// Thumbnails of the document items: the page's picture (or the app icon
// while a PIN is set) with the storage's icon in the lower right corner.
#include "Shell/Services/VLNSystemSearchController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"

namespace {

const ns::String cAppIconName = u"BasicAppIcon180";

// Nil when the app has no such image; imageDataForVLNDocument then uses the storage's icon alone,
// if there is one.
std::optional<ns::Data> appIconPNG() {
    auto icon = ui::Image::imageNamed(cAppIconName);
    return icon ? icon->pngData() : std::nullopt;
}

}  // namespace

std::optional<ns::Data> VLNSystemSearchController::storageIconPNG(const VLNDocument& document) {
    // Checked before sharedKit is asked for. Here and at each later step nil means "no badge", and
    // the caller keeps the plain thumbnail.
    if (!DXDockra::isInitialized()) return std::nullopt;
    auto kit = DXDockra::sharedKit();
    auto name = kit->iconImageNameForStorageType(document.pDXStorageType());
    if (!name) return std::nullopt;
    // Finding the library's bundle lists the app's resources, so a pass over
    // all documents does it once.
    std::optional<ns::String> bundleName;
    if (pPass_ && pPass_->storageBundleName) {
        bundleName = *pPass_->storageBundleName;
    } else {
        if (auto bundle = kit->pBundle()) bundleName = bundle->bundlePath().lastPathComponent();
        if (pPass_) pPass_->storageBundleName = bundleName;
    }
    if (!bundleName) return std::nullopt;
    // The name is relative to the app's resources: a bundle folder "Kit.bundle" and an icon "disk"
    // give "Kit.bundle/disk@3x".
    const ns::String imageName = ns::stringWithFormat("%@/%@@3x", *bundleName, *name);
    if (pPass_)
        if (auto known = pPass_->storageIcons.find(imageName); known != pPass_->storageIcons.end()) return known->second;
    auto icon = ui::Image::imageNamed(imageName);
    auto png = icon ? icon->pngData() : std::nullopt;
    // A missing icon is recorded as nil too, so a pass looks for it once and not again for each
    // document. Outside a pass nothing is kept.
    if (pPass_) pPass_->storageIcons.emplace(imageName, png);
    return png;
}

std::optional<ns::Data> VLNSystemSearchController::imageDataForVLNDocument(const VLNDocumentPtr& document) {
    std::optional<ns::Data> thumbnail;
    // With a PIN set the app icon takes the place of the page's picture, so that the page's look
    // does not reach the system's index.
    if (isLockActivated()) {
        thumbnail = appIconPNG();
    } else if (auto page = document->pPage()) {
        ns::String path = page->pThumbImagePath();
        bool isFolder = false;
        if (ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isFolder) && isFolder) {
            // The page has no picture yet: its controller draws one now.
            if (auto controller = viewControllerForVLNDocument(document)) {
                controller->createAndSaveThumbImage();
                // Read again because drawing may have given the page a picture file. If the path
                // still names a folder, imageDataForFileAtPath logs it and returns nil.
                path = page->pThumbImagePath();
            }
        }
        thumbnail = imageDataForFileAtPath(path);
    }
    // A document without a storage type gets no badge.
    if (!document->pDXStorageType()) return thumbnail;
    auto icon = storageIconPNG(*document);
    if (!icon) return thumbnail;
    // The storage's icon alone is better than an item without any picture.
    if (!thumbnail) return icon;
    return mergeThumbnailPNG_withIcon(*thumbnail, *icon);
}

std::optional<ns::Data> VLNSystemSearchController::imageDataForFileAtPath(const ns::String& path) {
    bool isFolder = false;
    if (!ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isFolder) || isFolder) {
        ns::Log("VLNSystemSearchController.imageDataForFileAtPath problem: No readable file (path: %@)", path);
        return std::nullopt;
    }
    ns::ErrorPtr error;
    auto data = ns::Data::dataWithContentsOfFile_error(path, &error);
    if (!data) {
        ns::Log("VLNSystemSearchController.imageDataForFileAtPath problem: %@ (path: %@)",
                error ? error->localizedDescription() : ns::String(u"unreadable"), path);
        return std::nullopt;
    }
    // Decoding is only a test; the file's own bytes are returned, so the picture is not encoded a
    // second time.
    if (!ui::Image::imageWithData(*data)) {
        ns::Log("VLNSystemSearchController.imageDataForFileAtPath problem: %@ (path: %@)", ns::String(u"not an image"), path);
        return std::nullopt;
    }
    return data;
}

std::optional<ns::Data> VLNSystemSearchController::mergeThumbnailPNG_withIcon(const ns::Data& thumbnail, const ns::Data& icon) {
    auto picture = ui::Image::imageWithData(thumbnail);
    auto badge = ui::Image::imageWithData(icon);
    // Without two readable images there is nothing to merge, and the thumbnail goes back
    // unchanged.
    if (!picture || !badge) return thumbnail;
    // A scale of 1.0 ties the size to cThumbnailSide pixels, whatever the screen's own scale is.
    auto merged = ui::GraphicsImageWithActions({cThumbnailSide, cThumbnailSide}, false, 1.0, [&](ui::GraphicsContext&) {
        // The picture is stretched to fill the square, whatever its proportions. The badge must be
        // drawn after it, or it would be covered.
        picture->drawInRect({{0, 0}, {cThumbnailSide, cThumbnailSide}});
        badge->drawInRect({{cIconOrigin, cIconOrigin}, {cIconSide, cIconSide}});
    });
    auto png = merged ? merged->pngData() : std::nullopt;
    // If the merged image cannot be made or encoded, the thumbnail without a badge is still
    // usable.
    return png ? png : std::optional<ns::Data>(thumbnail);
}
