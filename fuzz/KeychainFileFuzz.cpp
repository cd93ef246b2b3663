// Feeds arbitrary bytes to the keychain file reader. The first byte picks
// the road: even, the rest is read as the item list inside a sealed file
// (a list that reads must encode back to the same bytes); odd, the rest is
// sealed with a fixed key and opened again (it must come back equal), and
// the raw bytes are also opened as a sealed file, which must fail quietly.
#include "Platform/Security/KeychainFileFormat.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    sec::KeychainKey key{};
    key.fill(7);
    if (data[0] % 2 == 0) {
        auto items = sec::decodeKeychainItems(rest);
        if (items && sec::encodeKeychainItems(*items) != rest) std::abort();
        return 0;
    }
    if (auto items = sec::decodeKeychainItems(rest)) {
        auto opened = sec::openKeychainItems(sec::sealKeychainItems(*items, key), key);
        if (!opened || *opened != *items) std::abort();
    }
    (void)sec::openKeychainItems(rest, key);
    return 0;
}
