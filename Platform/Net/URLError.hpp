// Error codes of failed transfers (NSURLErrorDomain), and the one helper that
// makes their records. Messages name the request by its redacted address
// (scheme://host:port/path): never user info, a query or a header.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <string>

namespace ns {

enum : Integer {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorUserAuthenticationRequired = -1013,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorCannotCreateFile = -3000,
    NSURLErrorCannotOpenFile = -3001,
    NSURLErrorCannotWriteToFile = -3003,
    // Our own: a redirect the session's policy does not follow (another
    // origin under the same-origin policy, or a scheme other than http(s)).
    NSURLErrorRedirectRefused = -1090,
};

// An NSURLErrorDomain record; `address` is the redacted address of the request.
ErrorPtr urlError(Integer code, const std::string& message, const std::string& address);

}  // namespace ns
