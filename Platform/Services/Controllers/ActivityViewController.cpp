// The headless share sheet: the user's finishing answer.
#include "Platform/Services/Controllers/ActivityViewController.hpp"

#include <algorithm>

namespace svc {

std::shared_ptr<ActivityViewController> ActivityViewController::initWithActivityItems_applicationActivities(
    std::vector<ns::Id> items, std::vector<ns::String> applicationActivities) {
    auto sheet = std::make_shared<ActivityViewController>();
    sheet->items_ = std::move(items);
    sheet->applicationActivities_ = std::move(applicationActivities);
    return sheet;
}

bool ActivityViewController::finishWithActivityType_completed(const std::optional<ns::String>& activityType,
                                                              bool completed) {
    if (finished_) return false;
    if (activityType && std::find(excluded_.begin(), excluded_.end(), *activityType) != excluded_.end()) return false;
    finished_ = true;
    // The handler may drop the last reference to the sheet.
    auto keep = shared_from_this();
    if (auto completion = std::move(completion_)) completion(activityType, completed);
    return true;
}

}  // namespace svc
