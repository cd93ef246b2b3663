// The device's photo library, stood in for by a folder of PNG files in the
// home's Library ("Photos"). Pictures are only added; the share screens read
// the folder as their photo source.
//
// Example:
//   ns::ErrorPtr error;
//   auto path = svc::PhotoLibrary::sharedLibrary().addImageWithPNGData(png, &error);
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <optional>
#include <vector>

namespace svc {

class PhotoLibrary {
public:
    static PhotoLibrary& sharedLibrary();

    // Library/"Photos" of the current home.
    static ns::String folderPath();
    // Writes the picture under a free name ("Photo-1.png", "Photo-2.png" …);
    // nil with the error when the folder or the file cannot be written, or
    // the bytes are no PNG picture.
    std::optional<ns::String> addImageWithPNGData(const ns::Data& png, ns::ErrorPtr* error);
    // The pictures' paths, by name.
    std::vector<ns::String> imagePaths() const;
};

}  // namespace svc
