// Fresh state and verifier from the system's random source.
#include "Dockra/Core/DXOAuthPKCE.hpp"

#include "Platform/Security/Crypto.hpp"

DXOAuthPKCE DXOAuthPKCE::generate() {
    DXOAuthPKCE secrets;
    secrets.state = sec::base64URLEncoded(sec::randomBytes(16));
    // 32 bytes give 43 characters, the shortest verifier PKCE permits.
    secrets.codeVerifier = sec::base64URLEncoded(sec::randomBytes(32));
    secrets.codeChallenge = challengeForVerifier(secrets.codeVerifier);
    return secrets;
}

std::string DXOAuthPKCE::challengeForVerifier(const std::string& verifier) {
    // Hashes the encoded text, not the raw random bytes, because the service hashes the verifier
    // string it receives.
    return sec::base64URLEncoded(sec::sha256Digest(verifier));
}
