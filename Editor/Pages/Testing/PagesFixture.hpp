// Test support for the page controllers, end to end: the app's resources as
// the main bundle, the object store over the app's model in the sandbox
// home, the storage library on the temporary Documents folder, the formats'
// converter as every document's converter with the app's import alerts, the
// editor's fakes above the page (dictionary, accessory bar) and recording
// page services. Pages are opened as the app opens a file of the local
// storage.
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNImportAlertPresenter.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Editor/Testing/VLNEditorFakes.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"
#include "Platform/Testing/MissingTextsCheck.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records what the page asks of the root screen and the accessory bar.
class RecordingPageServices : public VLNPageServices {
public:
    // Set by a test to make the page believe that the keyboard is moving.
    bool keyboardMoving = false;
    // Holds the save requests, in order. Corpus texts go to their own list, so they do not show up
    // here.
    std::vector<std::string> calls;
    bool isKeyboardMoving() const override { return keyboardMoving; }
    void saveDocumentWithDocumentViewController(VLNDocumentViewController&) override { calls.push_back("saveAs"); }
    void addTextToCorpus(const ns::String& text) override { corpus.push_back(text.UTF8String()); }
    std::vector<std::string> corpus;
};

// A test stores a page with storedPage and puts it on screen with show, or does both with open.
// The helpers upload and type work on the page on screen, so they come after that.
class PagesTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Comes first among the fixture's own steps: the bundle holds the model and the texts, so
        // it has to be the main bundle before later steps look anything up.
        installMainBundle();
        fakes = VLNEditorFakes::install();
        VLNTextView::installDefaultParagraphStyle();
        services = std::make_shared<RecordingPageServices>();
        VLNPageServicesRegistry::setShared(services);
        DXDockra::initializeOptionsConstants();
        DXDockra::initializeWithOptions({});
        VLNTextConverter::registerAsFactory();
        VLNTextConverter::setImportPresenter(std::make_shared<VLNImportAlertPresenter>());
        ns::ErrorPtr error;
        auto model = VLNStoreModel::managedObjectModel(std::nullopt, &error);
        // A failed ASSERT ends SetUp and skips the test's body, but TearDown still runs, with
        // context and saves empty.
        ASSERT_TRUE(model) << (error ? error->description().UTF8String() : "");
        auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
        ASSERT_TRUE(coordinator->addPersistentStoreWithType_configuration_URL_options_error(
            cd::NSSQLiteStoreType, std::nullopt, ns::String(sandboxHome() + "/Store.sqlite"), {}, &error));
        context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        // The empty object lets saves from any context count, not just those of this fixture's.
        // The block holds a bare this, so TearDown has to remove the observer before the fixture
        // goes.
        saves = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            cd::NSManagedObjectContextDidSaveNotification, {}, [this](const ns::Notification&) { ++storeSaves; });
    }
    void TearDown() override {
        // First, so that nothing further down can still reach the counter.
        ns::NotificationCenter::defaultCenter().removeObserver(saves);
        // page is null in a test that never showed one. It is released before the context it works
        // on.
        if (page) page->view()->removeFromSuperview();
        page.reset();
        context.reset();
        cd::testing::takeSaveFailure();
        // These registrations are global and would otherwise carry over into the next test of the
        // process. They are undone here, before the base class's own TearDown.
        VLNTextConverting::registerFactory(nullptr);
        VLNTextConverter::setImportPresenter(nullptr);
        VLNPageServicesRegistry::setShared(nullptr);
        ui::ParagraphStyle::setDefaultParagraphStyleProvider(nullptr);
        VLNEditorFakes::reset();
        UITest::TearDown();
    }

    static ns::String documents(const std::string& relative) {
        return ns::Sandbox::documentsPath().stringByAppendingPathComponent(ns::String(relative));
    }
    static void writeFile(const std::string& relative, const std::string& bytes) {
        // Creates the folders above the file: "a/b.txt" needs "a", while for "b.txt" the parent is
        // Documents itself.
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(
            documents(relative).stringByDeletingLastPathComponent(), true, nullptr);
        ASSERT_TRUE(ns::Data::fromString(bytes).writeToFile_options_error(documents(relative), ns::DataWritingAtomic, nullptr));
    }
    static std::string readFile(const std::string& relative) {
        auto data = ns::Data::dataWithContentsOfFile_error(documents(relative), nullptr);
        // The marker tells a missing file from an empty one, which reads as "".
        return data ? std::string(data->asStringView()) : std::string("<missing>");
    }
    static void setSetting(const ns::String& key, const ns::Id& value) { ns::UserDefaults::standardUserDefaults()->setObject_forKey(value, key); }

    // Turns the loop until `done` holds (at most a minute of virtual time).
    static bool await(const std::function<bool()>& done) { return ns::RunLoop::main().runUntil(done, 60.0) && done(); }

    // A file of the local storage with its information loaded.
    DXFilePtr localFile(const std::string& relative) {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeLocal);
        file->setPPath(ns::String(relative));
        file->setPName(ns::String(relative).lastPathComponent());
        // The display path has a leading slash and pPath has none: "a.txt" becomes "/a.txt" here.
        file->setPHumanRedablePath(ns::String("/" + relative));
        // The object returned is the one that loading hands back, not the file built above. It
        // stays null if loading hands back none.
        DXFilePtr fresh;
        bool answered = false;
        file->loadInfoWithCompletion([&](const DXFilePtr& loaded, const ns::ErrorPtr&) {
            fresh = loaded;
            answered = true;
        });
        EXPECT_TRUE(await([&] { return answered; }));
        return fresh;
    }

    // A page with a document of the bytes: bound to the local file when one
    // is named, else a page of its own; imported through the converter.
    VLNPagePtr storedPage(const std::string& bytes, const std::string& relative = "", std::optional<ns::UInteger> encoding = std::nullopt) {
        auto stored = VLNPage::insertNextPageIntoManagedObjectContext(context);
        auto document = VLNDocument::insertIntoManagedObjectContext(context);
        stored->setPDocument(document);
        if (!relative.empty()) {
            // The file has to exist before localFile loads its information.
            writeFile(relative, bytes);
            auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
            remote->setPRemoteFile(localFile(relative));
            // Bound as if just checked, so the document starts out in step with its file.
            remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
            remote->setPRemoteStatusCheckDate(ns::Date::now());
            document->setPRemoteDocument(remote);
            document->setPName(ns::String(relative));
            document->setPSourceFileName(ns::String(relative));
        }
        document->setPContents(ns::Data::fromString(bytes));
        bool answered = false;
        VLNTextConverterPtr converted;
        // The converter comes through a callback, so the loop is turned until it has answered;
        // only then is it set on the document.
        VLNTextConverting::initWithContent_forVLNDocument_withCompletion(ns::Data::fromString(bytes), document,
                                                                         [&](const VLNTextConverterPtr& result) {
                                                                             converted = result;
                                                                             answered = true;
                                                                         });
        EXPECT_TRUE(await([&] { return answered; }));
        document->setPTextConverter(converted);
        // Set after the import, so the import itself does not see this value. Without a named file
        // there is no remote document and the encoding is ignored.
        if (encoding && document->pRemoteDocument()) document->pRemoteDocument()->setPEncoding(*encoding);
        // This save counts in storeSaves too, so a test that counts later saves should note the
        // value after the page is stored.
        EXPECT_TRUE(context->save(nullptr));
        return stored;
    }

    // The text page of the stored page, on screen (the window's only page).
    VLNTextDocumentViewControllerPtr show(const VLNPagePtr& stored) {
        page = std::make_shared<VLNTextDocumentViewController>();
        // The page gets its context, document and stored page before its view is first asked for,
        // so that they are there when the view is set up.
        page->pManagedObjectContext = context;
        page->pDocument = stored->pDocument();
        page->pPage = stored;
        window().addSubview(page->view());
        // The page's view goes straight into the window without a parent controller, so the
        // fixture drives the appearance itself, without animation.
        page->beginAppearanceTransition(true, false);
        page->endAppearanceTransition();
        return page;
    }
    VLNTextDocumentViewControllerPtr open(const std::string& bytes, const std::string& relative = "",
                                         std::optional<ns::UInteger> encoding = std::nullopt) {
        return show(storedPage(bytes, relative, encoding));
    }

    // Uploads the page's document as "save" of a session does; the error, if any.
    ns::ErrorPtr upload() {
        bool answered = false;
        ns::ErrorPtr error;
        // Needs a page opened from a named file, because only such a document has a remote
        // document to upload through.
        page->pDocument->pRemoteDocument()->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& failed) {
            error = failed;
            answered = true;
        });
        EXPECT_TRUE(await([&] { return answered; }));
        return error;
    }

    void type(const std::string& text) { ASSERT_TRUE(driver().typeText(page->pTextView, ns::String(text))); }
    static void advance(double seconds) { ns::RunLoop::main().advanceBy(seconds); }

    // The newest shown alert's title, or "" without one.
    static std::string newestAlertTitle() {
        // The newest alert is the last in the list. An alert without a title, or one of another
        // class, also gives "".
        const auto& shown = NYXAlertView::getShownAlertViewsList();
        if (shown.empty()) return "";
        auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown.back());
        return alert ? alert->title().value_or(u"").UTF8String() : "";
    }

    VLNEditorFakes::Installed fakes;
    std::shared_ptr<RecordingPageServices> services;
    cd::ContextPtr context;
    // Null until show sets it; a second show replaces it.
    VLNTextDocumentViewControllerPtr page;
    // Counts from the end of SetUp on.
    int storeSaves = 0;

