/*
 * Builds error records and derives their readable forms from the user info dictionary. The
 * accessors look up a key at each call and fall back when its value is missing or of another type,
 * so a record needs no particular entries. Equality and the debugging text also take in the domain
 * and code.
 */
#include "Platform/Foundation/Values/Error.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <cstring>

namespace ns {

Error::Error(String domain, Integer code, Dictionary userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

ErrorPtr Error::posixError(int errorNumber, const std::optional<String>& path) {
    // strerror may reuse its buffer on a later call, so the text is copied into a String at once.
    Dictionary info{{NSLocalizedDescriptionKey, Id(String(std::strerror(errorNumber)))}};
    if (path) info[NSFilePathErrorKey] = Id(*path);
    return errorWithDomain_code_userInfo(NSPOSIXErrorDomain, errorNumber, info);
}

String Error::localizedDescription() const {
    // A message that is not a string counts as missing and gives the generic sentence.
    if (auto message = userInfo_.objectForKey(NSLocalizedDescriptionKey).stringValue()) return *message;
    return stringWithFormat(u"The operation couldn\u2019t be completed. (%@ error %ld.)", domain_, code_);
}

std::optional<String> Error::localizedFailureReason() const {
    return userInfo_.objectForKey(NSLocalizedFailureReasonErrorKey).stringValue();
}

ErrorPtr Error::underlyingError() const {
    // Null when the key is absent or holds something other than an Error.
    return userInfo_.objectForKey(NSUnderlyingErrorKey).objectAs<const Error>();
}

String Error::description() const {
    Id message = userInfo_.objectForKey(NSLocalizedDescriptionKey);
    MutableString out = stringWithFormat("Error Domain=%@ Code=%ld \"%@\"", domain_, code_, message);
    if (!userInfo_.empty()) {
        out.appendString(" UserInfo={");
        bool first = true;
        for (const auto& [key, value] : userInfo_) {
            if (!first) out.appendString(", ");
            first = false;
            out.appendFormat("%@=%@", key, value);
        }
        out.appendString("}");
    }
    return out;
}

bool Error::isEqual(const Object& other) const {
    auto e = dynamic_cast<const Error*>(&other);
    // User info counts too: the same domain and code with different messages compare unequal.
    return e && e->domain_ == domain_ && e->code_ == code_ && e->userInfo_.isEqualToDictionary(userInfo_);
}

}  // namespace ns
