/*
 * Checks how the started library answers from its options, its bundled tables and its registered
 * handlers. The fixture points the main bundle at test data, registers a fake ownCloud storage and
 * sets up the option constants; each test then calls start, which initializes the library with its
 * options and returns the shared kit. A test may start more than once, and the kit it gets then
 * follows the newer options. Registration comes before the start, so the storages the options name
 * can be made from it.
 */
#include "Platform/Testing/TestData.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

using ns::Id;
using ns::String;

namespace {

// A server storage as the providers will register it.
class FakeServerStorage final : public DXStorage {
public:
    // The completion is dropped, so nothing that waits for this storage to open would go on; these
    // tests need only the object and its two paths.
    void openWithCompletion(OpenCompletion) override {}
    void close() override {}
    bool isOpen() const override { return true; }
    DXStorageRequestPtr createStorageRequest() override { return nullptr; }
    std::optional<String> pRootFolderPath() const override { return String("/remote.php/webdav"); }
    std::optional<String> pBasePath() const override { return String("https://cloud.example.org"); }
};

class DXDockraTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ns::Bundle::setMainBundlePath(String(TEST_DATA_DIR + "/MainBundle"));
        ns::Bundle::setPreferredLanguages({"en"});
        DXDockra::registerStorageFactory(DXStorageTypeOwnCloud, [](const ns::Dictionary&) { return std::make_shared<FakeServerStorage>(); });
        DXDockra::initializeOptionsConstants();
    }
    static DXDockraPtr start(const ns::Dictionary& options) {
        DXDockra::initializeWithOptions(options);
        return DXDockra::sharedKit();
    }
};

