// Feeds arbitrary bytes to the app lock's PIN record reader: it must refuse
// or accept without reading past the input, and a record it accepts must
// write back to the same bytes. No PIN is derived (a count of ten million
// would make each run slow, which is the reader's business to bound, not to do).
#include "Platform/Security/PinVerifier.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto verifier = sec::PinVerifier::readRecord(bytes, &problem);
    if (!verifier) {
        if (problem.empty()) std::abort();
        return 0;
    }
    if (verifier->recordData().reveal() != bytes) std::abort();
    if (verifier->iterations() < sec::PinVerifier::cMinimumIterations ||
        verifier->iterations() > sec::PinVerifier::cMaximumIterations)
        std::abort();
    (void)verifier->fingerprint();
    return 0;
}
