// "velmora edit FILE [--steps STEPSFILE|-] [--as markup|text|html|rtf]
// [--device phone|tablet] [--json]": a scripted editing session on one document, shown by a text
// page in a window of the headless UI with editing begun. The steps (the
// driver's step language) come from a file or stdin. A file of the home's
// Documents is opened as the app opens a file of the local storage: bound to
// it by a remote document, imported through the converter, on a page of the
// home's document store (found again by a later session, listed by "velmora
// pages"); typing runs the page's quick save on the virtual clock, and "save"
// ends the editing (text into the store) and uploads the text, so the file
// gets the app's bytes (its encoding, a byte-order mark for UTF-8, UTF-8 when
// the encoding cannot hold the text). A file elsewhere is no storage file: its
// page lives in a scratch store for the session only and "save" writes the
// same bytes to it atomically. With --as, "save" writes that form instead.
// The document is printed as it would be saved: markup when styled, else
// plain text, or the --as form; --json prints the styled runs, the
// selection, the number of laid-out lines, and the document's dirty flag and
// encoding instead.
// The keyboard accessory bar sits above the keyboard (its verbs: keyboard,
// bar, panel, rotate, dump).
#include "App/AppSteps.hpp"
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"
#include "apps/velmora/PageClosing.hpp"
#include "apps/velmora/StepFiles.hpp"
#include "apps/velmora/TextFiles.hpp"

#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Dictionary/Prediction/VLNPredictionMenuSteps.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Pages/VLNTextPageDropServices.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNRTFPasteboardCodec.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewSteps.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <stdlib.h>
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

// The page of the store whose document is bound to the local file, if any.
VLNPagePtr pageOfLocalFile(const cd::ContextPtr& context, const ns::String& relative) {
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{})) {
        auto document = page->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto file = remote ? remote->pRemoteFile() : nullptr;
        if (file && file->pStorageType() == DXStorageTypeLocal && file->pPath() == relative) return page;
    }
    return nullptr;
}

// The session's page and where its text goes.
struct EditSession {
    cd::ContextPtr context;
    VLNPagePtr page;
    VLNDocumentPtr document;
    VLNRemoteDocumentPtr remote;
    bool onStorage = false;         // bound to a file of the local storage
    std::optional<ns::String> scratch;  // the scratch store's folder, removed at the end
    ~EditSession() {
        if (scratch) ns::FileManager::defaultManager().removeItemAtPath_error(*scratch, nullptr);
    }
};

// Opens the file on a page: the store's page of the file when there is one
// (its text read afresh from the file), else a new last page.
std::optional<std::string> openSession(const std::string& path, const ns::Data& bytes, ns::StringEncoding encoding, EditSession& session) {
    std::string failure;
    auto relative = pathInDocuments(path);
    DXFilePtr file;
    if (relative) {
        session.context = openDocumentStore(&failure);
        if (!session.context) return failure;
        ns::ErrorPtr error;
        bool answered = false;
        fileAt(*relative)->loadInfoWithCompletion([&](const DXFilePtr& fresh, const ns::ErrorPtr& loadError) {
            file = fresh;
            error = loadError;
            answered = true;
        });
        if (!await([&] { return answered; }) || !file)
            return "the file cannot be read: " + (error ? error->localizedDescription().UTF8String() : path);
        session.onStorage = true;
        session.page = pageOfLocalFile(session.context, *relative);
    } else {
        char folder[] = "/tmp/velmora-edit-XXXXXX";
        if (!::mkdtemp(folder)) return "no scratch folder for the session";
        session.scratch = ns::String(folder);
        session.context = openScratchDocumentStore(*session.scratch, &failure);
        if (!session.context) return failure;
    }
    if (session.page) {
        session.document = session.page->pDocument();
        session.remote = session.document->pRemoteDocument();
    } else {
        session.document = VLNDocument::insertIntoManagedObjectContext(session.context);
        session.remote = VLNRemoteDocument::insertIntoManagedObjectContext(session.context);
        session.document->setPRemoteDocument(session.remote);
        session.page = VLNPage::insertNextPageIntoManagedObjectContext(session.context);
        session.page->setPDocument(session.document);
        auto application = VLNApplication::fetchFromManagedObjectContext(session.context);
        if (!application) application = VLNApplication::insertIntoManagedObjectContext(session.context);
        if (!application->pCurrentPage()) application->setPCurrentPage(session.page);
    }
    const ns::String name = ns::String(path).lastPathComponent();
    if (file) session.remote->setPRemoteFile(file);
    session.remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
    session.remote->setPRemoteStatusCheckDate(ns::Date::now());
    session.remote->setPEncoding(encoding);
    session.remote->setPDirty(false);
    session.document->setPName(name);
    session.document->setPSourceFileName(name);
    session.document->setPContents(bytes);
    session.document->saveLocalCopy();  // the import judges the kind of file by the copy's extension
    VLNTextConverterPtr converted;
    bool answered = false;
    auto converter = VLNTextConverting::initWithContent_forVLNDocument_withCompletion(bytes, session.document, [&](const VLNTextConverterPtr& result) {
        converted = result;
        answered = true;
    });
    if (!converter || !await([&] { return answered; }) || !converted || converted->pContentType() != VLNContentTypeStyledText) {
        if (session.document->isInserted()) session.document->deleteLocalCopy();
        session.context->rollback();
        return "the file could not be imported as editable text";
    }
    session.document->setPTextConverter(converted);
    session.document->saveLocalCopy();
    if (!saveDocumentStore(session.context, &failure)) {
        session.context->rollback();
        return failure;
    }
    return std::nullopt;
}

