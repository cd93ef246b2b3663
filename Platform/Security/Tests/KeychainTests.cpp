/*
 * Holds the in-memory and the file-backed store to one contract, always through the Keychain class
 * on top of them. A table of factories feeds the parameterised test, which walks one store through
 * adding, finding, updating and deleting, each step relying on what the earlier ones left. A
 * separate test makes the memory store fail on demand to keep "could not read" apart from "not
 * found".
 */
#include "Platform/Security/FileKeychainStore.hpp"
#include "Platform/Security/Keychain.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

namespace {

using sec::KeychainItem;
using sec::KeychainLookupStatus;

// The same contract for every store: the in-memory one of the unit tests and the sealed file.
struct StoreFactory {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A function instead of a ready store: the table is built before any test runs, while the
    // sandbox paths are needed only once a test calls it. Each call gives a fresh store.
    std::shared_ptr<sec::KeychainStore> (*make)();
};

const StoreFactory kStores[] = {
    {"Memory", [] { return std::shared_ptr<sec::KeychainStore>(std::make_shared<sec::MemoryKeychainStore>()); }},
    {"File",
     [] {
         return std::shared_ptr<sec::KeychainStore>(std::make_shared<sec::FileKeychainStore>(
             ns::testing::homePath("Library/Keychain/items.vkc"), ns::testing::homePath("config/keychain.key")));
     }},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from PlatformTest.
class KeychainContractTests : public ns::testing::PlatformTest, public ::testing::WithParamInterface<StoreFactory> {};

TEST_P(KeychainContractTests, AddsFindsUpdatesAndDeletes) {
    sec::Keychain keychain(GetParam().make());
    KeychainItem webdav{"org.velmora.dockra.webdav", "https://dav.example/dav", "ann", sec::SecretData("pw-1")};
    EXPECT_EQ(keychain.findItemWithIdentifier(webdav.identifier).status, KeychainLookupStatus::NotFound);
    ASSERT_EQ(keychain.addItem(webdav), nullptr);
    ASSERT_EQ(keychain.addItem({"org.velmora.dockra.owncloud", "https://cloud.example", "ann", sec::SecretData("pw-2")}),
              nullptr);
    // The identifier is already taken, so the add is refused; the lookup that follows shows the
    // first item unchanged.
    EXPECT_EQ(keychain.addItem(webdav)->code(), sec::errSecDuplicateItem);

    auto found = keychain.findItemWithIdentifier(webdav.identifier);
    ASSERT_EQ(found.status, KeychainLookupStatus::Found);
    EXPECT_EQ(*found.item, webdav);
    // Both items have the account "ann", so the service alone must tell them apart.
    auto byService = keychain.findItemWithService_account("https://cloud.example", "ann");
    ASSERT_EQ(byService.status, KeychainLookupStatus::Found);
    EXPECT_EQ(byService.item->secret.reveal(), "pw-2");

    webdav.secret = sec::SecretData("pw-3");
    ASSERT_EQ(keychain.updateItem(webdav), nullptr);
    EXPECT_EQ(keychain.findItemWithIdentifier(webdav.identifier).item->secret.reveal(), "pw-3");
    // An update never inserts: an unknown identifier is an error.
    EXPECT_EQ(keychain.updateItem({"none", "", "", {}})->code(), sec::errSecItemNotFound);

    ASSERT_EQ(keychain.deleteItemWithIdentifier(webdav.identifier), nullptr);
    EXPECT_EQ(keychain.findItemWithIdentifier(webdav.identifier).status, KeychainLookupStatus::NotFound);
    EXPECT_EQ(keychain.deleteItemWithIdentifier(webdav.identifier)->code(), sec::errSecItemNotFound);
    // Two items were added and one deleted; the refused add, update and second delete must not
    // have changed the count.
    EXPECT_EQ(keychain.allItems().items.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, KeychainContractTests, ::testing::ValuesIn(kStores),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Keychain, UnreadableIsNeverNotFound) {
    auto store = std::make_shared<sec::MemoryKeychainStore>();
    sec::Keychain keychain(store);
    ASSERT_EQ(keychain.addItem({"pin", "app", "lock", sec::SecretData("1234")}), nullptr);
    // The test keeps its own pointer to the store the keychain uses, so it can switch the failure
    // on and off underneath it.
    store->setFailure(ns::Error::errorWithDomain_code_message(ns::NSOSStatusErrorDomain, sec::errSecIO, u"disk"));
    auto lookup = keychain.findItemWithIdentifier("pin");
    EXPECT_EQ(lookup.status, KeychainLookupStatus::CouldNotRead);
    EXPECT_EQ(lookup.error->code(), sec::errSecIO);
    // This item was never added, yet while the store fails the answer must not be NotFound; a
    // caller could otherwise take an unreadable PIN for one that was never set.
    EXPECT_EQ(keychain.findItemWithIdentifier("other").status, KeychainLookupStatus::CouldNotRead);
    EXPECT_NE(keychain.deleteItemWithIdentifier("pin"), nullptr);
    store->setFailure(nullptr);
    // Also shows that the failed delete removed nothing.
    EXPECT_EQ(keychain.findItemWithIdentifier("pin").status, KeychainLookupStatus::Found);
}

}  // namespace
