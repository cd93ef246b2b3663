/*
 * Keeps a first-in, first-out queue of errors for each kind of fault, filled by inject and emptied
 * one entry at a time by take. A mutex guards the queues, and the helper that returns them leaves
 * the locking to its callers. The first injection also registers a hook that clears everything on
 * a reset.
 */
#include "Platform/Services/ServiceFaults.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <deque>
#include <map>
#include <mutex>

namespace svc {

namespace {

std::mutex faultsMutex;

std::map<ServiceFault, std::deque<ns::ErrorPtr>>& pendingFaults() {
    static std::map<ServiceFault, std::deque<ns::ErrorPtr>> faults;
    return faults;
}

void registerResetOnce() {
    static const bool registered = [] {
        ns::SharedInstances::addResetHook([] { ServiceFaults::clear(); });
        return true;
    }();
    (void)registered;
}

ns::ErrorPtr usualError(ServiceFault fault) {
    switch (fault) {
    case ServiceFault::MetadataQueryStart:
        return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, ns::NSFileReadUnknownError,
                                                       "The query could not be started.");
    case ServiceFault::FileCoordination:
        return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, ns::NSFileLockingError,
                                                       "The file could not be coordinated.");
    case ServiceFault::DocumentOpen:
        return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, ns::NSFileReadUnknownError,
                                                       "The document could not be opened.");
    case ServiceFault::DocumentSave:
        return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, ns::NSFileWriteOutOfSpaceError,
                                                       "The document could not be saved.");
    }
    // Reached only by a value that is none of the enumerators.
    return nullptr;
}

}  // namespace

void ServiceFaults::inject(ServiceFault fault, ns::ErrorPtr error, int count) {
    registerResetOnce();
    // The null is replaced before queueing because take returns null to mean that no fault is
    // pending.
    if (!error) error = usualError(fault);
    std::lock_guard lock(faultsMutex);
    // A count of 3 queues the same error object three times, and zero or a negative count queues
    // nothing.
    for (int i = 0; i < count; ++i) pendingFaults()[fault].push_back(error);
}

ns::ErrorPtr ServiceFaults::take(ServiceFault fault) {
    std::lock_guard lock(faultsMutex);
    auto found = pendingFaults().find(fault);
    // Taking the last error leaves an empty queue in the map, so a found entry must still be
    // checked before front().
    if (found == pendingFaults().end() || found->second.empty()) return nullptr;
    ns::ErrorPtr error = found->second.front();
    found->second.pop_front();
    return error;
}

void ServiceFaults::clear() {
    std::lock_guard lock(faultsMutex);
    pendingFaults().clear();
}

}  // namespace svc
