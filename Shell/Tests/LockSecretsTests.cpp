// The PIN and its verifier stay in the keychain item: one run of the app
// sets a PIN on the set-up screen, unlocks with it, leaves and comes back,
// and changes it, with the log captured; then the log, every file of the
// home folder (the standard and app-group defaults among them) are searched
// for the PINs' digits and for the record's salt and digest, in hex and
// base64. The keychain file is sealed, so the bytes show up in clear nowhere.
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Security/FileKeychainStore.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string hex(std::string_view bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

// Base64 without padding (the padding depends on what follows in a longer text).
std::string base64(std::string_view bytes) {
    static const char* const table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        value = (value << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(table[(value >> bits) & 63]);
        }
    }
    if (bits > 0) out.push_back(table[(value << (6 - bits)) & 63]);
    return out.substr(0, out.size() - 1);  // the last character also depends on what follows
}

// Where `digits` stands with no digit on either side, or npos.
std::size_t findStandaloneDigits(const std::string& text, const std::string& digits) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1)) {
        const std::size_t end = at + digits.size();
        if ((at == 0 || !isDigit(text[at - 1])) && (end == text.size() || !isDigit(text[end]))) return at;
    }
    return std::string::npos;
}

class LockSecretsTests : public ui::testing::UITest {};

TEST_F(LockSecretsTests, PinSaltAndDigestAppearOnlyInTheKeychainItem) {
    const std::string home = sandboxHome();
    auto keychainStore = std::make_shared<sec::FileKeychainStore>(home + "/Library/Keychain/items.vkc", home + "/keychain.key");
    VLNPasscodeStore::setShared(std::make_shared<VLNPasscodeStore>(sec::Keychain(keychainStore), 1000, 1000));
    VLNAppDelegate::registerSettingsDefaults();
    auto root = std::make_shared<ui::ViewController>();
    showRoot(root);
    auto lock = VLNLockScreenController::getInstance();
    lock->setMainViewContoller(root);
    VLNLockActivation::shared().applicationDidFinishLaunching();
    auto tapPin = [&](const char* pin) {
        for (const char* c = pin; *c; ++c) ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityLabel(std::string(1, *c))));
        runUntil([] { return false; }, 1.0);
    };

    lock->activate_withSettingsController(true, nullptr);
    runUntil([] { return false; }, 1.0);
    tapPin("7391");
    tapPin("7391");
    ASSERT_TRUE(lock->isActivated());
    lock->userLocksApp();
    runUntil([] { return false; }, 1.0);
    tapPin("7391");
    ASSERT_FALSE(lock->isLocked());
    VLNLockActivation::shared().applicationWillResignActive();
    VLNLockActivation::shared().applicationWillEnterForeground();
    runUntil([] { return false; }, 1.0);
    lock->activate_withSettingsController(true, nullptr);  // change it
    runUntil([] { return false; }, 1.0);
    tapPin("8264");
    tapPin("8264");
    ns::UserDefaults::standardUserDefaults()->synchronize();

    auto item = sec::Keychain(keychainStore).findItemWithService_account(VLNPasscodeStore::cService, "VLN_Settings_AppPasscode");
    ASSERT_EQ(item.status, sec::KeychainLookupStatus::Found);
    std::string record(item.item->secret.reveal());
    ASSERT_EQ(record.size(), sec::PinVerifier::cRecordLength);
    std::string salt = record.substr(1, 16);
    std::string digest = record.substr(21, 32);
    std::vector<std::string> needles = {"7391", "8264"};
    for (const std::string& secret : {salt, digest}) {
        needles.push_back(secret);
        needles.push_back(hex(secret, false));
        needles.push_back(hex(secret, true));
        needles.push_back(base64(secret));
    }

    std::vector<std::pair<std::string, std::string>> haystacks;
    std::ostringstream logText;
    for (const auto& line : log().lines()) logText << line << "\n";
    haystacks.emplace_back("the log", logText.str());
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        haystacks.emplace_back(entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {}));
        ++files;
    }
    EXPECT_TRUE(std::filesystem::exists(ns::UserDefaults::standardUserDefaults()->filePath().UTF8String()));
    EXPECT_GE(files, 3u);  // the defaults, the sealed keychain, its key
    for (const auto& [where, text] : haystacks) {
        for (std::size_t i = 0; i < needles.size(); ++i) {
            // A four-digit PIN turns up inside any long number (a date, an identifier) by
            // chance; only a PIN standing as a number of its own gives it away.
            const std::size_t at = i < 2 ? findStandaloneDigits(text, needles[i]) : text.find(needles[i]);
            EXPECT_EQ(at, std::string::npos) << "needle " << i << " found in " << where << ": "
                                             << text.substr(at < 30 ? 0 : at - 30, 70);
        }
    }
}

}  // namespace
