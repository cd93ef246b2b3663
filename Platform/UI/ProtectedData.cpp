/*
 * Keeps one process-wide atomic flag, true from first use, that any thread may read or set;
 * resetting the shared instances makes it true again.
 */
#include "Platform/UI/ProtectedData.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <atomic>

namespace ui {

namespace {

std::atomic<bool>& available() {
    static std::atomic<bool>* flag = [] {
        auto* created = new std::atomic<bool>(true);
        ns::SharedInstances::addResetHook([created] { created->store(true); });
        return created;
    }();
    return *flag;
}

}  // namespace

bool ProtectedData::isProtectedDataAvailable() { return available().load(); }

void ProtectedData::setProtectedDataAvailable(bool flag) { available().store(flag); }

}  // namespace ui
