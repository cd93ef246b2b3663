// The verifier record's keychain item.
#include "Shell/Lock/VLNPasscodeStore.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

// The shared store, made on first use over the app's keychain.
struct SharedStore {
    // Null until the first shared() call, and again after setShared(nullptr); both cases make
    // shared() build the default store.
    std::shared_ptr<VLNPasscodeStore> store;
};

// Lookups go by service and account, while deletions go by identifier, so an item must be stored
// with all three for read() and remove() to meet on it.
std::string account() { return cVLN_Settings_AppPasscode.UTF8String(); }
std::string attemptsAccount() { return cVLN_Settings_AppPasscodeAttempts.UTF8String(); }

// The attempts record: "failed N" and, during a lock-out, "blocked SECONDS"
// (whole seconds since 1970), one a line.
std::string attemptsRecord(const VLNLockAttempts& attempts) {
    // Three failures and a start of 1700000000.9 give "failed 3" and "blocked 1700000000", each
    // ended by a newline that the parser insists on.
    std::string text = "failed " + std::to_string(attempts.failed) + "\n";
    // The fraction is cut off because readNumber takes digits only; a stored start can therefore
    // lie up to a second before the real one.
    if (attempts.blockedSince) text += "blocked " + std::to_string(static_cast<long long>(std::floor(*attempts.blockedSince))) + "\n";
    return text;
}

// from_chars stops at the first character that is no digit, so the end check refuses "12x"; empty
// text and a number too big for long long come back as errors, and a negative number fails the
// last test.
bool readNumber(std::string_view text, long long& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Strict on purpose of the count: one unknown or malformed line spoils the whole record, and
// readAttempts answers that with a lock-out. If a line is repeated, the later one wins.
std::optional<VLNLockAttempts> parseAttemptsRecord(std::string_view record) {
    VLNLockAttempts attempts;
    bool sawFailed = false;
    while (!record.empty()) {
        std::size_t end = record.find('\n');
        // A last line without its newline may have been cut short: "failed 12" could have become
        // "failed 1" and would hand back attempts.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = record.substr(0, end);
        record.remove_prefix(end + 1);
        long long value = 0;
        // rfind with position 0 tests the prefix only, and 7 is the length of "failed ". The upper
        // bound keeps the cast to int in range.
        if (line.rfind("failed ", 0) == 0 && readNumber(line.substr(7), value) && value <= 1000000) {
            attempts.failed = static_cast<int>(value);
            sawFailed = true;
        } else if (line.rfind("blocked ", 0) == 0 && readNumber(line.substr(8), value)) {
            attempts.blockedSince = static_cast<double>(value);
        } else {
            return std::nullopt;
        }
    }
    // An empty record, or one with only a "blocked" line, counts as damaged and not as zero
    // failures.
    if (!sawFailed) return std::nullopt;
    return attempts;
}

// The count stays 0 here; the start alone marks the lock-out.
VLNLockAttempts lockOutFromNow() {
    VLNLockAttempts attempts;
    attempts.blockedSince = ns::Date::now().timeIntervalSince1970();
    return attempts;
}

}  // namespace

VLNPasscodeStore::VLNPasscodeStore(sec::Keychain keychain, std::uint32_t newPinIterations,
                                   std::uint32_t minimumIterations, std::string guessLockPath)
    : keychain_(std::move(keychain)),
      newPinIterations_(newPinIterations),
      minimumIterations_(minimumIterations),
      guessLockPath_(std::move(guessLockPath)) {}

std::shared_ptr<VLNPasscodeStore> VLNPasscodeStore::shared() {
    auto holder = ns::SharedInstance<SharedStore>::get();
    if (!holder->store) {
        // Beside the keychain's items, which every run of the home shares.
        std::string guessLock = ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"Keychain/applock.lock").UTF8String();
        holder->store = std::make_shared<VLNPasscodeStore>(sec::Keychain::defaultKeychain(), sec::PinVerifier::cDefaultIterations,
                                                           sec::PinVerifier::cMinimumIterations, guessLock);
    }
    return holder->store;
}

// Later shared() calls return this store; a caller that kept the earlier pointer goes on using the
// old one.
void VLNPasscodeStore::setShared(std::shared_ptr<VLNPasscodeStore> store) {
    ns::SharedInstance<SharedStore>::get()->store = std::move(store);
}

