// Wiping uses sodium_memzero, which the optimiser may not drop.
#include "Platform/Security/SecretData.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

namespace sec {

SecretData::SecretData(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}
SecretData::SecretData(const SecretData& other) : bytes_(other.bytes_) {}
// The buffer itself changes hands, so no second copy of the secret stays behind in the source.
SecretData::SecretData(SecretData&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }

SecretData& SecretData::operator=(const SecretData& other) {
    if (this != &other) {
        // The old bytes are zeroed before the vector drops or reuses its buffer. Without the self
        // check above, this would erase the very bytes about to be copied.
        wipe();
        bytes_ = other.bytes_;
    }
    return *this;
}

SecretData& SecretData::operator=(SecretData&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SecretData::~SecretData() { wipe(); }

void SecretData::wipe() {
    // Empty values skip the call, so destroying one does not load libsodium.
    if (!bytes_.empty()) sodiumLibrary().sodium_memzero(bytes_.data(), bytes_.size());
    bytes_.clear();
}

bool operator==(const SecretData& a, const SecretData& b) {
    // sodium_memcmp takes a single length for both buffers, so sizes must match first. Two empty
    // values are equal without touching the library.
    return a.bytes_.size() == b.bytes_.size() &&
           (a.bytes_.empty() || sodiumLibrary().sodium_memcmp(a.bytes_.data(), b.bytes_.data(), a.bytes_.size()) == 0);
}

std::ostream& operator<<(std::ostream& out, const SecretData&) { return out << "<secret>"; }

}  // namespace sec
