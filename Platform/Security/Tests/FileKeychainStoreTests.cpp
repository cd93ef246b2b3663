/*
 * Exercises the default keychain on real files below a sandbox home. The fixture points
 * XDG_CONFIG_HOME into that home, so the sealed items and their key land in two separate files
 * that the tests can read, damage or change the mode of. Each test first adds an item, which
 * brings both files into being, and then checks what lookups and further additions make of the
 * state on disk.
 */
#include "Platform/Security/FileKeychainStore.hpp"
#include "Platform/Security/Keychain.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

using sec::KeychainLookupStatus;
namespace fs = std::filesystem;

// Redirects the configuration folder for the length of one test. The variable belongs to the whole
// process, so it must be put back for the tests that follow.
class FileKeychainStoreTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // The value is copied because the setenv below may invalidate the pointer from getenv. The
        // optional keeps "unset" apart from "set but empty", so TearDown can restore either.
        previousConfig_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("XDG_CONFIG_HOME", ns::testing::homePath("config").c_str(), 1);
    }
    void TearDown() override {
        if (previousConfig_) {
            setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        PlatformTest::TearDown();
    }

    std::string itemsFile() const { return ns::testing::homePath("Library/Keychain/items.vkc"); }
    // The "velmora" part comes from configurationFolder(), which appends it to XDG_CONFIG_HOME.
    std::string keyFile() const { return ns::testing::homePath("config/velmora/keychain.key"); }

    // Every file below the home whose bytes contain the text.
    std::vector<std::string> filesContaining(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(sandboxHome())) {
            // Compares raw bytes, so it finds text that was stored unsealed, in whatever file it
            // ended up.
            if (entry.is_regular_file() && ns::testing::readFile(entry.path()).find(text) != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    std::optional<std::string> previousConfig_;
};

TEST_F(FileKeychainStoreTests, ItemsSurviveARestartAndNoSecretIsInAnyFileOrLogLine) {
    ASSERT_EQ(sec::Keychain::defaultKeychain().addItem(
                  {"org.velmora.dockra.webdav", "https://dav.example", "ann", sec::SecretData("fixture-password-7")}),
              nullptr);
    // The lookup goes through a second defaultKeychain() call, not through the object that added
    // the item.
    auto again = sec::Keychain::defaultKeychain().findItemWithIdentifier("org.velmora.dockra.webdav");
    ASSERT_EQ(again.status, KeychainLookupStatus::Found);
    EXPECT_EQ(again.item->secret.reveal(), "fixture-password-7");

    EXPECT_TRUE(fs::exists(itemsFile()));
    struct stat key{};
    ASSERT_EQ(stat(keyFile().c_str(), &key), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_TRUE(filesContaining("fixture-password-7").empty());
    EXPECT_TRUE(filesContaining("dav.example").empty());  // the whole item is sealed, not only the secret
    for (const auto& line : log().lines()) EXPECT_EQ(line.find("fixture-password"), std::string::npos) << line;
}

TEST_F(FileKeychainStoreTests, DamagedFileOrWrongKeyReadsAsCouldNotReadAndStaysUntouched) {
    auto keychain = sec::Keychain::defaultKeychain();
    ASSERT_EQ(keychain.addItem({"pin", "app", "lock", sec::SecretData("1234")}), nullptr);
    // Both good files are captured after the successful add, since every round below starts from
    // them.
    std::string sealed = ns::testing::readFile(itemsFile());

    struct Damage {
        const char* name;
        std::function<void()> apply;
    };
    std::string goodKey = ns::testing::readFile(keyFile());
    // Each entry breaks one thing only. The wrong key has mode 0600, so its content and not its
    // permissions must cause the failure, and the flipped byte is changed in a copy so that the
    // good bytes stay intact.
    const Damage damages[] = {
        {"FlippedByte", [&] { std::string b = sealed; b[b.size() / 2] ^= 1; ns::testing::writeFile(itemsFile(), b); }},
        {"Truncated", [&] { ns::testing::writeFile(itemsFile(), sealed.substr(0, 20)); }},
        {"WrongKey", [&] { ns::testing::writeFile(keyFile(), std::string(32, 'k')); chmod(keyFile().c_str(), 0600); }},
        {"KeyMissing", [&] { fs::remove(keyFile()); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Undoes the previous round's damage, so that failures cannot add up.
        ns::testing::writeFile(itemsFile(), sealed);
        ns::testing::writeFile(keyFile(), goodKey);
        // The round that removed the key makes writeFile create it anew; the mode is set
        // explicitly because a key readable by others is refused for that reason alone.
        chmod(keyFile().c_str(), 0600);
        damage.apply();
        // Taken after the damage: the damaged file itself must stay as it is, byte for byte.
        std::string before = ns::testing::readFile(itemsFile());
        EXPECT_EQ(keychain.findItemWithIdentifier("pin").status, KeychainLookupStatus::CouldNotRead);
        // A file that cannot be opened cannot prove that an item is absent, so even an unknown
        // identifier must not read as NotFound.
        EXPECT_EQ(keychain.findItemWithIdentifier("absent").status, KeychainLookupStatus::CouldNotRead);
        // Adding must fail instead of starting a new file, which would destroy items that the
        // right key could still open.
        EXPECT_NE(keychain.addItem({"new", "s", "a", sec::SecretData("x")}), nullptr);
        EXPECT_EQ(ns::testing::readFile(itemsFile()), before);
    }
}

TEST_F(FileKeychainStoreTests, RefusesAKeyOthersMayRead) {
    auto keychain = sec::Keychain::defaultKeychain();
    ASSERT_EQ(keychain.addItem({"pin", "app", "lock", sec::SecretData("1234")}), nullptr);
    // The item was stored under a good key, so the mode is the only thing that changes before the
    // lookup.
    chmod(keyFile().c_str(), 0644);
    auto lookup = keychain.findItemWithIdentifier("pin");
    EXPECT_EQ(lookup.status, KeychainLookupStatus::CouldNotRead);
    EXPECT_NE(lookup.error->localizedDescription().UTF8String().find("mode 0644"), std::string::npos);
}

}  // namespace
