// Exceptions exist only where the platform itself would raise (ranges out of
// bounds, unknown keys, failed assertions) and a caller may catch them.
// Everything else reports ns::Error records.
#pragma once

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Thread.hpp"

#include <exception>
#include <string>

namespace ns {

inline const String NSGenericException = u"NSGenericException";
inline const String NSRangeException = u"NSRangeException";
inline const String NSInvalidArgumentException = u"NSInvalidArgumentException";
inline const String NSInternalInconsistencyException = u"NSInternalInconsistencyException";
inline const String NSMallocException = u"NSMallocException";
inline const String NSUndefinedKeyException = u"NSUnknownKeyException";
inline const String NSObjectInaccessibleException = u"NSObjectInaccessibleException";
inline const String NSObjectNotAvailableException = u"NSObjectNotAvailableException";
inline const String NSDestinationInvalidException = u"NSDestinationInvalidException";
inline const String NSInvalidArchiveOperationException = u"NSInvalidArchiveOperationException";
inline const String NSInvalidUnarchiveOperationException = u"NSInvalidUnarchiveOperationException";
inline const String NSParseErrorException = u"NSParseErrorException";
inline const String NSCharacterConversionException = u"NSCharacterConversionException";

class Exception : public std::exception {
public:
    Exception(String name, String reason, Dictionary userInfo = {});
    const String& name() const { return name_; }
    const String& reason() const { return reason_; }
    const Dictionary& userInfo() const { return userInfo_; }
    // The reason, as the platform describes an exception.
    String description() const { return reason_; }
    const char* what() const noexcept override { return what_.c_str(); }

    [[noreturn]] static void raise(const String& name, const String& reason) { throw Exception(name, reason); }

private:
    String name_;
    String reason_;
    Dictionary userInfo_;
    std::string what_;
};

namespace detail {
[[noreturn]] void assertionFailed(const char* condition, const char* function, const char* file, int line, const String& reason);
}

}  // namespace ns

// Logs "*** Assertion failure in <function>, <file>:<line>" and raises
// NSInternalInconsistencyException with the formatted reason, as the platform's
// assertion does (some callers catch it and log it).
// Example: NS_ASSERT(index < count, "index %ld beyond %ld", index, count);
#define NS_ASSERT(condition, ...)                                                                        \
    do {                                                                                                 \
        if (!(condition))                                                                                \
            ::ns::detail::assertionFailed(#condition, __func__, __FILE__, __LINE__,                      \
                                          ::ns::String::stringWithFormat(__VA_ARGS__));                  \
    } while (0)

#define NS_PARAMETER_ASSERT(condition)                                                                   \
    do {                                                                                                 \
        if (!(condition))                                                                                \
            ::ns::detail::assertionFailed(#condition, __func__, __FILE__, __LINE__,                      \
                                          ::ns::String("Invalid parameter not satisfying: " #condition)); \
    } while (0)

// Main-thread-only objects check their callers: main-queue contexts, views when
// their tree changes or lays out, and the text system once it lays out text (a
// layout manager, and a text storage with layout managers). Attributed strings,
// and text storages before they drive a layout, may be built on any thread.
#define NS_ASSERT_MAIN_THREAD() NS_ASSERT(::ns::Thread::isMainThread(), "called off the main thread")
