// Fills the tables of libsodium and libcrypto functions from the versioned
// sonames, which the runtime packages install.
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sec {

namespace {

[[noreturn]] void endWithout(const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
}

// The layer has no safe way on without its crypto.
template <class Table>
const Table& loadedOrEnd() {
    std::string error;
    const Table* table = ns::libraryFunctions<Table>(error);
    if (!table) endWithout(error);
    return *table;
}

}  // namespace

bool SodiumLibrary::bind(const ns::SharedLibrary& library, std::string& error) {
    if (!bindFunctions(library, error)) return false;
    // Safe to call again later; a failure leaves no random source at all.
    if (sodium_init() < 0) {
        error = std::string(soname) + ": cannot initialise";
        return false;
    }
    return true;
}

const SodiumLibrary& sodiumLibrary() { return loadedOrEnd<SodiumLibrary>(); }

const CryptoLibrary& cryptoLibrary() { return loadedOrEnd<CryptoLibrary>(); }

}  // namespace sec
