// The compose sheet of a social service, headless: it records the text and
// images the app puts in, and the user (a test or the host) finishes it with
// done or cancel. The sheet dismisses itself, then calls its completion once.
// Like the platform's sheet it refuses an initial text over the service's
// limit (an attached image costs room) and exists only for services the
// device offers: systems before 11 offer all three, newer ones none unless
// the host or a test says otherwise.
//
// Example:
//   auto sheet = svc::SocialComposeSheet::composeViewControllerForServiceType(svc::SocialServiceTypeTwitter);
//   if (sheet && sheet->setInitialText(u"Hello")) presenter->presentViewController_animated_completion(sheet, true, nullptr);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace svc {

inline const ns::String SocialServiceTypeTwitter = u"com.apple.social.twitter";
inline const ns::String SocialServiceTypeSinaWeibo = u"com.apple.social.sinaweibo";
inline const ns::String SocialServiceTypeTencentWeibo = u"com.apple.social.tencentweibo";

enum class SocialComposeResult : ns::Integer { Cancelled = 0, Done = 1 };

// How much text a service takes in one post.
struct SocialServiceLimit {
    ns::Integer amount = 0;      // UTF-16 units, or words
    bool countsWords = false;
    ns::Integer imageCost = 0;   // taken off the amount per attached image
};

class SocialComposeSheet : public ui::ViewController {
public:
    using CompletionHandler = ns::Block<void(SocialComposeResult result)>;

    explicit SocialComposeSheet(ns::String serviceType) : serviceType_(std::move(serviceType)) {}

    static bool isAvailableForServiceType(const ns::String& serviceType);
    // nil when the device offers no sheet for the service.
    static std::shared_ptr<SocialComposeSheet> composeViewControllerForServiceType(const ns::String& serviceType);
    // The host's or a test's word on a service; nil goes back to the device's.
    static void setAvailabilityForServiceType(const ns::String& serviceType, std::optional<bool> available);
    // nil for a service the platform does not know.
    static std::optional<SocialServiceLimit> limitForServiceType(const ns::String& serviceType);

    const ns::String& serviceType() const { return serviceType_; }
    // False, and the text unchanged, when the text does not fit.
    bool setInitialText(const ns::String& text);
    bool addImage(const ui::ImagePtr& image);
    const ns::String& initialText() const { return initialText_; }
    const std::vector<ui::ImagePtr>& images() const { return images_; }
    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // The user's answer. False, and nothing happens, unless the sheet is on
    // screen (presented and not being dismissed).
    bool finishWithResult(SocialComposeResult result);

    ns::String className() const override { return u"SLComposeViewController"; }

private:
    bool fits(const ns::String& text, std::size_t imageCount) const;

    ns::String serviceType_;
    ns::String initialText_;
    std::vector<ui::ImagePtr> images_;
    CompletionHandler completion_;
};

}  // namespace svc
