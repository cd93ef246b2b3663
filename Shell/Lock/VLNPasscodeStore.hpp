// The app lock's PIN verifier in the keychain: one generic-password item
// (account "VLN_Settings_AppPasscode") holding the salted PBKDF2 record. A
// read tells three answers apart: no PIN, a PIN, and "could not read" (the
// keychain failed or the record is damaged). The lock treats the last as a
// PIN it cannot check: it stays up and refuses every entry.
//
// Beside it, a second item (account "VLN_Settings_AppPasscodeAttempts") keeps
// the wrong PINs counted so far and the start of a running lock-out, so that
// neither a new run nor a cleared defaults file hands out fresh attempts.
// Runs that judge PINs at the same time take turns: each holds the guess
// lock (flock on Library/Keychain/applock.lock) from reading the count to
// storing the new one, so no guess slips past a count another run is about
// to raise.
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
inline const ns::String cVLN_Settings_AppPasscodeAttempts = u"VLN_Settings_AppPasscodeAttempts";

enum class VLNPasscodeState { NotSet, Set, Unreadable };

struct VLNPasscodeRead {
    VLNPasscodeState state = VLNPasscodeState::NotSet;
    std::optional<sec::PinVerifier> verifier;  // when set
};

// Wrong PINs since the last unlock, and when the lock-out began (seconds
// since 1970; nil when none runs).
struct VLNLockAttempts {
    int failed = 0;
    std::optional<double> blockedSince;
};

class VLNPasscodeStore {
public:
    // `newPinIterations` and `minimumIterations` are lowered only by tests,
    // which make cheap records. `guessLockPath`: the file the guess lock is
    // taken on; empty for a keychain that only this process sees.
    explicit VLNPasscodeStore(sec::Keychain keychain,
                              std::uint32_t newPinIterations = sec::PinVerifier::cDefaultIterations,
                              std::uint32_t minimumIterations = sec::PinVerifier::cMinimumIterations,
                              std::string guessLockPath = {});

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

    // The count kept so far. No item: nothing counted. A damaged item is
    // replaced by a lock-out that begins now, and an unreadable keychain
    // answers one: spoiling the record must not win fresh attempts.
    VLNLockAttempts readAttempts();
    // Nil on success.
    ns::ErrorPtr storeAttempts(const VLNLockAttempts& attempts);
    // Forgets the count and the lock-out (an unlock, the lock-out's end, a new
    // or removed PIN). Nil when the item is gone.
    ns::ErrorPtr clearAttempts();

    // Waits for the guess lock and holds it until the answer goes; nil when
    // it cannot be taken (the folder cannot be made or the file opened).
    std::shared_ptr<void> holdGuesses() const;

    sec::Keychain& keychain() { return keychain_; }

    static constexpr const char* cService = "org.velmora.pindle";
    static constexpr const char* cIdentifier = "org.velmora.pindle.applock";
    static constexpr const char* cAttemptsIdentifier = "org.velmora.pindle.applock.attempts";

private:
    sec::Keychain keychain_;
    std::uint32_t newPinIterations_;
    std::uint32_t minimumIterations_;
    std::string guessLockPath_;
};
