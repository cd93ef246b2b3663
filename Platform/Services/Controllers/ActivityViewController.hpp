// The share sheet, headless: it records the items offered and the activity
// types left out, and the user (a test or the host) finishes it once with
// the activity chosen (nil when cancelled) and whether it completed. The
// completion hears that answer exactly once.
//
// Example:
//   auto sheet = svc::ActivityViewController::initWithActivityItems_applicationActivities({ns::Id(text)}, {});
//   sheet->setExcludedActivityTypes({u"org.example.share"});
//   sheet->setCompletionWithItemsHandler([](auto type, bool completed) { … });
//   sheet->finishWithActivityType_completed(svc::ActivityTypeCopyToPasteboard, true);
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/UI/ViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace svc {

inline const ns::String ActivityTypeCopyToPasteboard = u"com.apple.UIKit.activity.CopyToPasteboard";
inline const ns::String ActivityTypeMail = u"com.apple.UIKit.activity.Mail";
inline const ns::String ActivityTypeMessage = u"com.apple.UIKit.activity.Message";

class ActivityViewController : public ui::ViewController {
public:
    using Completion = std::function<void(const std::optional<ns::String>& activityType, bool completed)>;

    static std::shared_ptr<ActivityViewController> initWithActivityItems_applicationActivities(
        std::vector<ns::Id> items, std::vector<ns::String> applicationActivities);

    const std::vector<ns::Id>& activityItems() const { return items_; }
    const std::vector<ns::String>& applicationActivities() const { return applicationActivities_; }
    const std::vector<ns::String>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<ns::String> types) { excluded_ = std::move(types); }
    void setCompletionWithItemsHandler(Completion completion) { completion_ = std::move(completion); }

    // The user's answer. An excluded type cannot be chosen; a sheet answers
    // once. False, and nothing happens, otherwise.
    bool finishWithActivityType_completed(const std::optional<ns::String>& activityType, bool completed);
    bool isFinished() const { return finished_; }

    ns::String className() const override { return u"UIActivityViewController"; }

private:
    std::vector<ns::Id> items_;
    std::vector<ns::String> applicationActivities_;
    std::vector<ns::String> excluded_;
    Completion completion_;
    bool finished_ = false;
};

}  // namespace svc
