// "velmora edit FILE [--steps STEPSFILE|-] [--as markup|text|html|rtf]
// [--device phone|tablet] [--json]": a scripted editing session on one
// document: an app run (the same app as "velmora run") whose current page is
// a text page showing the document, with editing begun. The steps (the
// driver's step language) come from a file or stdin. A file of the home's
// Documents is opened as the open panel hands over a file of the local
// storage: bound to it by a remote document, imported through the converter,
// on a page of the home's document store (the same page next time, listed
// by "velmora pages"); typing runs the page's quick save on the virtual
// clock, and "save" ends the editing (text into the store) and uploads the
// text, so the file gets the app's bytes (its encoding, a byte-order mark
// for UTF-8, UTF-8 when the encoding cannot hold the text). A file elsewhere
// is no storage file: its page lives for the session only and "save" writes
// the same bytes to it atomically. With --as, "save" writes that form
// instead. The document is printed as it would be saved: markup when styled,
// else plain text, or the --as form; --json prints the styled runs, the
// selection, the number of laid-out lines, and the document's dirty flag and
// encoding instead.
// The app's seams work as in any app run: the keyboard accessory bar sits
// above the keyboard bound to the page (its verbs: keyboard, bar, panel,
// rotate, dump), open panels follow the typing, the prediction menu follows
// the caret (dump menu), and the Command keys of the editor reach the root.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/ShownText.hpp"
#include "apps/velmora/StepFiles.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "App/AppSteps.hpp"
#include "App/DocumentStore.hpp"
#include "App/LocalItems.hpp"

#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Dictionary/Prediction/VLNPredictionMenuSteps.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewSteps.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <sys/stat.h>

#include <iostream>
#include <iterator>

