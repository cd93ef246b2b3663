// Error records of failed transfers.
#include "Platform/Net/URLError.hpp"

namespace ns {

ErrorPtr urlError(Integer code, const std::string& message, const std::string& address) {
    Dictionary info{{NSLocalizedDescriptionKey, Id(String(message))}};
    if (!address.empty()) info.emplace(NSURLErrorKey, Id(String(address)));
    return Error::errorWithDomain_code_userInfo(NSURLErrorDomain, code, info);
}

}  // namespace ns
