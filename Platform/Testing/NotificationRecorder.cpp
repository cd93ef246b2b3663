/*
 * Registers one block with the default centre per requested name, or a single block without a name
 * when the list is empty; they all append to one list, which the queries read in order of arrival.
 */
#include "Platform/Testing/NotificationRecorder.hpp"

#include <algorithm>

namespace ns::testing {

NotificationRecorder::NotificationRecorder(const std::vector<String>& names, const Id& object) {
    // The block keeps this recorder's address, so the object must stay where it was built.
    auto record = [this](const Notification& notification) { notifications_.push_back(notification); };
    auto& center = NotificationCenter::defaultCenter();
    if (names.empty()) tokens_.push_back(center.addObserverForName_object_usingBlock(std::nullopt, object, record));
    for (const String& name : names) tokens_.push_back(center.addObserverForName_object_usingBlock(name, object, record));
}

std::vector<std::string> NotificationRecorder::names() const {
    std::vector<std::string> names;
    for (const Notification& notification : notifications_) names.push_back(notification.name().UTF8String());
    return names;
}

bool NotificationRecorder::contains(const String& name) const {
    return std::any_of(notifications_.begin(), notifications_.end(),
                       [&](const Notification& notification) { return notification.name() == name; });
}

}  // namespace ns::testing
