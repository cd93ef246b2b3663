// Encoding and sealing of the keychain file. Plain item bytes live only in
// buffers that are wiped after use.
#include "Platform/Security/KeychainFileFormat.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include <cstdint>
#include <cstring>

namespace sec {

namespace {

// Turns a list of keychain items into the bytes of a sealed file and back. Sealing encodes the
// items into one plain buffer, then writes header and nonce and encrypts the buffer behind them;
// opening checks size, magic and version, decrypts and only then decodes. The header is
// authenticated in both directions, so both must pass the same bytes. The read helpers take their
// view by reference and move it past what they used, so the order of calls is the order of the
// fields in the file.
const char cMagic[4] = {'V', 'K', 'C', '\0'};
const unsigned char cVersion = 1;
const std::size_t cHeaderSize = 8;
const std::size_t cNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
const std::size_t cMaximumItems = 100000;

// Lowest byte first: 261 is 0x105 and becomes 05 01 00 00.
void appendLength(std::string& out, std::size_t length) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xff);
}

std::optional<std::uint32_t> readLength(std::string_view& in) {
    if (in.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    // Goes from the highest byte down, the reverse of appendLength: 05 01 00 00 gives 0x105, or
    // 261.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    in.remove_prefix(4);
    return value;
}

std::optional<std::string_view> readField(std::string_view& in) {
    auto length = readLength(in);
    // The length is compared before the cut because substr would quietly return a shorter field.
    if (!length || *length > in.size()) return std::nullopt;
    std::string_view field = in.substr(0, *length);
    in.remove_prefix(*length);
    return field;
}

void wipe(std::string& buffer) {
    if (!buffer.empty()) sodiumLibrary().sodium_memzero(buffer.data(), buffer.size());
}

}  // namespace

std::string encodeKeychainItems(const std::vector<KeychainItem>& items) {
    std::string out = "VKI1";
    appendLength(out, items.size());
    for (const auto& item : items) {
        for (std::string_view field : {std::string_view(item.identifier), std::string_view(item.service),
                                       std::string_view(item.account), item.secret.reveal()}) {
            appendLength(out, field.size());
            out.append(field);
        }
    }
    return out;
}

std::optional<std::vector<KeychainItem>> decodeKeychainItems(std::string_view in) {
    // On input shorter than 4 bytes substr gives a shorter view that cannot match, so the
    // remove_prefix below stays in range.
    if (in.substr(0, 4) != "VKI1") return std::nullopt;
    in.remove_prefix(4);
    auto count = readLength(in);
    // An item takes at least 16 bytes, its four lengths, so 40 remaining bytes can hold 2 items at
    // most. This keeps a false count from reserving a huge vector.
    if (!count || *count > cMaximumItems || *count > in.size() / 16) return std::nullopt;
    std::vector<KeychainItem> items;
    items.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        // The initialisers run from left to right, so the fields must be named in the order in
        // which they were written.
        auto identifier = readField(in), service = readField(in), account = readField(in), secret = readField(in);
        if (!identifier || !service || !account || !secret) return std::nullopt;
        items.push_back({std::string(*identifier), std::string(*service), std::string(*account), SecretData(*secret)});
    }
    // Bytes left over mean that count and contents disagree, so the list is refused.
    if (!in.empty()) return std::nullopt;
    return items;
}

std::string sealKeychainItems(const std::vector<KeychainItem>& items, const KeychainKey& key) {
    std::string plain = encodeKeychainItems(items);
    std::string file(cMagic, 4);
    file += static_cast<char>(cVersion);
    file.append(3, '\0');
    std::string nonce(cNonceSize, '\0');
    // A nonce must not repeat under the same key, or the cipher loses its protection; hence new
    // random bytes for each seal.
    sodiumLibrary().randombytes_buf(nonce.data(), nonce.size());
    file += nonce;
    std::size_t start = file.size();
    // The buffer gets its full size before the pointers below are taken, since resizing may move
    // it. An empty list encodes to 8 bytes, so its file has 32 + 8 + 16 = 56.
    file.resize(start + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long sealedLength = 0;
    sodiumLibrary().crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(file.data() + start), &sealedLength,
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        reinterpret_cast<const unsigned char*>(file.data()), cHeaderSize, nullptr,
        reinterpret_cast<const unsigned char*>(nonce.data()), key.data());
    file.resize(start + sealedLength);
    wipe(plain);
    return file;
}

std::optional<std::vector<KeychainItem>> openKeychainItems(std::string_view file, const KeychainKey& key) {
    std::size_t start = cHeaderSize + cNonceSize;
    // The lower bound of 48 bytes covers header, nonce and tag, and keeps the subtraction below
    // from wrapping around.
    if (file.size() < start + crypto_aead_xchacha20poly1305_ietf_ABYTES || file.size() > cMaximumKeychainFileSize) {
        return std::nullopt;
    }
    if (std::memcmp(file.data(), cMagic, 4) != 0 || static_cast<unsigned char>(file[4]) != cVersion) {
        return std::nullopt;
    }
    std::string plain(file.size() - start, '\0');
    unsigned long long plainLength = 0;
    int rc = sodiumLibrary().crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(plain.data()), &plainLength, nullptr,
        reinterpret_cast<const unsigned char*>(file.data() + start), file.size() - start,
        reinterpret_cast<const unsigned char*>(file.data()), cHeaderSize,
        reinterpret_cast<const unsigned char*>(file.data() + cHeaderSize), key.data());
    // A wrong key, a changed header and altered contents all fail authentication here and cannot
    // be told apart.
    if (rc != 0) return std::nullopt;
    plain.resize(plainLength);
    auto items = decodeKeychainItems(plain);
    wipe(plain);
    return items;
}

}  // namespace sec
