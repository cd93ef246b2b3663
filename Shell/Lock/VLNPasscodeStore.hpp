// The app lock's PIN verifier in the keychain: one generic-password item
// (account "VLN_Settings_AppPasscode") holding the salted PBKDF2 record. A
// read tells three answers apart: no PIN, a PIN, and "could not read" (the
// keychain failed or the record is damaged). The lock treats the last as a
// PIN it cannot check: it stays up and refuses every entry.
//
// Example:
//   auto read = VLNPasscodeStore::shared()->read();
//   if (read.state == VLNPasscodeState::Set && read.verifier->matchesPin(pin)) …
#pragma once

#include "Platform/Security/Keychain.hpp"
#include "Platform/Security/PinVerifier.hpp"

#include <memory>
#include <optional>
#include <string_view>

inline const ns::String cVLN_Settings_AppPasscode = u"VLN_Settings_AppPasscode";

enum class VLNPasscodeState { NotSet, Set, Unreadable };

struct VLNPasscodeRead {
    VLNPasscodeState state = VLNPasscodeState::NotSet;
    std::optional<sec::PinVerifier> verifier;  // when set
};

class VLNPasscodeStore {
public:
    // `newPinIterations` and `minimumIterations` are lowered only by tests,
    // which make cheap records.
    explicit VLNPasscodeStore(sec::Keychain keychain,
                              std::uint32_t newPinIterations = sec::PinVerifier::cDefaultIterations,
                              std::uint32_t minimumIterations = sec::PinVerifier::cMinimumIterations);

    // The store the app lock uses: the app's keychain unless one was set.
    static std::shared_ptr<VLNPasscodeStore> shared();
    // Null restores the app's keychain.
    static void setShared(std::shared_ptr<VLNPasscodeStore> store);

    // Logs why a record could not be read (never its bytes).
    VLNPasscodeRead read() const;
    // A new record with a new salt replaces any older one. Nil on success.
    ns::ErrorPtr storePin(std::string_view pin);
    // Nil when the item is gone (or was never there).
    ns::ErrorPtr remove();

    sec::Keychain& keychain() { return keychain_; }

    static constexpr const char* cService = "org.velmora.pindle";
    static constexpr const char* cIdentifier = "org.velmora.pindle.applock";

private:
    sec::Keychain keychain_;
    std::uint32_t newPinIterations_;
    std::uint32_t minimumIterations_;
};
