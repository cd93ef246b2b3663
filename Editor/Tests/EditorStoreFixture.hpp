// Test support for the document store: a store over the app's own model in
// the sandbox home, a main bundle with the app's resources (model, texts, the
// storage library's store model), the storage library started on the
// temporary Documents folder, and a recording converter registered as the
// converter of every document.
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/MissingTextsCheck.hpp"

#include <string>
#include <vector>

// A converter whose content the test sets and whose calls it reads back.
class RecordingConverter final : public VLNTextConverting {
public:
    RecordingConverter() = default;
    explicit RecordingConverter(ns::KeyedUnarchiver& coder) {
        // The two keys must stay the same as in encodeWithCoder, or an archived fake comes back
        // without its text or its type.
        text = coder.decodeStringForKey(u"text");
        contentType = coder.decodeObjectForKey(u"type").integerValue();
    }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        coder.encodeObject_forKey(ns::Id(text), u"text");
        coder.encodeInteger_forKey(contentType, u"type");
    }
    // Archives the fake under the same name SetUp registers it for, so a document saved with it
    // decodes back into a RecordingConverter.
    ns::String className() const override { return cVLNTextConverterClassName; }

    ns::Integer pContentType() const override { return contentType; }
    ns::AttributedStringPtr getAttributedString() const override {
        // An unset text gives null, while an empty text gives an empty attributed string. Callers
        // can tell the two apart.
        return text ? std::make_shared<ns::AttributedString>(*text) : nullptr;
    }
    std::optional<ns::Data> getTXTContentFor(const std::shared_ptr<VLNDocument>&) override {
        // Recorded before the text check, so a request that returns nothing still shows up in
        // calls.
        calls.push_back("txt");
        if (!text) return std::nullopt;
        // The prefix shows which export produced the bytes: the text "hello" becomes "TXT:hello"
        // here and "ENML:hello" in getENML2ContentFor.
        return ns::Data::fromString("TXT:" + text->UTF8String());
    }
    std::optional<ns::Data> getENML2ContentFor(const std::shared_ptr<VLNDocument>&) override {
        calls.push_back("enml");
        if (!text) return std::nullopt;
        return ns::Data::fromString("ENML:" + text->UTF8String());
    }
    ui::FontPtr getBaseFont() const override { return nullptr; }
    void updateAttributedString_withBaseFont(const ns::AttributedStringPtr& attributed, const ui::FontPtr&) override {
        // A null argument becomes an empty text, not an unset one, so a later TXT export returns
        // "TXT:" instead of nothing. The font is ignored.
        text = attributed ? attributed->string() : ns::String();
        contentType = VLNContentTypeStyledText;
    }

    static std::shared_ptr<RecordingConverter> withText(const char* value) {
        // A default-made converter has no text and type None, so both fields are set here to stand
        // for a finished import.
        auto converter = std::make_shared<RecordingConverter>();
        converter->text = ns::String(value);
        converter->contentType = VLNContentTypeStyledText;
        return converter;
    }

    std::optional<ns::String> text;
    ns::Integer contentType = VLNContentTypeNone;
    std::vector<std::string> calls;
};