namespace velmora {

namespace {

// Documents and step files larger than this are refused before reading: the
// editor holds the whole text in memory several times over.
constexpr std::uint64_t kLargestFile = 100ull * 1024 * 1024;
// A bad step is told apart from a file that could not be read.
constexpr int kBadStepStatus = 2;

struct EditOptions {
    std::string file;
    std::string steps;
    std::string form;  // empty: as the document is saved
    std::string device = "phone";
    bool asJSON = false;
};

// FILE in the home's Documents, else FILE as given.
std::string resolvePath(const std::string& file) {
    ns::String inDocuments = ns::Sandbox::documentsPath().stringByAppendingPathComponent(ns::String(file));
    bool isDirectory = false;
    if (ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(inDocuments, &isDirectory) && !isDirectory)
        return inDocuments.UTF8String();
    return file;
}

// Nil and a message when the file is missing, not a file or too large.
std::optional<std::string> checkSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "cannot read " + path;
    if (!S_ISREG(info.st_mode)) return path + " is not a file";
    if (static_cast<std::uint64_t>(info.st_size) > kLargestFile) return path + " is larger than 100 MB";
    return std::nullopt;
}

// The form --as names, of the page's editor; nil when the RTF conversion failed.
std::optional<std::string> formOfView(const VLNTextView& view, const std::string& form, const ns::String& title) {
    if (form == "rtf") {
        auto bytes = view.getRTF();
        if (!bytes) return std::nullopt;
        return std::string(bytes->asStringView());
    }
    if (form == "html") return view.getHTMLWithTitle(title).UTF8String();
    if (form == "markup" || (form.empty() && view.isStyledText())) return view.getZVMarkdown().UTF8String();
    return view.getPlainText().UTF8String();
}

// Turns the main loop until `done` holds; false when nothing answered in time.
bool await(const std::function<bool()>& done) { return ns::RunLoop::main().runUntil(done, 600.0) && done(); }

// The page the session edits and where its text goes.
struct EditPage {
    std::shared_ptr<VLNTextDocumentViewController> page;
    VLNRemoteDocumentPtr remote;
    bool onStorage = false;  // bound to a file of the local storage
    VLNPagePtr forSession;   // a page for this session only (a file elsewhere)
};

// A page of a file elsewhere leaves the store with its document and backup copy.
void endSessionPage(AppSession& app, EditPage& edit) {
    if (!edit.forSession || edit.forSession->isDeleted()) return;
    app.root->deletePageEntity_andKeepDocumentIfPossible(edit.forSession, false);
    edit.forSession = nullptr;
    app.root->reloadPageViewController();
    app.settle();
    if (auto context = app.delegate->managedObjectContext()) {
        std::string failure;
        saveDocumentStore(context, &failure);
    }
}

// A file of Documents opens as the open panel hands it over (the page
// already showing it, else a new page); a file elsewhere opens on a new page
// of its own, bound to no storage file.
std::optional<std::string> openForEditing(AppSession& app, const std::string& path, const ns::Data& bytes, ns::StringEncoding encoding,
                                          EditPage& edit) {
    if (auto relative = pathInDocuments(path)) {
        if (auto problem = openInApp(app, relative->UTF8String(), VLNOpenFileModeEditOriginalFile)) return problem;
        edit.onStorage = true;
    } else {
        auto context = app.delegate->managedObjectContext();
        auto document = VLNDocument::insertIntoManagedObjectContext(context);
        auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
        document->setPRemoteDocument(remote);
        remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
        remote->setPRemoteStatusCheckDate(ns::Date::now());
        remote->setPEncoding(encoding);
        remote->setPDirty(false);
        const ns::String name = ns::String(path).lastPathComponent();
        document->setPName(name);
        document->setPSourceFileName(name);
        document->setPContents(bytes);
        document->saveLocalCopy();  // the import judges the kind of file by the copy's extension
        bool shown = false;
        app.root->openNewPageWithDocument(document, VLNOpenFileModeEditOriginalFile,
                                          [&](const VLNDocumentViewControllerPtr&, bool) { shown = true; });
        await([&] { return shown; });
        app.settle();
        if (!document->isDeleted() && document->pPage()) edit.forSession = document->pPage();
    }
    edit.page = app.root->pCurrentTextDocumentViewController();
    if (!edit.page || !edit.page->pTextView || !edit.page->pDocument) {
        endSessionPage(app, edit);
        return "the file could not be imported as editable text";
    }
    edit.remote = edit.page->pDocument->pRemoteDocument();
    return std::nullopt;
}

// "save": the editing ends (the text goes into the store), then the text goes
// to the file; editing begins again for the steps that follow.
std::optional<ns::String> saveSession(AppSession& app, EditPage& edit, const std::string& path, const std::string& form,
                                      const ns::String& title) {
    auto& page = *edit.page;
    // The text goes into the store as the editing ends; the root is not told,
    // so its own upload at the end of editing does not race this one.
    page.finishEditingAndNotifyCallback(false);
    std::optional<ns::String> problem;
    if (!form.empty() || !edit.onStorage) {
        std::optional<ns::Data> bytes;
        if (!form.empty()) {
            auto text = formOfView(*page.pTextView, form, title);
            if (!text) return ns::String(u"the text cannot be converted to RTF");
            bytes = ns::Data::fromString(*text);
        } else {
            bytes = edit.remote->contentsForUpload();
        }
        ns::ErrorPtr writeError;
        if (!bytes || !bytes->writeToFile_options_error(ns::String(path), ns::DataWritingAtomic, &writeError))
            problem = ns::stringWithFormat("cannot save %s: %@", path.c_str(),
                                           writeError ? writeError->localizedDescription() : ns::String(u"the document has no text"));
    } else {
        bool answered = false;
        ns::ErrorPtr error;
        edit.remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& uploadError) {
            error = uploadError;
            answered = true;
        });
        if (!await([&] { return answered; }))
            problem = ns::String(u"the upload did not finish");
        else if (error)
            problem = ns::stringWithFormat("cannot save %s: %@", path.c_str(), error->localizedDescription());
        std::string failure;
        if (!saveDocumentStore(app.delegate->managedObjectContext(), &failure)) problem = ns::String(failure);
    }
    page.beginEditing();
    return problem;
}

