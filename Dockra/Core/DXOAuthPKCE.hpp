// The secrets of one OAuth 2 sign-in: a random state, which the redirect must
// carry back, and a PKCE code verifier with its S256 challenge. The page gets
// the state and the challenge; the token exchange proves the verifier, so a
// code that leaked from the redirect is worth nothing to anyone else.
#pragma once

#include <string>

struct DXOAuthPKCE {
    std::string state;
    std::string codeVerifier;   // 43 characters of the URL-safe alphabet
    std::string codeChallenge;  // base64url(SHA-256(verifier))
    static constexpr const char* cChallengeMethod = "S256";

    // Fresh random values (256 bits for the verifier, 128 for the state).
    static DXOAuthPKCE generate();
    static std::string challengeForVerifier(const std::string& verifier);
};
