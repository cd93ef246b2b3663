// Which picture sources the device has for the image picker. Phones and
// tablets have all three; the host or a test can take one away.
#pragma once

#include "Platform/Services/Controllers/ImagePickerController.hpp"

#include <optional>

namespace svc::ImagePickerSources {

bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
// nil goes back to the device's answer.
void setSourceTypeAvailable(ImagePickerControllerSourceType type, std::optional<bool> available);

}  // namespace svc::ImagePickerSources
