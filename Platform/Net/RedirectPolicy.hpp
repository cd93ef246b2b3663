// What a session does with a redirect, decided apart from the transfer so
// the rules can be read and tested in one place.
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Net/URLSessionConfiguration.hpp"

#include <string>

namespace ns {

// scheme://host:port in lower case with the scheme's default port filled in;
// empty for a URL without scheme or host.
std::string originOfURL(const URL& url);
// scheme://host:port/path for logs and error messages: never user info, a
// query (OAuth codes travel there) or a fragment.
std::string redactedAddress(const URL& url);

enum class RedirectDecision {
    Deliver,                 // hand the 3xx response to the caller
    Follow,                  // same origin: follow with everything
    FollowWithoutCredentials,  // other origin: drop Authorization, cookies and credentials
    Refuse,                  // fail the task
};

// `from` is the address just requested, `to` the Location resolved against
// it (nil when it could not be read).
RedirectDecision decideRedirect(URLSessionRedirects policy, const URL& from, const URLPtr& to);

}  // namespace ns
