#include "Platform/Net/RedirectPolicy.hpp"

#include <gtest/gtest.h>

namespace {

using ns::RedirectDecision;
using ns::URLSessionRedirects;

struct RedirectCase {
    const char* name;
    URLSessionRedirects policy;
    const char16_t* to;  // nullptr: an unreadable Location
    RedirectDecision expected;
};

const RedirectCase kCases[] = {
    {"NoneDelivers", URLSessionRedirects::None, u"http://other.example/x", RedirectDecision::Deliver},
    {"SameOriginFollows", URLSessionRedirects::SameOrigin, u"http://HOST.example:80/y", RedirectDecision::Follow},
    {"OtherHostRefused", URLSessionRedirects::SameOrigin, u"http://other.example/x", RedirectDecision::Refuse},
    {"OtherPortRefused", URLSessionRedirects::SameOrigin, u"http://host.example:8080/x", RedirectDecision::Refuse},
    {"OtherSchemeRefused", URLSessionRedirects::SameOrigin, u"https://host.example/x", RedirectDecision::Refuse},
    {"AnyOriginDropsCredentialsForHost", URLSessionRedirects::AnyOrigin, u"http://other.example/x",
     RedirectDecision::FollowWithoutCredentials},
    {"AnyOriginDropsCredentialsForPort", URLSessionRedirects::AnyOrigin, u"http://host.example:81/x",
     RedirectDecision::FollowWithoutCredentials},
    {"AnyOriginDropsCredentialsForScheme", URLSessionRedirects::AnyOrigin, u"https://host.example/x",
     RedirectDecision::FollowWithoutCredentials},
    {"FileSchemeRefused", URLSessionRedirects::AnyOrigin, u"file:///etc/passwd", RedirectDecision::Refuse},
    {"UnreadableRefused", URLSessionRedirects::AnyOrigin, nullptr, RedirectDecision::Refuse},
};

TEST(RedirectPolicy, DecidesByOrigin) {
    auto from = ns::URL::URLWithString(u"http://host.example/start");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ns::URLPtr to = c.to ? ns::URL::URLWithString(c.to) : nullptr;
        EXPECT_EQ(ns::decideRedirect(c.policy, *from, to), c.expected);
    }
}

TEST(RedirectPolicy, RedactedAddressKeepsNoUserInfoQueryOrFragment) {
    auto url = ns::URL::URLWithString(u"https://ann:secret@Host.example/dav/a%20b.txt?code=oauth-code#f");
    EXPECT_EQ(ns::redactedAddress(*url), "https://host.example:443/dav/a%20b.txt");
    EXPECT_EQ(ns::originOfURL(*ns::URL::URLWithString(u"http://h:8080")), "http://h:8080");
}

}  // namespace