// "save": the editing ends (the text goes into the store), then the text goes
// to the file; editing begins again for the steps that follow.
std::optional<ns::String> saveSession(EditSession& session, VLNTextDocumentViewController& page, const std::string& path,
                                      const std::string& form, const ns::String& title) {
    page.finishEditing();
    std::optional<ns::String> problem;
    if (!form.empty() || !session.onStorage) {
        std::optional<ns::Data> bytes;
        if (!form.empty()) {
            auto text = formOfView(*page.pTextView, form, title);
            if (!text) return ns::String(u"the text cannot be converted to RTF");
            bytes = ns::Data::fromString(*text);
        } else {
            bytes = session.remote->contentsForUpload();
        }
        ns::ErrorPtr writeError;
        if (!bytes || !bytes->writeToFile_options_error(ns::String(path), ns::DataWritingAtomic, &writeError))
            problem = ns::stringWithFormat("cannot save %s: %@", path.c_str(),
                                           writeError ? writeError->localizedDescription() : ns::String(u"the document has no text"));
    } else {
        bool answered = false;
        ns::ErrorPtr error;
        session.remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [&](const ns::ErrorPtr& uploadError) {
            error = uploadError;
            answered = true;
        });
        if (!await([&] { return answered; }))
            problem = ns::String(u"the upload did not finish");
        else if (error)
            problem = ns::stringWithFormat("cannot save %s: %@", path.c_str(), error->localizedDescription());
        std::string failure;
        if (!saveDocumentStore(session.context, &failure)) problem = ns::String(failure);
    }
    page.beginEditing();
    return problem;
}

// The session's page tells the prediction menu of selection changes, as the
// root screen's page services do through the bar.
class EditPageServices final : public VLNPageServices {
public:
    void textViewDidChangeSelection(VLNTextView& view) override { VLNDictionaryPredictionMenu::getInstance()->updateMenu(view); }
    // The session's page is the page on screen (drops reopen its keyboard).
    VLNDocumentViewController* getCurrentDocumentViewController() override { return page; }
    VLNDocumentViewController* page = nullptr;
};

