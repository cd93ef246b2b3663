// The storage library's options for both folder layouts, the credentials
// they carry, and the extension lists handed over after it exists.
#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"

#include <sys/stat.h>

namespace {

// Fake credentials: never real ones, and distinctive enough to be found
// wherever they might leak.
const char* const kFakeSecret = "fakeboxsecretQ7Z9fakeboxsecretQ7";
const char* const kFakeKey = "fakedropboxkey1";

class DockraOptionsTests : public shell::testing::ShellTest {
protected:
    // The file names two services only. The others stay without credentials, which is what the
    // empty-string expectations for Google Drive and OneDrive rely on.
    sec::ServiceSettings fakeCredentials() {
        const std::string path = ns::testing::homePath("credentials.json");
        ns::testing::writeFile(path, std::string(R"({"box": {"client_secret": ")") + kFakeSecret +
                                         R"("}, "dropbox": {"app_key": ")" + kFakeKey + R"("}})");
        chmod(path.c_str(), 0600);
        ns::ErrorPtr error;
        return sec::ServiceSettings::loadFile(path, &error).value();
    }
    // A value that is not an array gives an empty list. An item that is not text keeps its place
    // as "<no text>", so a comparison shows where it stood.
    static std::vector<ns::String> strings(const ns::Id& value) {
        std::vector<ns::String> result;
        if (const auto* array = value.array())
            for (const auto& item : *array) result.push_back(item.stringValue().value_or(u"<no text>"));
        return result;
    }
};

TEST_F(DockraOptionsTests, FreshLayoutListsDocumentsAndKeepsTheStoreInRepository) {
    // This flag selects the fresh layout and must be set before the options are built. The local
    // root is then the empty path and the database goes to "Repository"; without the flag the two
    // values change places.
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, cVLNUserDefaultsKeyLocalStorageFilesCopied);
    VLNAppDelegate app;
    app.setPServiceSettings(fakeCredentials());
    auto options = app.dockraOptions();
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyLocalStorageInitialDirectory), ns::Id(u""));
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyDatabaseFilesDirectory), ns::Id(u"Repository"));
    // Vectors are compared, so the order of the storages is fixed as well as their presence.
    EXPECT_EQ(strings(options.objectForKey(DXDockraOptionsKeySupportedStorages)),
              (std::vector<ns::String>{DXStorageTypeBox, DXStorageTypeDropbox, DXStorageTypeEvernote, DXStorageTypeGoogleDrive,
                                       DXStorageTypeOneDrive, DXStorageTypeOwnCloud, DXStorageTypeICloud,
                                       DXStorageTypeICloudDrive, DXStorageTypeLocal, DXStorageTypeWebDAV}));
    // With the empty path as the local root, "Repository" lies inside the folder being listed, so
    // it has to be hidden by name.
    EXPECT_EQ(strings(options.objectForKey(DXDockraOptionsKeyLocalStorageHiddenFoldersPaths)),
              (std::vector<ns::String>{u"Repository", u"Auto-Backups", u"MetaData-CoverImage"}));
    EXPECT_EQ(strings(options.objectForKey(DXDockraOptionsKeyICloudDriveUTIs)), (std::vector<ns::String>{u"public.data", u"public.content"}));
    EXPECT_TRUE(options.objectForKey(DXDockraOptionsKeyEnableFileCopyAndMove).boolValue());
    // The key must be absent, which is not the same as being present with the value false.
    EXPECT_TRUE(options.objectForKey(DXDockraOptionsKeyDisableEditableFileCopy).isNil());
    // Credentials pass through unchanged; one the settings lack is the empty string.
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyBoxClientSecret), ns::Id(ns::String(kFakeSecret)));
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyDropboxAppKey), ns::Id(ns::String(kFakeKey)));
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyGoogleDriveClientSecret), ns::Id(u""));
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyOneDriveClientId), ns::Id(u""));
}

