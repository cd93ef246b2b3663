// "velmora share menu|copy|export|save-as FILE": opens FILE (relative to
// Documents) as the current page through the app's opening flow, presents
// the share menu for it and drives it as a user would; the choosers are
// answered from the flags and the save panel's answer is played here: the
// bytes the menu provides are written to --dest on the chosen storage.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"
#include "apps/velmora/PrintPreviewRun.hpp"
#include "apps/velmora/SavePanelAnswer.hpp"
#include "apps/velmora/ShareMenuSession.hpp"
#include "apps/velmora/StepFiles.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/Print/VLNExportMetaDataSteps.hpp"
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/StepScript.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

// Opens a document in the app, brings up its share menu and carries out one menu action: showing
// the rows, copying, exporting or saving under a new name. The commands run inside withMenu, which
// presents the menu beforehand and dismisses it afterwards. Export and save-as work out their
// destination before the app run starts, pass through any editor, preview or alert that comes up,
// and end in answerPanel, which waits for the save panel and prints the written path. The "share"
// subcommand is created on the first call and found again on later ones, so several groups can add
// to it in any order.
CLI::App* shareCommand(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == "share") return sub;
    auto* share = app.add_subcommand("share", "The share menu of a document, and shared items");
    share->require_subcommand(1);
    return share;
}