int editCommand(const EditOptions& options) {
    const std::string path = resolvePath(options.file);
    if (auto problem = checkSize(path)) return fail(*problem);
    std::string error;
    auto decoded = decodeFile(path, &error);
    if (!decoded) return fail(error);
    auto steps = readSteps(options.steps, &error);
    if (!steps) return fail(error);
    // The editor's and the bar's verbs join the step language before the
    // script is read; "dump bar" prints at once, in step order.
    VLNTextViewSteps::registerStepVerbs();
    VLNAccessorySteps::registerStepVerbs([](const std::string& text) { std::cout << text << "\n" << std::flush; });
    VLNPredictionMenuSteps::registerStepVerbs([](const std::string& text) { std::cout << text << "\n" << std::flush; });
    AppSteps::registerStepVerbs([](const std::string& text) { std::cout << text << "\n" << std::flush; });
    ns::ErrorPtr stepError;
    auto script = ui::testing::StepScript::read(*steps, &stepError);
    if (!script) {
        std::cerr << "velmora: " << stepError->localizedDescription().UTF8String() << "\n";
        return kBadStepStatus;
    }

    // The session runs on a virtual clock that starts at the real one's
    // time: "wait" moves it at once, and the UI's timers (the quick save
    // among them) stay in order.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);

    if (options.device == "tablet") ui::Device::setProfile(ui::DeviceProfile::tablet());
    VLNEditorServices::registerSettingsDefaults();
    // The dictionary answers the editor as in the app: lookups and the prediction menu.
    VLNDictionary::getInstance()->retrieveCurrentLanguage();
    VLNDictionary::registerServices();
    VLNTextView::installDefaultParagraphStyle();
    // Copies carry RTF for other apps; their RTF is pasted in the editor's styles.
    VLNRTFPasteboardCodec::registerRTFPasteboardCodec();
    // Documents open through the formats' converter, as in the app.
    VLNTextConverter::registerAsFactory();
    auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(path), nullptr);
    if (!bytes) return fail("cannot read " + path);
    EditSession session;
    if (auto problem = openSession(path, *bytes, decoded->encoding, session)) return fail(*problem);

    auto pageServices = std::make_shared<EditPageServices>();
    VLNPageServicesRegistry::setShared(pageServices);
    VLNTextDropServicesRegistry::setShared(std::make_shared<VLNTextPageDropServices>());
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto page = std::make_shared<VLNTextDocumentViewController>();
    page->pManagedObjectContext = session.context;
    page->pDocument = session.document;
    page->pPage = session.page;
    pageServices->page = page.get();
    window->addSubview(page->view());
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    auto view = page->pTextView;
    // Style editing is the text page's own choice, as in the app: plain
    // documents take Command-B, I and U too.
    if (!view->pBaseFont) view->pBaseFont = ui::Font::fontWithName_size(ns::String(kDefaultFont), kDefaultSize);
    page->beginEditing();
    // The bar serves the view as it serves a text page's.
    VLNAccessorySteps::bindTextView(view);
    // The dictionary's lookups read this editor's text, as the root screen's current text view.
    auto standIn = std::make_shared<VLNCurrentTextViewStandIn>();
    standIn->setTextView(view);
    VLNDictionary::getInstance()->setPRootViewController(standIn);
    const ns::String title = ns::String(path).lastPathComponent().stringByDeletingPathExtension();

    ui::testing::Driver driver;
    ui::testing::StepSession steps_(driver);
    steps_.setTextView(view);
    steps_.setHook(u"save", [&]() { return saveSession(session, *page, path, options.form, title); });
    bool ran = script->runInSession(steps_, &stepError);
    driver.hideKeyboard();
    VLNDictionaryPredictionMenu::releaseInstance();
    VLNPageServicesRegistry::setShared(nullptr);
    VLNTextDropServicesRegistry::setShared(nullptr);
    VLNAccessorySteps::unbind();
    // Leaving the session ends the editing: the text is kept in the store.
    page->finishEditing();
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    if (session.scratch) session.document->deleteLocalCopy();
    if (!ran) {
        std::cerr << "velmora: " << stepError->localizedDescription().UTF8String() << "\n";
        return kBadStepStatus;
    }

    if (options.asJSON) {
        auto out = styledTextJSON(view->attributedText(), *view->pBaseFont);
        ns::Range selection = view->selectedRange();
        out["selection"] = {{"location", selection.location}, {"length", selection.length}};
        out["lines"] = view->countLines();
        out["dirty"] = session.remote->pDirty();
        if (auto encoding = session.remote->pEncoding())
            out["encoding"] = *encoding;
        else
            out["encoding"] = nullptr;
        std::cout << out.dump(2) << "\n";
    } else {
        auto form = formOfView(*view, options.form, title);
        if (!form) return fail("the text cannot be converted to RTF");
        std::cout << *form;
    }
    return 0;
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
    edit->callback([&context] { context.action = [] { return editCommand(options); }; });
}

CommandGroup editCommandsGroup("edit", registerEditCommands);

}  // namespace

}  // namespace velmora