// The host's own options (a compatible server for new sign-ins) are made
// from the run's settings and are not overwritten by the service defaults.
TEST_F(DockraOptionsTests, TheHostsOwnOptionsComeFromTheSettingsAndOutrankTheNoteServiceDefault) {
    VLNAppDelegate app;
    // Without settings or a hook, the host is the production server. This is the default that the
    // hook has to outrank below.
    EXPECT_EQ(app.dockraOptions().objectForKey(DXDockraOptionsKeyEvernoteSessionHost), ns::Id(DXEvernoteSessionHostProduction));
    app.setPServiceSettings(fakeCredentials());
    std::string seenKey;
    const ns::String host = u"http://127.0.0.1:9/";
    // The hook receives the dictionary itself, so what it sets stays in the result. It captures
    // seenKey and host by reference, and both outlive the call to dockraOptions.
    app.pHooks.storageLibraryOptions = [&](ns::Dictionary& options, const sec::ServiceSettings& settings) {
        // Noting the key shows that the hook was called and was given the settings set above, not
        // empty ones.
        if (auto key = settings.valueForService_key("dropbox", "app_key")) seenKey = std::string(key->reveal());
        options.setObject_forKey(ns::Id(host), DXDockraOptionsKeyEvernoteSessionHost);
    };
    auto options = app.dockraOptions();
    EXPECT_EQ(seenKey, kFakeKey);
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyEvernoteSessionHost), ns::Id(host));
}

// The flag is left unset here, which selects the old layout: "Repository" is the local root and
// the database path is empty.
TEST_F(DockraOptionsTests, OldLayoutKeepsRepositoryAsTheLocalRoot) {
    auto options = VLNAppDelegate().dockraOptions();
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyLocalStorageInitialDirectory), ns::Id(u"Repository"));
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyDatabaseFilesDirectory), ns::Id(u""));
}

TEST_F(DockraOptionsTests, StartHandsTheExtensionListsOverAndLogsNoCredential) {
    VLNAppDelegate app;
    // The settings must be in place before initializeDockra, because the options built from them
    // go to the library there.
    app.setPServiceSettings(fakeCredentials());
    app.initializeDockra();
    auto kit = DXDockra::sharedKit();
    auto editable = strings(ns::Id(kit->pEditableFilesExtensions()));
    // Stops the test here if the list is empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(editable.empty());
    EXPECT_EQ(editable.front(), ns::String(u"txt"));
    EXPECT_EQ(strings(ns::Id(kit->pImportableFilesExtensions())),
              (std::vector<ns::String>{u"epub", u"htm", u"html", u"rtf", u"rtfd", u"doc", u"docx"}));
    // The library did receive the secret, so its absence from the log below means that it was kept
    // out, not that it was missing.
    EXPECT_EQ(kit->pOptions().objectForKey(DXDockraOptionsKeyBoxClientSecret), ns::Id(ns::String(kFakeSecret)));
    bool warned = false;
    for (const auto& line : log().lines()) {
        EXPECT_EQ(line.find(kFakeSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(kFakeKey), std::string::npos) << line;
        // Finding this line also shows that the log was recording during the start, without which
        // the two checks above would pass on an empty log.
        warned = warned || line == "!!! THIS VERSION IS WORKING ON EVERNOTE PRODUCTION SERVER !!!";
    }
    EXPECT_TRUE(warned);
}

TEST_F(DockraOptionsTests, ExtensionFileLinesStayAsTheyAre) {
    // CR LF endings, a blank line and a non-ASCII entry: every newline
    // character splits, so a CR LF pair leaves an empty entry.
    auto lines = VLNAppDelegate::loadExtensionsListFromFilePath(ns::String(TEST_DATA_DIR + "/Tests/data/extensions_crlf_blank_nonascii.txt"));
    // The pair after "txt" splits twice and leaves one empty entry. Four splits between "md" and
    // the non-ASCII entry leave three, and the newline at the end leaves the last. Nothing is
    // trimmed or dropped.
    EXPECT_EQ(strings(ns::Id(lines)), (std::vector<ns::String>{u"txt", u"", u"md", u"", u"", u"", u"t\u00e9xt", u""}));
    EXPECT_TRUE(ns::Id(lines).array()->containsObject(ns::Id(u"md")));

    // A missing file is no failure for the caller: the list is empty and the log gets a line. Only
    // the start of that line is compared.
    EXPECT_TRUE(VLNAppDelegate::loadExtensionsListFromFilePath(ns::String(TEST_DATA_DIR + "/Tests/data/absent.txt")).empty());
    ASSERT_FALSE(log().lines().empty());
    EXPECT_EQ(log().lines().back().rfind("Error while loading extension list from file: ", 0), 0u);
}

}  // namespace
