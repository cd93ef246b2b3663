// "velmora pages …": the pages of the document store, opening a file of
// Documents as a new last page, and closing a page.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/CloseCommand.hpp"
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNLinkedDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace velmora {

namespace {

struct PagesArguments {
    bool json = false;
    std::string path;
};

ns::Id orNull(const std::optional<ns::String>& value) { return value ? ns::Id(*value) : ns::Id(); }

// The page controller the app would show for the page, as the root screen picks it.
const char* kindOfPage(const VLNPagePtr& page, bool startPageEnabled) {
    auto document = page->pDocument();
    auto converter = document ? document->pTextConverter() : nullptr;
    return VLNPageControllerFactory::nameOfKind(VLNPageControllerFactory::kindForPage(
        page->pIndex().value_or(0), startPageEnabled, converter ? converter->pContentType() : VLNContentTypeNone));
}

ns::Dictionary describePage(const VLNPagePtr& page, bool startPageEnabled) {
    auto document = page->pDocument();
    auto remote = document ? document->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    return ns::Dictionary{
        {"index", ns::Id(page->pIndex().value_or(0))},
        {"name", document ? ns::Id(document->pDisplayName()) : ns::Id()},
        {"kind", ns::Id(ns::String(kindOfPage(page, startPageEnabled)))},
        {"storageType", file ? orNull(file->pStorageType()) : ns::Id()},
        {"path", file ? orNull(file->pPath()) : ns::Id()},
        {"dirty", ns::Id(remote && remote->pDirty())},
        {"status", remote ? ns::Id(stringFromRemoteDocumentStatus(remote->pRemoteStatus())) : ns::Id()},
        {"backup", document ? orNull(document->pRelativePath()) : ns::Id()},
    };
}

std::string shownValue(const ns::Id& value) { return value.isNil() ? "-" : value.description().UTF8String(); }

int listPages(const PagesArguments& args) {
    // The start's set-up may move files and stores: never beside a run doing the same.
    auto homeLock = holdHomeLock();
    if (!homeLock) return 1;
    std::string failure;
    auto context = openDocumentStore(&failure);
    if (!context) return fail(failure);
    auto pages = VLNPage::fetchAllFromManagedObjectContext(context);
    if (!pages) return fail("the pages cannot be read from the document store");
    ns::Array rows;
    const bool startPageEnabled = VLNRootViewController::startPageEnabledInSettings();
    for (const auto& page : *pages) rows.push_back(ns::Id(describePage(page, startPageEnabled)));
    if (args.json) {
        std::cout << ns::JSONTextFromPropertyList(ns::Id(rows), true).value_or("[]") << "\n";
        return 0;
    }
    for (const ns::Id& row : rows) {
        const ns::Dictionary& fields = *row.dictionary();
        std::cout << shownValue(fields.objectForKey("index")) << "\t" << shownName(shownValue(fields.objectForKey("name"))) << "\t"
                  << shownValue(fields.objectForKey("storageType")) << "\t" << shownName(shownValue(fields.objectForKey("path"))) << "\t"
                  << (fields.objectForKey("dirty").boolValue() ? "dirty" : "clean") << "\t" << shownValue(fields.objectForKey("status"))
                  << "\t" << shownValue(fields.objectForKey("backup")) << "\n";
    }
    return 0;
}

// Turns the main loop until `done` holds; false when nothing answered in time.
bool await(const std::function<bool()>& done) { return ns::RunLoop::main().runUntil(done, 120.0) && done(); }

// Opens the file as the root screen does: fresh file information, the bytes,
// a document bound to the file with a backup copy of the bytes, the import
// (which unbinds a file the panel would import), and a new page after the last one.
int addPage(const PagesArguments& args) {
    // The new page's index follows the pages stored now: no other run may add
    // or close pages between the count and the save.
    auto homeLock = holdHomeLock();
    if (!homeLock) return 1;
    // The formats' converter, as an app run imports: styled HTML, RTF, markup,
    // DOC, DOCX and EPUB with the import's marker lines, not the plain stand-in.
    VLNTextConverter::registerAsFactory();
    std::string failure;
    auto context = openDocumentStore(&failure);
    if (!context) return fail(failure);
    const ns::String relative = relativePath(args.path);
    if (relative.isEmpty() || isFolder(relative) ||
        !ns::FileManager::defaultManager().fileExistsAtPath(ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative)))
        return fail("no such file in Documents: " + args.path);

    DXFilePtr file;
    ns::ErrorPtr error;
    bool answered = false;
    fileAt(relative)->loadInfoWithCompletion([&](const DXFilePtr& fresh, const ns::ErrorPtr& loadError) {
        file = fresh;
        error = loadError;
        answered = true;
    });
    if (!await([&] { return answered; }) || !file) return fail("the file cannot be read: " + (error ? error->localizedDescription().UTF8String() : args.path));
    std::optional<ns::Data> bytes;
    answered = false;
    file->downloadContentsWithSuccessBlock_andFailureBlock(
        [&](const ns::Data& data) {
            bytes = data;
            answered = true;
        },
        [&](const ns::ErrorPtr& downloadError) {
            error = downloadError;
            answered = true;
        });
    if (!await([&] { return answered; }) || !bytes) return fail("the file cannot be read: " + (error ? error->localizedDescription().UTF8String() : args.path));

    auto document = VLNInsertDocumentLinkedToFile(context, file, *bytes);

    VLNTextConverterPtr converted;
    answered = false;
    auto converter = VLNTextConverting::initWithContent_forVLNDocument_withCompletion(bytes, document, [&](const VLNTextConverterPtr& result) {
        converted = result;
        answered = true;
    });
    auto undo = [&](const std::string& reason) {
        document->deleteLocalCopy();
        context->rollback();
        return fail(reason);
    };
    if (!converter || !await([&] { return answered; }) || !converted) return undo("the file could not be imported");
    document->setPTextConverter(converted);
    // A Word, RTF or HTML file arrives as the open panel's import makes it: a
    // new untitled document (named before its page counts), so no save writes
    // its text over the file.
    VLNAppDelegate::handFileExtensionListsToDockra();
    const bool imported = offeredOpenMode(args.path) == VLNOpenFileModeImport && converted->pContentType() == VLNContentTypeStyledText;
    if (imported) VLNRootViewController::detachImportedDocument(document, context, VLNRootViewController::startPageEnabledInSettings());
    else document->saveLocalCopy();
    auto page = VLNPage::insertNextPageIntoManagedObjectContext(context);
    page->setPDocument(document);
    auto application = VLNApplication::fetchFromManagedObjectContext(context);
    if (!application) application = VLNApplication::insertIntoManagedObjectContext(context);
    if (!application->pCurrentPage()) application->setPCurrentPage(page);
    if (!saveDocumentStore(context, &failure)) return undo(failure);
    if (!args.json) {
        std::cout << page->pIndex().value_or(0) << "\n";
        return 0;
    }
    auto styled = std::dynamic_pointer_cast<VLNTextConverter>(converted);
    const auto plain = styled ? styled->getPlainString() : std::nullopt;
    nlohmann::json out = {{"page", page->pIndex().value_or(0)},
                          {"kind", kindOfPage(page, VLNRootViewController::startPageEnabledInSettings())},
                          {"styled", converted->pContentType() == VLNContentTypeStyledText},
                          {"text", plain ? plain->UTF8String() : std::string()}};
    std::cout << out.dump(2) << "\n";
    return 0;
}

struct OpenArguments {
    std::string path;
    std::string mode;  // empty: as the open panel offers the file
    bool json = false;
};

ns::Integer openMode(const std::string& name, const std::string& path) {
    if (name.empty()) return offeredOpenMode(path);
    if (name == "copy") return VLNOpenFileModeCopy;
    if (name == "preview") return VLNOpenFileModePreview;
    if (name == "import") return VLNOpenFileModeImport;
    return VLNOpenFileModeEditOriginalFile;
}

const char* openModeName(ns::Integer mode) {
    switch (mode) {
    case VLNOpenFileModeCopy: return "copy";
    case VLNOpenFileModePreview: return "preview";
    case VLNOpenFileModeImport: return "import";
    default: return "edit";
    }
}

// "velmora open PATH": one app run that opens the file of Documents on a new
// page (or slides to the page that shows it already) and prints that page.
int openFile(const OpenArguments& args, AppSession& app) {
    const ns::Integer mode = openMode(args.mode, args.path);
    auto problem = openInApp(app, args.path, mode);
    for (const auto& alert : alertsOnScreen()) std::cerr << "velmora: alert: " << alert << "\n";
    if (problem) return fail(*problem);
    const PageReport page = describeCurrentPage(app);
    if (args.json) {
        nlohmann::json out = {{"page", page.index}, {"pages", page.pages}, {"kind", page.kind}, {"name", page.name},
                              {"storage", page.storage}, {"path", page.path}, {"mode", openModeName(mode)}, {"styled", page.styled},
                              {"text", page.text}, {"alerts", alertsOnScreen()}};
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    printPage(page);
    return 0;
}

void registerOpenCommand(CLI::App& app, HostContext& context) {
    static OpenArguments args;
    auto* open = app.add_subcommand("open", "Run the app once and open a file of Documents on a new page");
    open->add_option("PATH", args.path, "PATH (relative to Documents)")->required();
    open->add_option("--mode", args.mode, "edit, copy, preview or import (default: as the open panel offers the file: edit for text, import for DOCX, RTF, HTML …, else preview)")
        ->check(CLI::IsMember({"edit", "copy", "preview", "import"}));
    open->add_flag("--json", args.json, "Print the page as JSON");
    open->callback([&context] {
        context.action = [&context] { return runApp(context.credentials, [](AppSession& session) { return openFile(args, session); }); };
    });
}

void registerPagesCommands(CLI::App& app, HostContext& context) {
    auto args = std::make_shared<PagesArguments>();
    auto bind = [&context, args](CLI::App* command, int (*run)(const PagesArguments&)) {
        command->callback([&context, args, run] { context.action = [args, run] { return run(*args); }; });
    };
    auto* pages = app.add_subcommand("pages", "List the pages of the document store in index order");
    pages->add_flag("--json", args->json, "Print JSON");
    auto* add = pages->add_subcommand("add", "Open a file of Documents as a new last page and print its index");
    add->add_option("FILE", args->path, "FILE (relative to Documents)")->required();
    add->add_flag("--json", args->json, "Print the page as JSON: page, kind, styled (imported as styled text) and text");
    bind(add, addPage);
    // Closing goes through the root screen's closing flow in an app run, as velmora close does.
    static CloseOptions removal;
    removal.quiet = true;
    auto* remove = pages->add_subcommand("rm", "Close the page with that index as the close button does");
    remove->add_option("INDEX", removal.page, "INDEX")->required()->check(CLI::NonNegativeNumber);
    static bool keep = false;
    remove->add_flag("--keep", keep, "Accepted for older scripts: the document of a storage file always stays as a closed document");
    addCloseAnswerFlags(*remove, removal);
    remove->callback([&context] {
        context.action = [&context] { return runApp(context.credentials, [](AppSession& session) { return closePageInApp(session, removal); }); };
    });
    pages->callback([&context, args, pages] {
        if (pages->get_subcommands().empty()) context.action = [args] { return listPages(*args); };
    });
}

CommandGroup pagesCommandsGroup("pages", registerPagesCommands);
CommandGroup openGroup("open", registerOpenCommand);

}  // namespace

}  // namespace velmora