private:
    void installMainBundle() {
        auto& files = ns::FileManager::defaultManager();
        const ns::String bundle = ns::String(sandboxHome()).stringByAppendingPathComponent("Bundle");
        files.createDirectoryAtPath_withIntermediateDirectories_error(bundle, true, nullptr);
        // Copy errors are not reported at this point; a model that did not arrive can show up only
        // when SetUp loads it.
        files.copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/VelmoraPindle.momd", bundle.stringByAppendingPathComponent("VelmoraPindle.momd"), nullptr);
        files.copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/en.lproj", bundle.stringByAppendingPathComponent("en.lproj"), nullptr);
        files.copyItemAtPath_toPath_error(DOCKRA_RESOURCES_DIR "/DockraBundle.bundle", bundle.stringByAppendingPathComponent("DockraBundle.bundle"), nullptr);
        ns::Data::fromString(R"({"CFBundleIdentifier": "test.velmora.pages"})")
            .writeToFile_options_error(bundle.stringByAppendingPathComponent("Info.json"), 0, nullptr);
        ns::testing::linkAppTexts(bundle.UTF8String());
        // Last, so the bundle is complete by the time it becomes the main one.
        ns::Bundle::setMainBundlePath(bundle);
    }

    // The observer behind storeSaves, kept so that TearDown can remove it.
    ns::ObjectPtr saves;
};
