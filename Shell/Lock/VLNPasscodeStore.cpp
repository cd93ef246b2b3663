// The verifier record's keychain item.
#include "Shell/Lock/VLNPasscodeStore.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace {

// The shared store, made on first use over the app's keychain.
struct SharedStore {
    std::shared_ptr<VLNPasscodeStore> store;
};

std::string account() { return cVLN_Settings_AppPasscode.UTF8String(); }

}  // namespace

VLNPasscodeStore::VLNPasscodeStore(sec::Keychain keychain, std::uint32_t newPinIterations,
                                   std::uint32_t minimumIterations)
    : keychain_(std::move(keychain)), newPinIterations_(newPinIterations), minimumIterations_(minimumIterations) {}

std::shared_ptr<VLNPasscodeStore> VLNPasscodeStore::shared() {
    auto holder = ns::SharedInstance<SharedStore>::get();
    if (!holder->store) holder->store = std::make_shared<VLNPasscodeStore>(sec::Keychain::defaultKeychain());
    return holder->store;
}

void VLNPasscodeStore::setShared(std::shared_ptr<VLNPasscodeStore> store) {
    ns::SharedInstance<SharedStore>::get()->store = std::move(store);
}

VLNPasscodeRead VLNPasscodeStore::read() const {
    sec::KeychainLookup lookup = keychain_.findItemWithService_account(cService, account());
    switch (lookup.status) {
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

ns::ErrorPtr VLNPasscodeStore::storePin(std::string_view pin) {
    auto verifier = sec::PinVerifier::makeForPin(pin, newPinIterations_);
    if (!verifier) return sec::keychainError(sec::errSecIO, "no random salt could be drawn for the PIN");
    sec::KeychainItem item{cIdentifier, cService, account(), verifier->recordData()};
    // Any older item under the account goes, whatever its identifier.
    return keychain_.storeItem(item);
}

ns::ErrorPtr VLNPasscodeStore::remove() {
    ns::ErrorPtr error = keychain_.deleteItemWithIdentifier(cIdentifier);
    if (error && error->code() == sec::errSecItemNotFound) return nullptr;
    return error;
}
