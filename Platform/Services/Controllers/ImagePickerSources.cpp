/*
 * Answers whether a picture source can be used, from a shared map that holds only the overrides; a
 * source without an entry counts as available.
 */
#include "Platform/Services/Controllers/ImagePickerSources.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <map>

namespace svc::ImagePickerSources {

namespace {

struct SourceOverrides {
    std::map<ImagePickerControllerSourceType, bool> available;
};

}  // namespace

bool isSourceTypeAvailable(ImagePickerControllerSourceType type) {
    const auto& overrides = ns::SharedInstance<SourceOverrides>::get()->available;
    auto found = overrides.find(type);
    return found == overrides.end() ? true : found->second;
}

void setSourceTypeAvailable(ImagePickerControllerSourceType type, std::optional<bool> available) {
    auto& overrides = ns::SharedInstance<SourceOverrides>::get()->available;
    // False is stored as an entry, while nullopt removes it, so the source answers true again.
    if (available) overrides[type] = *available;
    else overrides.erase(type);
}

}  // namespace svc::ImagePickerSources
