// Error records: a domain, a code stable within the domain, and user info
// holding the readable message. Errors are immutable and passed as ErrorPtr;
// a null ErrorPtr means "no error".
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <memory>

namespace ns {

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

inline const String NSLocalizedDescriptionKey = u"NSLocalizedDescription";
inline const String NSLocalizedFailureReasonErrorKey = u"NSLocalizedFailureReason";
inline const String NSLocalizedRecoverySuggestionErrorKey = u"NSLocalizedRecoverySuggestion";
inline const String NSUnderlyingErrorKey = u"NSUnderlyingError";
inline const String NSFilePathErrorKey = u"NSFilePath";
inline const String NSURLErrorKey = u"NSURL";
inline const String NSStringEncodingErrorKey = u"NSStringEncodingErrorKey";

inline const String NSCocoaErrorDomain = u"NSCocoaErrorDomain";
inline const String NSPOSIXErrorDomain = u"NSPOSIXErrorDomain";
inline const String NSOSStatusErrorDomain = u"NSOSStatusErrorDomain";
inline const String NSURLErrorDomain = u"NSURLErrorDomain";

class Error final : public Object {
public:
    Error(String domain, Integer code, Dictionary userInfo = {});
    static ErrorPtr errorWithDomain_code_userInfo(const String& domain, Integer code, const Dictionary& userInfo = {}) {
        return std::make_shared<const Error>(domain, code, userInfo);
    }
    // Shorthand for the common case of a readable message only.
    static ErrorPtr errorWithDomain_code_message(const String& domain, Integer code, const String& message) {
        return errorWithDomain_code_userInfo(domain, code, Dictionary{{NSLocalizedDescriptionKey, Id(message)}});
    }
    // An NSPOSIXErrorDomain error for an errno value, with strerror's text.
    static ErrorPtr posixError(int errorNumber, const std::optional<String>& path = std::nullopt);

    const String& domain() const { return domain_; }
    Integer code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }
    // The user info's message, else the platform's generic sentence
    // "The operation couldn’t be completed. (Domain error 4.)".
    String localizedDescription() const;
    std::optional<String> localizedFailureReason() const;
    ErrorPtr underlyingError() const;

    String className() const override { return u"NSError"; }
    // Error Domain=D Code=4 "message" UserInfo={NSLocalizedDescription=message}
    String description() const override;
    bool isEqual(const Object& other) const override;

private:
    String domain_;
    Integer code_;
    Dictionary userInfo_;
};

}  // namespace ns
