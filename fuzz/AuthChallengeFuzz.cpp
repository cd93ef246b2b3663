// Feeds arbitrary bytes, as a WWW-Authenticate field, to the challenge
// parser. Nothing may crash, and what it keeps stays within its bounds.
#include "Platform/Net/AuthChallenge.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string field(reinterpret_cast<const char*>(data), size);
    auto challenges = ns::parseAuthChallenges(field);
    if (challenges.size() > 16) std::abort();
    for (const auto& challenge : challenges) {
        if (challenge.scheme.empty() || challenge.parameters.size() > 32) std::abort();
    }
    (void)ns::offersAuthScheme(challenges, "Digest");
    return 0;
}