namespace {

using Json = nlohmann::ordered_json;

// How long the save panel may take to come up after the menu's choice.
constexpr double cPanelWait = 5.0;

// One record serves all four subcommands. A field whose option the chosen subcommand does not have
// keeps its default, so copy runs with json false and storage "local".
struct ShareArguments {
    std::string file;
    std::string format;
    std::string dest;
    std::string storage = "local";
    std::string script;
    bool useUTF8 = false;
    bool replace = false;
    bool json = false;
};

// A destination inside the storage: no absolute paths, no "..", no empty parts.
std::optional<ns::String> destinationPath(const std::string& dest) {
    // The empty text is ruled out first because the next test reads its first character.
    if (dest.empty() || dest[0] == '/') return std::nullopt;
    ns::String normalised;
    for (const auto& part : ns::String(dest).componentsSeparatedByString(u"/")) {
        // Doubled and trailing slashes leave an empty part, so "a//b" and "a/" are refused just
        // like "../a". One bad part refuses the whole path; nothing is silently cleaned up.
        if (part.isEmpty() || part == u"." || part == u"..") return std::nullopt;
        normalised = normalised.isEmpty() ? part : normalised.stringByAppendingString(u"/").stringByAppendingString(part);
    }
    return normalised;
}

// Where the arguments send the save panel: a path inside the storage
// (inside its top folder for the cloud container) whose folders exist;
// nil after setting the message.
std::optional<SaveDestination> destinationOf(const ShareArguments& args, std::string* message) {
    auto relative = destinationPath(args.dest);
    if (!relative) {
        *message = "the destination leads out of the storage: " + args.dest;
        return std::nullopt;
    }
    // "notes/a.txt" gives the parent "notes" and the name "a.txt". A bare "a.txt" gives an empty
    // parent, which stands for the storage's top and needs no folder check.
    const ns::String parent = relative->stringByDeletingLastPathComponent();
    const bool cloud = args.storage == "icloud";
    if (cloud && !parent.isEmpty()) {
        *message = "the cloud storage takes files in its top folder only";
        return std::nullopt;
    }
    // Folders are not created here: a missing one ends the command before the document is opened.
    if (!cloud && !parent.isEmpty() && !isFolder(parent)) {
        *message = "no such folder: " + std::string(parent.UTF8String());
        return std::nullopt;
    }
    // An existing file is replaced, as the user confirms the panel's question.
    return SaveDestination{cloud ? DXStorageTypeICloud : DXStorageTypeLocal, parent, relative->lastPathComponent(), true};
}

// One app run: opens the file, presents the menu and gives it to `work`.
int withMenu(const std::string& credentials, const std::string& path, const std::function<int(AppSession&, VLNShareViewController&)>& work) {
    return runApp(credentials, [&](AppSession& app) {
        std::string problem;
        auto menu = presentShareMenuForFile(app, path, &problem);
        // Without a menu `work` is not called and there is nothing to dismiss; the message set by
        // presentShareMenuForFile becomes the error.
        if (!menu) return fail(problem);
        const int status = work(app, *menu);
        // The status is kept in a variable so that the menu is dismissed after a failed `work`
        // too, not just after a successful one.
        dismissShareMenu(app);
        return status;
    });
}

// The alert on screen, if any, as one line.
std::optional<std::string> alertLine() {
    auto lines = alertsOnScreen();
    if (lines.empty()) return std::nullopt;
    // With several lines the last one is taken, since callers report a single reason.
    return lines.back();
}

// Taps the button of the top alert with the key's text; false without one.
bool answerAlert(AppSession& app, const char16_t* key) {
    ui::testing::Driver driver;
    auto alert = driver.topAlert();
    if (!alert) return false;
    // Buttons are compared by their whole shown text, so the key is turned into the current
    // language's text before the search.
    const ns::String title = ns::LocalizedString(key);
    for (std::size_t index = 0; index < alert->buttonTitles.size(); ++index) {
        if (alert->buttonTitles[index] != title) continue;
        driver.tapAlertButton(static_cast<ns::Integer>(index));
        // The alert's transition time has to pass before settling, because callers look for the
        // save panel right after this returns.
        driver.advanceBy(ui::cAlertTransitionDuration);
        app.settle();
        return true;
    }
    // Reached when an alert is up but has no such button. Nothing is tapped, so the alert stays
    // and the caller can still report its text.
    return false;
}

// The save panel the menu brought up, walked to the destination by steps:
// the panel writes the storage's bytes and reports the file to the menu.
// Prints the written path.
int answerPanel(AppSession& app, const SaveDestination& destination, const ShareArguments& args) {
    // The panel comes once the screen before it (the print preview) has gone.
    ns::RunLoop::main().runUntil([] { return savePanelOnScreen() || alertLine(); }, cPanelWait);
    // The wait also ends on an alert or after cPanelWait seconds, so the panel has to be looked
    // for again. An alert's text is the more useful reason and comes first; the general message is
    // for when neither appeared.
    if (!savePanelOnScreen()) {
        if (auto line = alertLine()) return fail(*line);
        return fail("nothing to save");
    }
    SavedThroughPanel saved;
    // This has to succeed before the lines below use `saved`: they dereference its file and print
    // its byte count.
    if (auto problem = answerSavePanel(app, destination, saved)) return fail(*problem);
    const std::string path = pathOnStorage(destination.storage, *saved.file);
    if (args.json) {
        std::cout << Json{{"storage", args.storage}, {"path", path}, {"bytes", saved.bytes}}.dump() << "\n";
    } else {
        std::cout << shownName(path) << "\n";
    }
    return 0;
}

// Walks the menu's table section by section and reads the cells without tapping them, so no share
// action starts. Plain text is printed along the way, while JSON is collected and printed once at
// the end so that the output is a single document.
int menuCommand(const std::string& credentials, const ShareArguments& args) {
    return withMenu(credentials, args.file, [&](AppSession&, VLNShareViewController& menu) {
        auto table = menu.tableView();
        Json sections = Json::array();
        for (ns::Integer section = 0; section < table->numberOfSections(); ++section) {
            Json rows = Json::array();
            const std::string header = table->titleForHeaderInSection(section).value_or(u"").UTF8String();
            if (!args.json) std::cout << header << "\n";
            for (ns::Integer row = 0; row < table->numberOfRowsInSection(section); ++row) {
                auto cell = table->displayRowAtIndexPath({section, row});
                const std::string title = cell->textLabel()->text().value_or(u"").UTF8String();
                const std::string subtitle = cell->detailTextLabel()->text().value_or(u"").UTF8String();
                // A row counts as off when its cell has no selection style; the menu itself is not
                // asked whether the action would work.
                const bool enabled = cell->selectionStyle() != ui::TableViewCellSelectionStyle::None;
                if (args.json) rows.push_back({{"title", title}, {"subtitle", subtitle}, {"enabled", enabled}});
                else std::cout << "  " << (enabled ? "" : "(off) ") << title << ": " << subtitle << "\n";
            }
            if (args.json) sections.push_back({{"title", header}, {"rows", rows}});
        }
        if (args.json) std::cout << Json{{"title", menu.title().UTF8String()}, {"sections", sections}}.dump(2) << "\n";
        return 0;
    });
}

int copyCommand(const std::string& credentials, const ShareArguments& args) {
    return withMenu(credentials, args.file, [&](AppSession& app, VLNShareViewController& menu) {
        // Checked before the pasteboard is touched, so a refused copy leaves its content as it
        // was.
        if (menu.isPreviewPage()) return fail("copy: the page shows no text");
        // Emptied first, so that a Copy which puts nothing there prints an empty line and not some
        // earlier text.
        ui::Pasteboard::generalPasteboard()->setString(u"");
        menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_Copy_Label"));
        app.settle();
        std::cout << ui::Pasteboard::generalPasteboard()->string().value_or(u"").UTF8String() << "\n";
        return 0;
    });
}

// Turns the words of --format into the menu's format keys. The words here and in the option's
// check in registerShareCommands must stay the same: exportCommand looks them up with at(), which
// throws for a word that is missing.
const std::map<std::string, const char16_t*>& formatKeys() {
    static const std::map<std::string, const char16_t*> keys = {
        {"epub", u"VLN_Share_Format_EPUB"}, {"html", u"VLN_Share_Format_HTML"}, {"pdf", u"VLN_Share_Format_PDF"},
        {"rtf", u"VLN_Share_Format_RTF"},   {"markup", u"VLN_Share_Format_Markdown"}, {"txt", u"VLN_Share_Format_TXTPlain"}};
    return keys;
}

// Runs the step script on the metadata editor, then taps its export button.
std::optional<std::string> driveMetaDataEditor(AppSession& app, VLNShareViewController& menu, const std::string& scriptSource) {
    auto navigation = menu.navigationController();
    // The editor is expected on top of the menu's navigation stack. With no navigation controller
    // or another screen on top the cast gives null, and an alert's text is then preferred as the
    // reason.
    auto editor = std::dynamic_pointer_cast<VLNExportMetaDataViewController>(navigation ? navigation->topViewController() : nullptr);
    if (!editor) return alertLine().value_or("the metadata editor did not open");
    if (!scriptSource.empty()) {
        std::string error;
        auto bytes = readSteps(scriptSource, &error);
        if (!bytes) return error;
        // The editor's own verbs are registered before the script is read and run, so that its
        // steps can use them.
        VLNExportMetaDataSteps::registerStepVerbs();
        ns::ErrorPtr failure;
        auto script = ui::testing::StepScript::read(*bytes, &failure);
        ui::testing::Driver driver;
        ui::testing::StepSession session(driver);
        // A script that cannot be read and a step that fails both end here, before the export
        // button is tapped, so no export follows a half-run script.
        if (!script || !script->runInSession(session, &failure)) return failure->localizedDescription().UTF8String();
        app.settle();
        // A script that ends on a detail screen closes it, which saves its value.
        if (navigation->topViewController() != editor) navigation->popToViewController_animated(editor, false);
        app.settle();
    }
    // An empty script source skips straight to this tap, so the export then uses what the editor
    // holds on opening.
    editor->pExportButton->performTap();
    app.settle();
    return std::nullopt;
}

int exportCommand(const std::string& credentials, const ShareArguments& args) {
    std::string message;
    // Done before withMenu, so a bad --dest fails without starting the app or opening the
    // document.
    auto destination = destinationOf(args, &message);
    if (!destination) return fail(message);
    return withMenu(credentials, args.file, [&](AppSession& app, VLNShareViewController& menu) {
        if (menu.isPreviewPage()) return fail("export: the page shows no text to export");
        const ns::String key = formatKeys().at(args.format);
        const auto offered = menu.exportFormatKeys();
        // The menu decides which formats this text can have. A word the parser accepts, such as
        // "epub", can still be refused here.
        if (std::find(offered.begin(), offered.end(), key) == offered.end())
            return fail("export: the format " + args.format + " is not offered for this text");
        menu.exportWithFormatKey(key);
        app.settle();
        // EPUB and PDF have a screen of their own between the choice and the save panel, and it
        // must be finished first. With "html" both branches are skipped and the code goes straight
        // to the alert check. The --script steps are used in this branch only.
        if (key == ns::String(u"VLN_Share_Format_EPUB"))
            if (auto problem = driveMetaDataEditor(app, menu, args.script)) return fail("export: " + *problem);
        if (key == ns::String(u"VLN_Share_Format_PDF"))
            if (auto problem = finishPrintPreview(app, menu, PreviewRange{}, std::string())) return fail("export: " + *problem);
        // Without --utf8 the question is left unanswered, and its text becomes the error on the
        // next line.
        if (!savePanelOnScreen() && args.useUTF8 && answerAlert(app, u"VLN_Share_UseUTF8")) app.settle();
        // Having neither panel nor alert is no failure yet: answerPanel goes on waiting for one of
        // them.
        if (!savePanelOnScreen() && alertLine()) return fail("export: " + *alertLine());
        return answerPanel(app, *destination, args);
    });
}

int saveAsCommand(const std::string& credentials, const ShareArguments& args) {
    std::string message;
    auto destination = destinationOf(args, &message);
    if (!destination) return fail(message);
    return withMenu(credentials, args.file, [&](AppSession& app, VLNShareViewController& menu) {
        menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_Save_Label"));
        app.settle();
        // With both flags given, UTF-8 is tried first. The replacement button is looked for only
        // if the panel is still not up, so --utf8 wins over --replace when its button brings the
        // panel.
        if (!savePanelOnScreen() && args.useUTF8) answerAlert(app, u"VLN_Share_UseUTF8");
        if (!savePanelOnScreen() && args.replace) answerAlert(app, u"VLN_Share_ReplaceCharacters");
        if (!savePanelOnScreen() && alertLine()) return fail("save-as: " + *alertLine());
        // The page kind and the document are read before the panel is answered, so the report
        // below does not depend on what saving does to the menu.
        const bool textPage = !menu.isPreviewPage();
        auto document = menu.pDocument;
        // A failed save returns here, so a binding is reported only after the file was written and
        // its path printed.
        if (int status = answerPanel(app, *destination, args); status != 0) return status;
        if (textPage && document) {
            auto remote = document->pRemoteDocument();
            // Either link may be missing. Without a remote document there is no file, the bound
            // path stays empty and the JSON encoding is 0.
            auto file = remote ? remote->pRemoteFile() : nullptr;
            const std::string name = document->pName().value_or(u"").UTF8String();
            const std::string bound = file ? pathOnStorage(destination->storage, *file) : std::string();
            // With --json this is a second object on its own line, after the one answerPanel
            // printed, so a reader has to parse the output line by line.
            if (args.json) std::cout << Json{{"name", name}, {"boundTo", bound}, {"encoding", remote ? remote->pEncoding().value_or(0) : 0}}.dump() << "\n";
            else std::cout << "bound: " << shownName(name) << " (" << args.storage << ":/" << shownName(bound) << ")\n";
        }
        return 0;
    });
}

void registerShareCommands(CLI::App& app, HostContext& context) {
    CLI::App* share = shareCommand(app);
    // The options bind to the fields of this one record, so the lambdas hold the pointer and not a
    // copy: a copy made now would miss the parsed values.
    auto args = std::make_shared<ShareArguments>();
    auto addFile = [args](CLI::App* command) {
        command->add_option("FILE", args->file, "The document, relative to Documents")->required();
    };

    auto* menu = share->add_subcommand("menu", "The share menu's sections and rows for FILE's page");
    addFile(menu);
    menu->add_flag("--json", args->json, "JSON output");
    // Parsing only stores the action. The credentials are read from the context when the action
    // runs, so they may be set after this point, but the context itself must outlive the action
    // because it is captured by reference.
    menu->callback([&context, args] { context.action = [&context, args] { return menuCommand(context.credentials, *args); }; });

    auto* copy = share->add_subcommand("copy", "The menu's Copy; prints the pasteboard's text");
    addFile(copy);
    copy->callback([&context, args] { context.action = [&context, args] { return copyCommand(context.credentials, *args); }; });

    auto addDestination = [args](CLI::App* command) {
        command->add_option("--dest", args->dest, "Path of the new file in the storage")->required();
        // Left out, the storage stays "local". The check lets only these two words through, which
        // is why destinationOf tests for "icloud" alone and treats the rest as local.
        command->add_option("--storage", args->storage, "local or icloud")->check(CLI::IsMember({"local", "icloud"}));
        command->add_flag("--utf8", args->useUTF8, "When the text's encoding cannot hold it, save as UTF-8");
        command->add_flag("--json", args->json, "JSON output");
    };
    auto* exporting = share->add_subcommand("export", "Export File: FILE's text in another format to a storage");
    addFile(exporting);
    exporting->add_option("--format", args->format, "epub, html, pdf, rtf, markup or txt")
        ->required()
        ->check(CLI::IsMember({"epub", "html", "pdf", "rtf", "markup", "txt"}));
    exporting->add_option("--script", args->script, "Steps run on the EPUB metadata editor before exporting (file or -)");
    addDestination(exporting);
    exporting->callback([&context, args] { context.action = [&context, args] { return exportCommand(context.credentials, *args); }; });

    auto* saveAs = share->add_subcommand("save-as", "Save As: FILE's document under a new name in a storage");
    addFile(saveAs);
    addDestination(saveAs);
    saveAs->add_flag("--replace", args->replace, "When the text's encoding cannot hold it, replace those characters");
    saveAs->callback([&context, args] { context.action = [&context, args] { return saveAsCommand(context.credentials, *args); }; });
}

CommandGroup shareCommandsGroup("share", registerShareCommands);

}  // namespace

}  // namespace velmora
