// The widget process's rotation positions: for each rotation key (the
// document identifier for lines, the identifier followed by "2" for
// passages), the index of the part shown last. Memory only: a new widget
// process starts again at the first part. Every widget of the process shares
// it, and each request reads and updates it in one guarded step.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <map>
#include <mutex>

class VLNZeredezWidgetProviderStorage {
public:
    static VLNZeredezWidgetProviderStorage& sharedInstance();

    // The index of the part to show now among `partCount` parts: one past the
    // last stored, wrapping to 0. Stored unless `advance` is false.
    ns::Integer nextIndex(const ns::String& key, ns::Integer partCount, bool advance);
    // Forgets every position (a new widget process).
    void reset();

private:
    std::mutex mutex_;
    std::map<ns::String, ns::Integer> rotationIndex_;
};
