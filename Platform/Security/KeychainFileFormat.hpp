// The keychain file: the items sealed whole with XChaCha20-Poly1305.
//
//   offset  size  content
//   0       4     "VKC\0"
//   4       1     format version (1)
//   5       3     zero
//   8       24    nonce, fresh for every write
//   32      n+16  sealed items; bytes 0..7 are authenticated with them
//
// The items inside: "VKI1", a 32-bit little-endian count, then per item four
// fields (identifier, service, account, secret), each a 32-bit length and
// its bytes.
#pragma once

#include "Platform/Security/KeychainItem.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sec {

using KeychainKey = std::array<unsigned char, 32>;

// Larger files are refused unread: a keychain holds a few short items.
inline constexpr std::size_t cMaximumKeychainFileSize = 16u << 20;

std::string encodeKeychainItems(const std::vector<KeychainItem>& items);
// Nil when the bytes are no complete list (every length is checked against what is left).
std::optional<std::vector<KeychainItem>> decodeKeychainItems(std::string_view bytes);

std::string sealKeychainItems(const std::vector<KeychainItem>& items, const KeychainKey& key);
// Nil for a wrong key, a damaged or truncated file, or an unknown version.
std::optional<std::vector<KeychainItem>> openKeychainItems(std::string_view file, const KeychainKey& key);

}  // namespace sec
