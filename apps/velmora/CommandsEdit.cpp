// "velmora edit FILE [--steps STEPSFILE|-] [--as markup|text|html|rtf]
// [--json]": a scripted editing session on one document in a text view of
// the headless UI. The steps (the driver's step language) come from a file or
// stdin; "save" writes the document back. The document is printed as it
// would be saved: markup when it is styled, else plain text, or in the form
// --as names (which "save" then writes too); --json prints the styled runs,
// the selection and the number of laid-out lines instead. The view is the
// editor's own text view, on the editor settings' defaults, with the typing
// rules a text page puts to it.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/StepFiles.hpp"
#include "apps/velmora/TextFiles.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewSteps.hpp"
#include "Editor/TextView/VLNTextViewTypingDelegate.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"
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

// The session's document: the text view and how its text is saved.
struct EditedDocument {
    std::shared_ptr<VLNTextView> view;
    ui::FontPtr font;
    bool styled = false;
    std::string form;
    ns::String title;

    // The bytes in the chosen form; nil when the RTF conversion failed.
    std::optional<std::string> savedForm() const {
        if (form == "rtf") {
            auto bytes = view->getRTF();
            if (!bytes) return std::nullopt;
            return std::string(bytes->asStringView());
        }
        if (form == "html") return view->getHTMLWithTitle(title).UTF8String();
        if (form == "markup" || (form.empty() && styled)) return view->getZVMarkdown().UTF8String();
        return view->getPlainText().UTF8String();
    }
};

int editCommand(const EditOptions& options) {
    const std::string path = resolvePath(options.file);
    if (auto problem = checkSize(path)) return fail(*problem);
    std::string error;
    auto decoded = decodeFile(path, &error);
    if (!decoded) return fail(error);
    auto steps = readSteps(options.steps, &error);
    if (!steps) return fail(error);
    // The editor's verbs join the step language before the script is read.
    VLNTextViewSteps::registerStepVerbs();
    ns::ErrorPtr stepError;
    auto script = ui::testing::StepScript::read(*steps, &stepError);
    if (!script) {
        std::cerr << "velmora: " << stepError->localizedDescription().UTF8String() << "\n";
        return kBadStepStatus;
    }

    // The session runs on a virtual clock that starts at the real one's
    // time: "wait" moves it at once, and the UI's timers stay in order.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);

    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    EditedDocument document;
    document.font = ui::Font::fontWithName_size(ns::String(kDefaultFont), kDefaultSize);
    document.styled = NSString_NYXAdditions::isZVMarkdownByTag(decoded->text);
    document.form = options.form;
    document.title = ns::String(path).lastPathComponent().stringByDeletingPathExtension();
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    document.view = VLNTextView::textViewWithFrame(ui::Screen::mainScreen().bounds());
    // As the text page does once its text is loaded.
    document.view->pEnableSelection = true;
    document.view->setFont(document.font);
    document.view->setAllowsEditingTextAttributes(document.styled);
    // The document's base font, as the text page sets it with the text:
    // markup reads in it, font sizes and pinches restyle relative to it.
    document.view->pBaseFont = document.font;
    document.view->setText(decoded->text);
    window->addSubview(document.view);
    // The text page's delegate answers: return continues lists and prefixes.
    auto typingRules = std::make_shared<VLNTextViewTypingDelegate>(document.view);
    document.view->setDelegate(typingRules);

    ui::testing::Driver driver;
    ui::testing::StepSession session(driver);
    session.setTextView(document.view);
    session.setHook(u"save", [&]() -> std::optional<ns::String> {
        ns::ErrorPtr writeError;
        auto form = document.savedForm();
        if (!form) return ns::String(u"the text cannot be converted to RTF");
        ns::Data bytes = ns::Data::fromString(*form);
        if (!bytes.writeToFile_options_error(ns::String(path), ns::DataWritingAtomic, &writeError))
            return ns::stringWithFormat("cannot save %s: %@", path.c_str(),
                                        writeError ? writeError->localizedDescription() : ns::String(u"unknown error"));
        return std::nullopt;
    });
    bool ran = script->runInSession(session, &stepError);
    driver.hideKeyboard();
    if (!ran) {
        std::cerr << "velmora: " << stepError->localizedDescription().UTF8String() << "\n";
        return kBadStepStatus;
    }

    if (options.asJSON) {
        auto out = styledTextJSON(document.view->attributedText(), *document.view->pBaseFont);
        ns::Range selection = document.view->selectedRange();
        out["selection"] = {{"location", selection.location}, {"length", selection.length}};
        out["lines"] = document.view->countLines();
        std::cout << out.dump(2) << "\n";
    } else {
        auto form = document.savedForm();
        if (!form) return fail("the text cannot be converted to RTF");
        std::cout << *form;
    }
    return 0;
}

void registerEditCommands(CLI::App& app, HostContext& context) {
    static EditOptions options;
    auto* edit = app.add_subcommand("edit", "Edit a document in a text view with scripted steps (type, select, key, menu, cursor, select-unit, copy, cut, copy-all, save …)");
    edit->add_option("FILE", options.file, "The document: a file of Documents, else a path")->required();
    edit->add_option("--steps", options.steps, "File of steps, one per line, or - for stdin");
    edit->add_option("--as", options.form, "What is printed and saved: markup, text, html or rtf (default: markup when styled)")
        ->check(CLI::IsMember({"markup", "text", "html", "rtf"}));
    edit->add_flag("--json", options.asJSON, "Print the styled runs and the selection as JSON");
    edit->callback([&context] { context.action = [] { return editCommand(options); }; });
}

CommandGroup group("edit", registerEditCommands);

}  // namespace

}  // namespace velmora
