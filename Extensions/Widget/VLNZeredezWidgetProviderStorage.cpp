// The widget process's rotation positions.
#include "Extensions/Widget/VLNZeredezWidgetProviderStorage.hpp"

VLNZeredezWidgetProviderStorage& VLNZeredezWidgetProviderStorage::sharedInstance() {
    static VLNZeredezWidgetProviderStorage storage;
    return storage;
}

ns::Integer VLNZeredezWidgetProviderStorage::nextIndex(const ns::String& key, ns::Integer partCount, bool advance) {
    std::lock_guard lock(mutex_);
    const auto stored = rotationIndex_.find(key);
    const ns::Integer last = stored == rotationIndex_.end() ? -1 : stored->second;
    // A text that shrank since the last request wraps to its first part.
    const ns::Integer index = last + 1 < partCount && last + 1 >= 0 ? last + 1 : 0;
    if (advance) rotationIndex_[key] = index;
    return index;
}

void VLNZeredezWidgetProviderStorage::reset() {
    std::lock_guard lock(mutex_);
    rotationIndex_.clear();
}
