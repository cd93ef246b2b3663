/*
 * Checks the parser of authentication challenge fields by turning its result into one line of text
 * and comparing that with a table of expected lines. A separate test feeds it very long fields to
 * pin the limits on what it keeps.
 */
#include "Platform/Net/AuthChallenge.hpp"

#include <gtest/gtest.h>

namespace {

// Challenges written as "Scheme[name=value,…]" in order.
std::string summary(const std::vector<ns::AuthChallenge>& challenges) {
    std::string out;
    for (const auto& challenge : challenges) {
        out += challenge.scheme + "[";
        for (std::size_t i = 0; i < challenge.parameters.size(); ++i) {
            // A comma goes before each parameter but the first. A token without a name has an
            // empty first half, hence "Bearer[=abc==]".
            out += (i ? "," : "") + challenge.parameters[i].first + "=" + challenge.parameters[i].second;
        }
        out += "]";
    }
    return out;
}

struct ChallengeCase {
    const char* name;
    std::string field;
    std::string expected;
};

// Commas separate parameters as well as challenges: in DigestThenBasic the one after MD5 starts a
// new scheme, while the one inside quotes in the next case is part of the value.
const ChallengeCase kCases[] = {
    {"Basic", R"(Basic realm="velmora")", "Basic[realm=velmora]"},
    {"DigestThenBasic", R"(Digest realm="dav", nonce="n1", qop="auth", algorithm=MD5, Basic realm="x")",
     "Digest[realm=dav,nonce=n1,qop=auth,algorithm=MD5]Basic[realm=x]"},
    {"QuotedCommaAndEscape", R"(Digest realm="a, \"b\"", nonce=z)", R"(Digest[realm=a, "b",nonce=z])"},
    {"NamesLowerCased", R"(Basic REALM="r")", "Basic[realm=r]"},
    {"Token68", "Bearer abc==", "Bearer[=abc==]"},
    {"SchemeOnly", "Negotiate", "Negotiate[]"},
    {"UnclosedQuote", R"(Basic realm="open)", "Basic[realm=open]"},
    {"Garbage", "=,,\"\" ;;", ""},
    {"Empty", "", ""},
};

TEST(AuthChallenge, ParsesSchemesAndParameters) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(ns::parseAuthChallenges(c.field)), c.expected);
    }
}

// Of 1000 challenges 16 are kept, and of 1000 parameters in one challenge 32.
TEST(AuthChallenge, BoundsWhatItKeepsFromHostileFields) {
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "Basic realm=\"r\", ";
    EXPECT_EQ(ns::parseAuthChallenges(many).size(), 16u);
    std::string parameters = "Digest ";
    for (int i = 0; i < 1000; ++i) parameters += "p" + std::to_string(i) + "=v, ";
    EXPECT_EQ(ns::parseAuthChallenges(parameters).at(0).parameters.size(), 32u);
    // Scheme names match without regard to case.
    EXPECT_TRUE(ns::offersAuthScheme(ns::parseAuthChallenges("digest realm=x"), "Digest"));
}

}  // namespace
