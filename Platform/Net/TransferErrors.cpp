// Error records of failed transfers: libcurl's codes mapped to the
// platform's, and the refusal of credentials told apart from a scheme the
// session does not answer.
#include "Platform/Net/Private/CurlTransfer.hpp"

#include "Platform/Net/AuthChallenge.hpp"
#include "Platform/Net/URLError.hpp"

#include <strings.h>

namespace ns::net_detail {

ErrorPtr authenticationRefusal(const HTTPHeaderFields& responseHeaders, const std::string& address) {
    std::string offered;
    for (const auto& [name, value] : responseHeaders) {
        if (strcasecmp(name.c_str(), "WWW-Authenticate") == 0) offered += (offered.empty() ? "" : ", ") + value;
    }
    auto challenges = parseAuthChallenges(offered);
    if (challenges.empty() || offersAuthScheme(challenges, "Basic") || offersAuthScheme(challenges, "Digest")) {
        return urlError(NSURLErrorUserAuthenticationRequired, "the server refused the credentials: " + address,
                        address);
    }
    std::string schemes;
    for (const auto& challenge : challenges) schemes += (schemes.empty() ? "" : ", ") + challenge.scheme;
    return urlError(NSURLErrorUserAuthenticationRequired,
                    "the server asks for authentication the session does not answer (" + schemes + "): " + address,
                    address);
}

ErrorPtr errorForCurlCode(CURLcode code, const char* errorBuffer, const std::string& address) {
    Integer mapped = NSURLErrorUnknown;
    std::string what = "the transfer failed";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: mapped = NSURLErrorTimedOut; what = "the request timed out"; break;
    case CURLE_COULDNT_RESOLVE_HOST: mapped = NSURLErrorCannotFindHost; what = "cannot find the server"; break;
    case CURLE_COULDNT_CONNECT: mapped = NSURLErrorCannotConnectToHost; what = "cannot connect to the server"; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        mapped = NSURLErrorServerCertificateUntrusted;
        what = "the server's certificate is not trusted or does not name the server";
        break;
    case CURLE_SSL_CONNECT_ERROR: mapped = NSURLErrorSecureConnectionFailed; what = "the secure connection failed"; break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        mapped = NSURLErrorNetworkConnectionLost;
        what = "the connection was lost before the whole response arrived";
        break;
    case CURLE_WEIRD_SERVER_REPLY: mapped = NSURLErrorBadServerResponse; what = "the server's answer is no HTTP"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: mapped = NSURLErrorUnsupportedURL; what = "unsupported address"; break;
    case CURLE_URL_MALFORMAT: mapped = NSURLErrorBadURL; what = "malformed address"; break;
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK: mapped = NSURLErrorCannotOpenFile; what = "cannot read the file to upload"; break;
    default: break;
    }
    std::string detail = errorBuffer && errorBuffer[0] ? errorBuffer : curl().easy_strerror(code);
    return urlError(mapped, what + ": " + address + " (" + detail + ")", address);
}

}  // namespace ns::net_detail