// The session inside the app run: the page, the steps, then what is printed.
int editSession(AppSession& app, const EditOptions& options, const std::string& path, const DecodedFile& decoded, const ns::Data& bytes,
                ui::testing::StepScript& script) {
    EditPage edit;
    if (auto problem = openForEditing(app, path, bytes, decoded.encoding, edit)) return fail(*problem);
    auto page = edit.page;
    auto view = page->pTextView;
    if (!view->pBaseFont) view->pBaseFont = ui::Font::fontWithName_size(ns::String(kDefaultFont), kDefaultSize);
    page->beginEditing();
    app.settle();
    const ns::String title = ns::String(path).lastPathComponent().stringByDeletingPathExtension();

    ui::testing::Driver driver;
    ui::testing::StepSession steps(driver);
    steps.setTextView(view);
    steps.setHook(u"save", [&]() { return saveSession(app, edit, path, options.form, title); });
    ns::ErrorPtr stepError;
    const bool ran = script.runInSession(steps, &stepError);
    // A moved text's source goes a moment after the drop: a session that
    // ends on a drag lets that happen, or the text would be saved twice.
    auto& loop = ns::RunLoop::main();
    const auto dropStepsPending = [&] { return loop.pendingPerformRequestCount(view, ns::String(u"doPostDropStuff")) > 0; };
    for (int round = 0; round < 4 && dropStepsPending(); ++round)
        loop.runUntil([&] { return !dropStepsPending(); }, VLNTextView::cPostDropDelay + 0.01);
    driver.hideKeyboard();
    // The session ends as an app quit while its page is edited: the text is
    // kept in the store, and nothing uploads that "save" did not upload (the
    // root, which uploads a dirty document when the editing ends, is not told).
    page->finishEditingAndNotifyCallback(false);
    app.settle();
    int status = 0;
    if (!ran) {
        std::cerr << "velmora: " << stepError->localizedDescription().UTF8String() << "\n";
        status = kBadStepStatus;
    } else if (options.asJSON) {
        auto out = styledTextJSON(view->attributedText(), *view->pBaseFont);
        ns::Range selection = view->selectedRange();
        out["selection"] = {{"location", selection.location}, {"length", selection.length}};
        out["lines"] = view->countLines();
        out["dirty"] = edit.remote ? edit.remote->pDirty() : false;
        if (auto encoding = edit.remote ? edit.remote->pEncoding() : std::nullopt)
            out["encoding"] = *encoding;
        else
            out["encoding"] = nullptr;
        std::cout << out.dump(2) << "\n";
    } else if (auto form = formOfView(*view, options.form, title)) {
        std::cout << *form;
    } else {
        status = fail("the text cannot be converted to RTF");
    }
    endSessionPage(app, edit);
    return status;
}

int editCommand(const EditOptions& options, const std::string& credentials) {
    const std::string path = resolvePath(options.file);
    if (auto problem = checkSize(path)) return fail(*problem);
    std::string error;
    auto decoded = decodeFile(path, &error);
    if (!decoded) return fail(error);
    auto steps = readSteps(options.steps, &error);
    if (!steps) return fail(error);
    // The editor's, the bar's, the menu's and the system's verbs join the
    // step language before the script is read; "dump bar" prints at once,
    // in step order.
    VLNTextViewSteps::registerStepVerbs();
    VLNAccessorySteps::registerStepVerbs(printShown);
    VLNPredictionMenuSteps::registerStepVerbs(printShown);
    AppSteps::registerStepVerbs(printShown);
    ns::ErrorPtr stepError;
    auto script = ui::testing::StepScript::read(*steps, &stepError);
    if (!script) {
        std::cerr << "velmora: " << stepError->localizedDescription().UTF8String() << "\n";
        return kBadStepStatus;
    }
    auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(path), nullptr);
    if (!bytes) return fail("cannot read " + path);

    // The session runs on a virtual clock that starts at the real one's
    // time: "wait" moves it at once, and the UI's timers (the quick save
    // among them) stay in order.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
    if (options.device == "tablet") ui::Device::setProfile(ui::DeviceProfile::tablet());
    // A session waits for another app run on its home to end; it ends as an
    // app quit while its page is edited: the text is in the store, and only
    // "save" uploads it.
    AppRunManner manner;
    manner.busyHome = AppRunManner::BusyHome::Wait;
    manner.ending = AppRunManner::Ending::StaysInForeground;
    return runApp(credentials, [&](AppSession& app) { return editSession(app, options, path, *decoded, *bytes, *script); }, manner);
}

void registerEditCommands(CLI::App& app, HostContext& context) {
    static EditOptions options;
    auto* edit = app.add_subcommand("edit", "Edit a document in a text view with scripted steps (type, select, key, menu, cursor, select-unit, copy, cut, copy-all, save, keyboard, bar, panel, rotate, dump …)");
    edit->add_option("FILE", options.file, "The document: a file of Documents, else a path")->required();
    edit->add_option("--steps", options.steps, "File of steps, one per line, or - for stdin");
    edit->add_option("--as", options.form, "What is printed and saved: markup, text, html or rtf (default: markup when styled)")
        ->check(CLI::IsMember({"markup", "text", "html", "rtf"}));
    edit->add_option("--device", options.device, "The device the session runs on: phone (375 x 667) or tablet (1024 x 1366)")
        ->check(CLI::IsMember({"phone", "tablet"}));
    edit->add_flag("--json", options.asJSON, "Print the styled runs and the selection as JSON");
    edit->callback([&context] { context.action = [&context] { return editCommand(options, context.credentials); }; });
}

CommandGroup editCommandsGroup("edit", registerEditCommands);

}  // namespace

}  // namespace velmora
