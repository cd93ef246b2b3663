// The photo library as a folder of PNG files.
#include "Platform/Services/PhotoLibrary.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <algorithm>
#include <cstring>

namespace svc {

namespace {
const ns::String cPhotoLibraryErrorDomain = u"PhotoLibraryErrorDomain";
constexpr unsigned char cPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}  // namespace

PhotoLibrary& PhotoLibrary::sharedLibrary() {
    static PhotoLibrary library;
    return library;
}

ns::String PhotoLibrary::folderPath() { return ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"Photos"); }

std::optional<ns::String> PhotoLibrary::addImageWithPNGData(const ns::Data& png, ns::ErrorPtr* error) {
    // The length is tested first so that memcmp cannot read past a short buffer. Only the
    // signature is looked at; the rest of the picture is not decoded.
    if (png.length() < 8 || std::memcmp(png.bytes(), cPNGSignature, 8) != 0) {
        if (error) *error = ns::Error::errorWithDomain_code_message(cPhotoLibraryErrorDomain, 1, u"The picture is no PNG image.");
        return std::nullopt;
    }
    auto& files = ns::FileManager::defaultManager();
    const ns::String folder = folderPath();
    if (!files.fileExistsAtPath(folder) && !files.createDirectoryAtPath_withIntermediateDirectories_error(folder, true, error))
        return std::nullopt;
    // Takes the lowest free number: with Photo-1.png and Photo-3.png present the new file is
    // Photo-2.png.
    for (int number = 1;; ++number) {
        const ns::String path = folder.stringByAppendingPathComponent(ns::String("Photo-" + std::to_string(number) + ".png"));
        if (files.fileExistsAtPath(path)) continue;
        // Refusing to overwrite protects a file that appears between the check above and this
        // write. In that case the call fails with the error and does not try the next number.
        if (!png.writeToFile_options_error(path, ns::DataWritingWithoutOverwriting, error)) return std::nullopt;
        return path;
    }
}

std::vector<ns::String> PhotoLibrary::imagePaths() const {
    const ns::String folder = folderPath();
    // A missing or unreadable folder counts as an empty library.
    auto names = ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(folder, nullptr).value_or(std::vector<ns::String>{});
    // Names are sorted as text, so Photo-10.png comes before Photo-2.png.
    std::sort(names.begin(), names.end());
    std::vector<ns::String> paths;
    // The extension must be lower-case "png", as addImageWithPNGData writes it.
    for (const auto& name : names)
        if (name.pathExtension() == u"png") paths.push_back(folder.stringByAppendingPathComponent(name));
    return paths;
}

}  // namespace svc