VLNPasscodeRead VLNPasscodeStore::read() const {
    sec::KeychainLookup lookup = keychain_.findItemWithService_account(cService, account());
    switch (lookup.status) {
    // The default members make this NotSet, the one answer that means no PIN; every failure below
    // must stay distinct from it.
    case sec::KeychainLookupStatus::NotFound: return {};
    case sec::KeychainLookupStatus::CouldNotRead:
        ns::Log(u"App lock: the keychain could not be read (%@); the lock stays up",
                lookup.error ? lookup.error->localizedDescription() : ns::String(u"unknown error"));
        return {VLNPasscodeState::Unreadable, std::nullopt};
    case sec::KeychainLookupStatus::Found: break;
    }
    std::string problem;
    auto verifier = sec::PinVerifier::readRecord(lookup.item->secret.reveal(), &problem, minimumIterations_);
    if (!verifier) {
        ns::Log(u"App lock: the PIN record is damaged (%s); the lock stays up", problem);
        return {VLNPasscodeState::Unreadable, std::nullopt};
    }
    return {VLNPasscodeState::Set, std::move(verifier)};
}

// A failed salt draw returns before the keychain is touched, so the PIN set before still holds.
// The attempts item is left alone too: clearing it takes a separate clearAttempts call.
ns::ErrorPtr VLNPasscodeStore::storePin(std::string_view pin) {
    auto verifier = sec::PinVerifier::makeForPin(pin, newPinIterations_);
    if (!verifier) return sec::keychainError(sec::errSecIO, "no random salt could be drawn for the PIN");
    sec::KeychainItem item{cIdentifier, cService, account(), verifier->recordData()};
    // Any older item under the account goes, whatever its identifier.
    return keychain_.storeItem(item);
}

ns::ErrorPtr VLNPasscodeStore::remove() {
    ns::ErrorPtr error = keychain_.deleteItemWithIdentifier(cIdentifier);
    // An item that is already gone is the wanted result, so removing twice succeeds.
    if (error && error->code() == sec::errSecItemNotFound) return nullptr;
    return error;
}

// The void pointer still remembers how to destroy what it holds, so dropping the last copy
// destroys the FileLock. Without a lock path the caller gets a dummy bool, which keeps null as the
// sign of failure alone.
std::shared_ptr<void> VLNPasscodeStore::holdGuesses() const {
    // Only this process judges: its main thread takes the guesses in turn already.
    if (guessLockPath_.empty()) return std::make_shared<bool>(true);
    std::filesystem::path folder = std::filesystem::path(guessLockPath_).parent_path();
    std::error_code error;
    // create_directories answers true only when it made a folder, so the permissions of an
    // existing one are left as they are. An error here is not reported on its own; it shows up
    // when the lock cannot be taken.
    if (std::filesystem::create_directories(folder, error))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    auto lock = std::make_shared<ns::FileLock>(ns::String(guessLockPath_), ns::FileLock::Busy::Wait);
    if (!lock->held()) return nullptr;
    return lock;
}

VLNLockAttempts VLNPasscodeStore::readAttempts() {
    sec::KeychainLookup lookup = keychain_.findItemWithService_account(cService, attemptsAccount());
    switch (lookup.status) {
    case sec::KeychainLookupStatus::NotFound: return {};
    case sec::KeychainLookupStatus::CouldNotRead:
        ns::Log(u"App lock: the count of wrong PINs could not be read; locked out from now");
        // Nothing is written in this case, so the record in the keychain counts again as soon as
        // it can be read.
        return lockOutFromNow();
    case sec::KeychainLookupStatus::Found: break;
    }
    auto attempts = parseAttemptsRecord(lookup.item->secret.reveal());
    if (!attempts) {
        ns::Log(u"App lock: the count of wrong PINs is damaged; locked out from now");
        VLNLockAttempts fresh = lockOutFromNow();
        // Storing the start lets the next read find the same lock-out; otherwise each read of the
        // damaged record would begin a new one.
        storeAttempts(fresh);
        return fresh;
    }
    return *attempts;
}

// The record is written whole: passing attempts without blockedSince drops the stored lock-out, so
// a caller that changes only the count must carry the start along.
ns::ErrorPtr VLNPasscodeStore::storeAttempts(const VLNLockAttempts& attempts) {
    sec::KeychainItem item{cAttemptsIdentifier, cService, attemptsAccount(), sec::SecretData(attemptsRecord(attempts))};
    return keychain_.storeItem(item);
}

ns::ErrorPtr VLNPasscodeStore::clearAttempts() {
    ns::ErrorPtr error = keychain_.deleteItemWithIdentifier(cAttemptsIdentifier);
    if (error && error->code() == sec::errSecItemNotFound) return nullptr;
    return error;
}