TEST_F(DXDockraTest, SupportedStoragesComeFromTheOptions) {
    struct Case {
        const char* name;
        Id supported;
        std::vector<DXStorageType> types;
        std::vector<DXStorageType> withStorage;
    };
    // A value that is missing or not an array falls back to the local storage alone, instead of
    // failing the start.
    const Case cases[] = {
        {"no option", Id(), {DXStorageTypeLocal}, {DXStorageTypeLocal}},
        {"not an array", Id("DXStorageTypeDropbox"), {DXStorageTypeLocal}, {DXStorageTypeLocal}},
        // Box is offered but its provider is not built in: no storage object for it.
        {"listed", Id(ns::Array{Id(DXStorageTypeLocal), Id(DXStorageTypeBox), Id(DXStorageTypeOwnCloud)}),
         {DXStorageTypeLocal, DXStorageTypeBox, DXStorageTypeOwnCloud}, {DXStorageTypeLocal, DXStorageTypeOwnCloud}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::Dictionary options;
        options.setObject_forKey(c.supported, DXDockraOptionsKeySupportedStorages);
        auto kit = start(options);
        EXPECT_EQ(kit->pSupportedStorageTypes(), c.types);
        std::vector<DXStorageType> made;
        for (const auto& entry : kit->pStorages()) made.push_back(entry.first);
        std::vector<DXStorageType> expected = c.withStorage;
        // The made list keeps the order in which pStorages is walked, so the check also relies on
        // that being the order of the type strings.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(made, expected);
        EXPECT_FALSE(kit->pDisableLocalFoldersCreating());
    }
    auto kit = start({{DXDockraOptionsKeyEnableFileCopyAndMove, Id(true)}});
    EXPECT_TRUE(kit->pEnableFileCopyAndMove());
    // A known type that is not supported gives null, while a type string the library does not know
    // throws.
    EXPECT_FALSE(kit->storageForType(DXStorageTypeDropbox));
    EXPECT_THROW(DXDockra::storageForType_withOptions("DXStorageTypeFloppy", {}), ns::Exception);
}

TEST_F(DXDockraTest, TheShippedTableNamesEveryStorageType) {
    // This replaces the bundle path from SetUp and comes before the start, so that the kit reads
    // the shipped tables and not the test data.
    ns::Bundle::setMainBundlePath(String(TEST_DATA_DIR + "/../../Resources"));
    auto kit = start({});
    // The types are written out by hand, so a new one is covered only when it is added here.
    for (const DXStorageType& type : {DXStorageTypeLocal, DXStorageTypeDropbox, DXStorageTypeBox, DXStorageTypeICloud, DXStorageTypeEvernote,
                                      DXStorageTypeICloudDrive, DXStorageTypeGoogleDrive, DXStorageTypeOneDrive, DXStorageTypeOwnCloud,
                                      DXStorageTypeWebDAV}) {
        SCOPED_TRACE(type.UTF8String());
        for (const auto& name : {kit->nameForStorageType(type), kit->shortNameForStorageType(type)}) {
            ASSERT_TRUE(name);
            EXPECT_FALSE(name->isEmpty());
            EXPECT_FALSE(name->hasPrefix(u"DX_")) << name->UTF8String();
        }
    }
    EXPECT_EQ(kit->nameForStorageType(DXStorageTypeGoogleDrive), String("Google Drive"));
}

TEST_F(DXDockraTest, RootFoldersNamesAndIcons) {
    auto kit = start({{DXDockraOptionsKeySupportedStorages, Id(ns::Array{Id(DXStorageTypeLocal), Id(DXStorageTypeOwnCloud)})}});
    // Box is not among the supported storages here, and its root still comes back with the fixed
    // path 0: this needs no storage object.
    auto box = kit->rootFolderForStorageType(DXStorageTypeBox);
    EXPECT_EQ(box->pPath(), String("0"));
    EXPECT_EQ(box->pHumanRedablePath(), String("/"));
    EXPECT_EQ(box->pName(), String("Box"));
    EXPECT_EQ(box->pStorageType(), DXStorageTypeBox);
    EXPECT_FALSE(box->pParent());
    EXPECT_EQ(kit->rootFolderPathForStorageType(DXStorageTypeGoogleDrive), String("root"));
    EXPECT_EQ(kit->rootFolderPathForStorageType(DXStorageTypeLocal), String(""));
    // For ownCloud the path comes from the storage object, here the fake one above. WebDAV has
    // neither a fixed path nor an object in this test, so it throws below.
    EXPECT_EQ(kit->rootFolderPathForStorageType(DXStorageTypeOwnCloud), String("/remote.php/webdav"));
    EXPECT_EQ(kit->basePathForStorageType(DXStorageTypeOwnCloud), String("https://cloud.example.org"));
    EXPECT_EQ(kit->basePathForStorageType(DXStorageTypeDropbox), String(""));
    EXPECT_THROW(kit->rootFolderPathForStorageType(DXStorageTypeWebDAV), ns::Exception);  // no storage object

    EXPECT_EQ(kit->nameForStorageType(DXStorageTypeLocal), String("On My Device"));
    EXPECT_EQ(kit->shortNameForStorageType(DXStorageTypeLocal), String("Device"));
    EXPECT_EQ(kit->nameForStorageType(DXStorageTypeWebDAV), String("WebDAV"));
    EXPECT_FALSE(kit->nameForStorageType("DXStorageTypeFloppy"));
    EXPECT_EQ(kit->iconImageNameForStorageType(DXStorageTypeGoogleDrive), String("FM_GoogleDrive"));
    EXPECT_FALSE(kit->iconImageNameForStorageType(String("")));

    // Icons follow the file icon styles; the highlighted ones stay plain.
    kit->pApperance()->pFileIconStyle = 2;
    EXPECT_EQ(kit->fileIconImageName(), String("FM_document_white"));
    // The folder icon takes its style from pFileIconStyle too: 2 adds _white to both names.
    EXPECT_EQ(kit->folderIconImageName(), String("FM_folder_white"));
    EXPECT_EQ(kit->fileHighlitedIconImageName(), String("FM_document"));
    kit->pApperance()->pFolderIconStyle = 3;  // not consulted
    EXPECT_EQ(kit->folderHighlitedIconImageName(), String("FM_folder"));
    kit->pApperance()->pFileIconStyle = 3;
    kit->pApperance()->pFileIconHighlitedStyle = 3;
    EXPECT_FALSE(kit->fileIconImageName());
    // Style 3 gives no image name. The highlighted folder icon is lost through the file's
    // highlighted style, as setting the folder style to 3 above changed nothing.
    EXPECT_FALSE(kit->folderHighlitedIconImageName());

    auto notes = start({{DXDockraOptionsKeyLocalStorageInitialDirectory, Id("Notes")}});
    EXPECT_EQ(notes->rootFolderForStorageType(DXStorageTypeLocal)->pPath(), String("Notes"));
}

TEST_F(DXDockraTest, HiddenItemsAreLocalOnly) {
    auto kit = start({{DXDockraOptionsKeyLocalStorageHiddenFilesPaths, Id(ns::Array{Id("Repository/Dockra.sqlite")})},
                      {DXDockraOptionsKeyLocalStorageHiddenFoldersPaths, Id(ns::Array{Id("Repository")})}});
    auto item = [](const DXStorageType& type, const char* path, bool folder) -> ns::ObjectPtr {
        // Each branch is converted to the base pointer first, because the two branches of a
        // conditional need a common type and shared pointers to DXFolder and DXFile have none.
        std::shared_ptr<DXItem> made = folder ? std::shared_ptr<DXItem>(std::make_shared<DXFolder>())
                                              : std::shared_ptr<DXItem>(std::make_shared<DXFile>());
        made->setPStorageType(type);
        made->setPPath(String(path));
        return made;
    };
    EXPECT_TRUE(kit->isItemHidden(item(DXStorageTypeLocal, "Repository/Dockra.sqlite", false)));
    EXPECT_FALSE(kit->isItemHidden(item(DXStorageTypeDropbox, "Repository/Dockra.sqlite", false)));
    EXPECT_TRUE(kit->isItemHidden(item(DXStorageTypeLocal, "Repository", true)));
    EXPECT_FALSE(kit->isItemHidden(item(DXStorageTypeLocal, "Repository", false)));  // a file of that name is not a hidden folder
    // An object that is no storage item counts as visible instead of failing.
    EXPECT_FALSE(kit->isItemHidden(std::make_shared<ns::Object>()));
}

TEST_F(DXDockraTest, LoginRedirectsAreRoutedByScheme) {
    auto kit = start({});
    ns::testing::NotificationRecorder posted({DXDropboxSessionAuthorizationNotification});
    DXDockra::setLoginURLHandler(DXDropboxURLSchemePrefix, [](const ns::URLPtr&) { return Id("authorized"); });
    DXDockra::setLoginURLHandler(DXEvernoteURLSchemePrefix, [](const ns::URLPtr& url) { return Id(url->host() == String("ok")); });

    EXPECT_TRUE(kit->handleOpenUrl(ns::URL::URLWithString("db-abc://1/connect")));
    ASSERT_EQ(posted.notifications().size(), 1u);
    EXPECT_EQ(posted.notifications()[0].object(), Id("authorized"));
    // No handler is set for this scheme in the test, and the redirect is still accepted.
    EXPECT_TRUE(kit->handleOpenUrl(ns::URL::URLWithString("boxsdk-xyz://callback?code=1")));
    EXPECT_TRUE(kit->handleOpenUrl(ns::URL::URLWithString("en-key://ok/")));
    // For Evernote the handler's own answer decides: host ok gives true, host no gives false.
    EXPECT_FALSE(kit->handleOpenUrl(ns::URL::URLWithString("en-key://no/")));
    EXPECT_FALSE(kit->handleOpenUrl(ns::URL::URLWithString("https://example.org/")));
    // The count is still 1, so none of the four later URLs posted a Dropbox notification.
    EXPECT_EQ(posted.notifications().size(), 1u);
}

TEST_F(DXDockraTest, StartOrderIsChecked) {
    // No kit may be left from an earlier test, or this would return it instead of throwing.
    EXPECT_THROW(DXDockra::sharedKit(), ns::Exception);
    auto kit = start({});
    ns::testing::NotificationRecorder recorder({DXTraitsCollectionDidChangeNotification});
    kit->traitCollectionDidChangeHandler(Id("compact"));
    ASSERT_EQ(recorder.notifications().size(), 1u);
    const ns::Notification& seen = recorder.notifications()[0];
    EXPECT_EQ(seen.object().object(), kit);
    // The argument is passed on as the previous collection under its key, not as the
    // notification's object, which is the kit.
    EXPECT_EQ(seen.userInfo().objectForKey(DXTraitsCollectionDidChangeNotificationKeyPreviousTraitsCollection), Id("compact"));
}

}  // namespace
