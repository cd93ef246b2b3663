// Parsing of WWW-Authenticate fields: the challenges a server offers, each a
// scheme with its parameters. The text comes from the server, so the parser
// bounds what it keeps and never fails: what it cannot read it skips.
//
// Example:
//   parseAuthChallenges(R"(Digest realm="dav", nonce="abc", qop="auth", Basic realm="x")")
//   // {{"Digest", {{"realm","dav"},{"nonce","abc"},{"qop","auth"}}}, {"Basic", {{"realm","x"}}}}
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ns {

struct AuthChallenge {
    std::string scheme;  // as sent ("Basic", "digest" …)
    std::vector<std::pair<std::string, std::string>> parameters;  // names in lower case, values unquoted
};

// At most 16 challenges of at most 32 parameters each are kept; a field
// longer than 16 KiB is read only that far.
std::vector<AuthChallenge> parseAuthChallenges(const std::string& field);

// Whether one of the challenges names the scheme (ignoring case).
bool offersAuthScheme(const std::vector<AuthChallenge>& challenges, const std::string& scheme);

}  // namespace ns