class EditorStoreTest : public cd::testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // Installed before the storage library starts and the model is loaded, because it puts the
        // store model and the library's resource bundle in place.
        installMainBundle();
        DXDockra::initializeOptionsConstants();
        DXDockra::initializeWithOptions({});
        // SetUp runs for each test, but the static local registers the class just once per
        // process.
        static const bool registered = ns::KeyedUnarchiver::registerClass<RecordingConverter>(cVLNTextConverterClassName);
        (void)registered;
        // The lambda captures the fixture, so it must not outlive the test; TearDown replaces it
        // with a null factory.
        VLNTextConverting::registerFactory([this](const std::optional<ns::Data>& content, const VLNDocumentPtr&,
                                                  VLNTextConverting::Completion completion) {
            // Missing content is noted as "<nil>", which keeps it apart from empty bytes, noted as
            // "".
            imported.push_back(content ? std::string(content->asStringView()) : "<nil>");
            auto converter = std::make_shared<RecordingConverter>();
            converter->text = content ? ns::String(content->asStringView()) : ns::String();
            converter->contentType = VLNContentTypeStyledText;
            // Queued instead of called directly, so the caller has the returned converter before
            // its completion runs. The capture keeps the converter alive until then, and a test
            // has to turn the main loop to see the completion.
            ns::dispatchMain([converter, completion] { completion(converter); });
            return converter;
        });
        files().createDirectoryAtPath_withIntermediateDirectories_error(documents("Repository"), true, nullptr);
        ns::ErrorPtr error;
        model = VLNStoreModel::managedObjectModel(std::nullopt, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the model
        // and the context without checking them.
        ASSERT_TRUE(model) << (error ? error->description().UTF8String() : "");
        // A truthy result from open counts as the failure here.
        ASSERT_FALSE(open(model));
    }
    void TearDown() override {
        VLNTextConverting::registerFactory(nullptr);
        // Clears a provider that a test may have set, so it cannot carry over into the next test.
        VLNPage::setStartPageEnabledProvider(nullptr);
        StoreFixture::TearDown();
    }

    static ns::FileManager& files() { return ns::FileManager::defaultManager(); }
    static ns::String documents(const std::string& relative = "") {
        return relative.empty() ? ns::Sandbox::documentsPath() : ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative);
    }
    static void write(const ns::String& path, const std::string& text) {
        // Missing parent folders are made first, so a path such as "c.txt/inside.txt" also creates
        // the folder "c.txt".
        files().createDirectoryAtPath_withIntermediateDirectories_error(path.stringByDeletingLastPathComponent(), true, nullptr);
        // The assertion leaves only this helper: the test is marked failed but carries on after
        // the call.
        ASSERT_TRUE(ns::Data::fromString(text).writeToFile_options_error(path, 0, nullptr));
    }
    static std::optional<std::string> read(const ns::String& path) {
        auto data = ns::Data::dataWithContentsOfFile_error(path, nullptr);
        // An unreadable file gives nullopt, while an empty file gives an empty string.
        if (!data) return std::nullopt;
        return std::string(data->asStringView());
    }

    // The names in a folder, sorted; none when it cannot be listed.
    static std::vector<std::string> listing(const ns::String& folder) {
        std::vector<std::string> names;
        for (const auto& name : files().contentsOfDirectoryAtPath_error(folder, nullptr).value_or(std::vector<ns::String>{}))
            names.push_back(name.UTF8String());
        return names;
    }
    // A file of the local storage at a path relative to Documents.
    static DXFilePtr localFile(const std::string& relative, const DXStorageType& type = DXStorageTypeLocal) {
        // Builds the storage item alone; nothing is written to disk. For "Letters/May.md" the path
        // stays as given, the name is "May.md" and the readable path is "/Letters/May.md".
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(type);
        file->setPPath(ns::String(relative));
        file->setPName(ns::String(relative).lastPathComponent());
        file->setPHumanRedablePath(ns::String("/" + relative));
        return file;
    }

    VLNPagePtr page(ns::Integer index) {
        // The page is inserted but not saved; a test that needs it in the store calls save()
        // itself.
        auto made = VLNPage::insertIntoManagedObjectContext(context);
        made->setPIndex(index);
        return made;
    }
    // A page with a document whose remote document links the file.
    VLNPagePtr pageWithFile(ns::Integer index, const DXFilePtr& file) {
        auto made = page(index);
        auto document = VLNDocument::insertIntoManagedObjectContext(context);
        auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
        // The file hangs on the remote document, which hangs on the document, which hangs on the
        // page. Derived values such as the display name are read through this chain, so each link
        // has to be set.
        remote->setPRemoteFile(file);
        document->setPRemoteDocument(remote);
        made->setPDocument(document);
        return made;
    }
    std::vector<ns::Integer> indexes() {
        std::vector<ns::Integer> out;
        for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{}))
            out.push_back(each->pIndex().value_or(-99));
        return out;
    }

    cd::ManagedObjectModelPtr model;
    std::vector<std::string> imported;  // the bytes handed to the converter factory

private:
    // The app's resources as the program finds them beside itself.
    void installMainBundle() {
        // The bundle lives inside the sandbox home, so the copies stay apart from the source
        // resources.
        const ns::String bundle = ns::String(sandboxHome()).stringByAppendingPathComponent("Bundle");
        files().createDirectoryAtPath_withIntermediateDirectories_error(bundle, true, nullptr);
        // The resource directories are macros joined to the literals by the compiler, so the build
        // must define them as string literals.
        files().copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/VelmoraPindle.momd", bundle.stringByAppendingPathComponent("VelmoraPindle.momd"), nullptr);
        files().copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/en.lproj", bundle.stringByAppendingPathComponent("en.lproj"), nullptr);
        files().copyItemAtPath_toPath_error(DOCKRA_RESOURCES_DIR "/DockraBundle.bundle",
                                            bundle.stringByAppendingPathComponent("DockraBundle.bundle"), nullptr);
        write(bundle.stringByAppendingPathComponent("Info.json"), R"({"CFBundleIdentifier": "test.velmora.editor"})");
        ns::testing::linkAppTexts(bundle.UTF8String());
        // Comes last, so the folder is complete when it becomes the main bundle.
        ns::Bundle::setMainBundlePath(bundle);
    }
};
