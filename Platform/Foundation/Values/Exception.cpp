/*
 * Builds exceptions and turns a failed assertion into a logged, catchable one.
 */
#include "Platform/Foundation/Values/Exception.hpp"

#include "Platform/Foundation/Values/Log.hpp"

namespace ns {

// what_ reads the members, not the moved-from parameters, so it must stay declared after them.
Exception::Exception(String name, String reason, Dictionary userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)),
      what_(name_.UTF8String() + ": " + reason_.UTF8String()) {}

namespace detail {

void assertionFailed(const char* condition, const char* function, const char* file, int line, const String& reason) {
    Log("*** Assertion failure in %s, %s:%d", function, file, line);
    // With an empty reason, the condition's source text becomes the reason.
    throw Exception(NSInternalInconsistencyException, reason.isEmpty() ? String(condition) : reason);
}

}  // namespace detail

}  // namespace ns
