// The headless social compose sheet: availability, the length check of its
// initial text, and the user's finishing answer.
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Device.hpp"

#include <map>

namespace svc {

namespace {

// The answers given by the host or a test, kept in one shared instance because availability is
// asked before a sheet exists.
struct SheetAvailability {
    std::map<ns::String, bool> overrides;
};

// Systems from 11 on dropped the social sheets.
bool deviceOffersSheets() {
    const ns::String version = ui::Device::systemVersion();
    // Only the leading whole number counts: "10.3" gives 10 and passes, "11.0" gives 11 and does
    // not. An empty version means no sheets, whatever number it would read as.
    return !version.isEmpty() && version.integerValue() < 11;
}

ns::Integer wordCount(const ns::String& text) {
    ns::Integer count = 0;
    // The block only counts its calls, so the words themselves are not asked for.
    text.enumerateSubstringsInRange_options_usingBlock(
        {0, text.length()}, ns::StringEnumerationByWords | ns::StringEnumerationSubstringNotRequired,
        [&count](const std::optional<ns::String>&, ns::Range, ns::Range, bool*) { ++count; });
    return count;
}

}  // namespace

std::optional<SocialServiceLimit> SocialComposeSheet::limitForServiceType(const ns::String& serviceType) {
    if (serviceType == SocialServiceTypeTwitter) return SocialServiceLimit{140, false, 23};
    if (serviceType == SocialServiceTypeSinaWeibo) return SocialServiceLimit{280, false, 23};
    if (serviceType == SocialServiceTypeTencentWeibo) return SocialServiceLimit{140, true, 5};
    return std::nullopt;
}

bool SocialComposeSheet::isAvailableForServiceType(const ns::String& serviceType) {
    // This comes before the overrides, so an unknown service stays unavailable even if it was set
    // to true.
    if (!limitForServiceType(serviceType)) return false;
    const auto& overrides = ns::SharedInstance<SheetAvailability>::get()->overrides;
    if (auto found = overrides.find(serviceType); found != overrides.end()) return found->second;
    return deviceOffersSheets();
}

void SocialComposeSheet::setAvailabilityForServiceType(const ns::String& serviceType, std::optional<bool> available) {
    auto& overrides = ns::SharedInstance<SheetAvailability>::get()->overrides;
    // Erasing differs from storing false: with no entry left, the device's version decides again.
    if (available) overrides[serviceType] = *available;
    else overrides.erase(serviceType);
}

std::shared_ptr<SocialComposeSheet> SocialComposeSheet::composeViewControllerForServiceType(const ns::String& serviceType) {
    if (!isAvailableForServiceType(serviceType)) return nullptr;
    return std::make_shared<SocialComposeSheet>(serviceType);
}

bool SocialComposeSheet::fits(const ns::String& text, std::size_t imageCount) const {
    auto limit = limitForServiceType(serviceType_);
    // The public constructor accepts any service type, so a sheet may have no known limit; then
    // any text and number of images fit.
    if (!limit) return true;
    // For Twitter two images leave 140 - 2 * 23 = 94 units. Seven leave -21, so not even an empty
    // text fits; the signed cast lets the room go below zero.
    const ns::Integer room = limit->amount - limit->imageCost * static_cast<ns::Integer>(imageCount);
    return (limit->countsWords ? wordCount(text) : text.length()) <= room;
}

bool SocialComposeSheet::setInitialText(const ns::String& text) {
    if (!fits(text, images_.size())) return false;
    initialText_ = text;
    return true;
}

bool SocialComposeSheet::addImage(const ui::ImagePtr& image) {
    // The text already set must still fit beside one more image: 120 units on Twitter exceed the
    // 117 left, so the image is refused.
    if (!image || !fits(initialText_, images_.size() + 1)) return false;
    images_.push_back(image);
    return true;
}

bool SocialComposeSheet::finishWithResult(SocialComposeResult result) {
    if (!presentingViewController() || isBeingDismissed()) return false;
    // The completion runs after the dismissal, when the presenter may have let go of the sheet, so
    // the block holds it. This needs a sheet owned by a shared_ptr.
    auto self = std::static_pointer_cast<SocialComposeSheet>(shared_from_this());
    dismissViewControllerAnimated_completion(true, [self, result] { ns::callOnceAndClear(self->completion_, result); });
    return true;
}

}  // namespace svc
