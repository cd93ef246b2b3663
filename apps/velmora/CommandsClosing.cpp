// "velmora close [PAGE] [--save|--discard|--save-as PATH] [--json]": one app
// run that closes the current page (or the page with that index) as the
// close button does. The flags answer the questions the close may ask: the
// save question of an untitled text (--save keeps it as Documents/NAME.txt,
// or under the next free number when that name is taken,
// --save-as PATH, --discard) and the save-error alert of a storage file
// whose changes did not reach it (--save retries, --save-as PATH, --discard
// keeps the file's older contents). Without an answer the question prints
// "velmora: alert: TITLE: MESSAGE" and the run exits 2 with nothing closed.
// A page whose upload is running closes once the upload ends. Prints
// "closed N: NAME (kept|deleted)" (kept: it stays as a closed document) and
// the page now shown as "shown N: NAME (KIND)".
//
// "velmora closed [--json]": the closed documents, the most recently closed
// first: "DATE NAME (STORAGE:/PATH)".
#include "apps/velmora/CloseCommand.hpp"
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/SavePanelAnswer.hpp"
#include "App/LocalItems.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/UUID.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

// How long an upload or a save may take before the close gives up waiting.
constexpr double cAnswerSeconds = 120.0;
// How long a page saved through the panel may take to close.
constexpr double cPanelSeconds = 5.0;

std::shared_ptr<NYXAlertView> topAlert() {
    auto shown = NYXAlertView::visibleAlertViews();
    return shown.empty() ? nullptr : std::dynamic_pointer_cast<NYXAlertView>(shown.back());
}

// The button that answers the question with the options' flag; nil without one.
std::optional<ns::Integer> answerFor(const NYXAlertView& alert, const CloseOptions& options) {
    const ns::String title = alert.title().value_or(ns::String());
    const bool saveAs = !options.saveAs.empty();
    if (title == ns::LocalizedString(u"VLN_Dialog_DocumentNotSaved_Title")) {
        if (options.save || saveAs) return 1;  // Save
        if (options.discard) return 2;         // Don't Save
    } else if (title == ns::LocalizedString(u"VLN_Doc_DocumentError")) {
        if (options.save) return 1;     // Retry
        if (saveAs) return 2;           // Save As
        if (options.discard) return 3;  // Discard Changes
    }
    return std::nullopt;
}

// The first name of Documents that no item has, for the file an untitled
// text is saved to: "Untitled 1.txt" when free, else the number at the end
// of the name counted on ("Untitled 2.txt", …), else " 2", " 3", … added.
ns::String freeNameInDocuments(const ns::String& proposed) {
    auto& files = ns::FileManager::defaultManager();
    const ns::String documents = ns::Sandbox::documentsPath();
    auto taken = [&](const ns::String& name) { return files.fileExistsAtPath(documents.stringByAppendingPathComponent(name)); };
    const ns::String first = proposed.stringByAppendingString(u".txt");
    if (!taken(first)) return first;
    const std::string stem = proposed.UTF8String();
    const auto space = stem.find_last_of(' ');
    const bool numbered = space != std::string::npos && space + 1 < stem.size() && space + 10 > stem.size() &&
                          stem.find_first_not_of("0123456789", space + 1) == std::string::npos;
    const std::string base = numbered ? stem.substr(0, space) : stem;
    const long start = numbered ? std::stol(stem.substr(space + 1)) + 1 : 2;
    for (long number = start; number < start + 10000; ++number) {
        const ns::String candidate(base + " " + std::to_string(number) + ".txt");
        if (!taken(candidate)) return candidate;
    }
    return ns::String(base + " " + ns::UUID().UUIDString().UTF8String() + ".txt");
}

std::string lineOf(const NYXAlertView& alert) {
    std::string line = alert.title().value_or(ns::String()).UTF8String();
    if (auto message = alert.message()) line += ": " + message->UTF8String();
    return line;
}

}  // namespace

int closePageInApp(AppSession& app, const CloseOptions& options) {
    auto context = app.delegate->managedObjectContext();
    VLNPagePtr page;
    if (options.page < 0) {
        page = app.root->currentPage();
    } else {
        for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{}))
            if (!each->pIsEmptyPage() && each->pIndex() == options.page) page = each;
    }
    if (!page || page->pIsEmptyPage()) {
        if (options.quiet) return fail("no page with index " + std::to_string(options.page));
        return fail(options.page < 0 ? "close: no page is open" : "close: no page " + std::to_string(options.page));
    }
    const ns::Integer index = page->pIndex().value_or(0);
    auto document = page->pDocument();
    const std::string name = document ? document->pDisplayName().UTF8String() : "";

    // Where the save panel goes when the answer brings it up (Save of an
    // untitled text, Save As); a storage file's Retry writes without it.
    std::optional<SaveDestination> destination;
    if (!options.saveAs.empty()) {
        auto inside = pathInsideStorage(options.saveAs);
        if (!inside || inside->isEmpty()) return fail("close: the path leads out of Documents: " + options.saveAs);
        const ns::String parent = inside->stringByDeletingLastPathComponent();
        if (!parent.isEmpty() && !isFolder(parent)) return fail("close: no such folder: " + parent.UTF8String());
        destination = SaveDestination{DXStorageTypeLocal, parent, inside->lastPathComponent(), false};
    } else if (options.save) {
        // An untitled text is saved under its name; a file that has it already is never the answer.
        std::optional<ns::String> typed;
        if (document && !document->pRemoteDocument()) typed = freeNameInDocuments(document->pDisplayName().stringByDeletingPathExtension());
        destination = SaveDestination{DXStorageTypeLocal, ns::String(), typed, false};
    }

    auto& loop = ns::RunLoop::main();
    auto closed = [&] { return page->isDeleted(); };
    app.root->deletePage_animated(page, false);
    app.settle();
    int exitStatus = 0;
    std::optional<std::string> panelProblem;
    bool panelAnswered = false;
    for (int round = 0; round < 8 && !closed(); ++round) {
        // A running upload decides by itself.
        loop.runUntil([&] { return closed() || !app.root->pWaitingForSaveAlertVisible; }, cAnswerSeconds);
        app.settle();
        if (closed()) break;
        if (destination && !panelAnswered && (savePanelOnScreen() || !topAlert())) {
            // The answer brought the save panel up: the user walks it to the destination.
            panelAnswered = true;
            SavedThroughPanel saved;
            panelProblem = answerSavePanel(app, *destination, saved);
            // The saved page closes once the panel has gone.
            if (!panelProblem) loop.runUntil([&] { return closed() || topAlert(); }, cPanelSeconds);
            continue;
        }
        auto alert = topAlert();
        if (!alert) break;
        auto answer = answerFor(*alert, options);
        if (!answer) {
            std::cerr << "velmora: alert: " << lineOf(*alert) << "\n";
            playSteps(app, "alert 0\n");
            exitStatus = 2;
            break;
        }
        if (auto problem = playSteps(app, "alert " + std::to_string(*answer) + "\n")) return fail("close: " + *problem);
    }
    app.settle();
    if (!closed()) {
        if (exitStatus != 0) return exitStatus;
        return fail("close: the page stayed open" + (panelProblem ? ": " + *panelProblem : std::string()));
    }
    // Closed on screen is not closed: the next run shows what the store holds.
    if (ns::ErrorPtr error; context && !NSManagedObjectContext_NYXAdditions::save(context, &error) && context->hasChanges())
        return fail("close: the page stays open: the document store could not save its closing (" +
                    (error ? error->localizedDescription().UTF8String() : std::string("unknown error")) + ")");
    const bool kept = document && !document->isDeleted() && document->pCloseDate();
    if (options.quiet) return 0;
    const PageReport shown = describeCurrentPage(app);
    if (options.json) {
        std::cout << nlohmann::json{{"closed", index}, {"name", name}, {"kept", kept},
                                    {"shown", {{"page", shown.index}, {"name", shown.name}, {"kind", shown.kind}}}}
                         .dump(2)
                  << "\n";
        return 0;
    }
    std::cout << "closed " << index << ": " << shownName(name) << " (" << (kept ? "kept" : "deleted") << ")\n";
    std::cout << "shown " << shown.index << ": " << shownName(shown.name) << " (" << shown.kind << ")\n";
    return 0;
}

void addCloseAnswerFlags(CLI::App& command, CloseOptions& options) {
    auto* save = command.add_flag("--save", options.save, "Answer a save question with Save (untitled) or Retry (storage file)");
    auto* discard = command.add_flag("--discard", options.discard, "Answer a save question with Don't Save or Discard Changes");
    auto* saveAs = command.add_option("--save-as", options.saveAs, "Answer a save question by saving to PATH in Documents");
    save->excludes(discard)->excludes(saveAs);
    discard->excludes(saveAs);
}

namespace {

int listClosed(bool json) {
    std::string failure;
    auto context = openDocumentStore(&failure);
    if (!context) return fail(failure);
    auto formatter = std::make_shared<ns::DateFormatter>();
    formatter->setDateFormat(u"yyyy-MM-dd HH:mm:ss");
    nlohmann::json out = nlohmann::json::array();
    for (const auto& document :
         VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{})) {
        auto remote = document->pRemoteDocument();
        auto file = remote ? remote->pRemoteFile() : nullptr;
        const std::string date = formatter->stringFromDate(*document->pCloseDate()).UTF8String();
        const std::string name = document->pDisplayName().UTF8String();
        const std::string path = file ? file->pPath().value_or(ns::String()).UTF8String() : "";
        const std::string storage = file ? file->pStorageType().value_or(ns::String()).UTF8String() : "";
        if (json)
            out.push_back({{"closed", date}, {"name", name}, {"storage", storage}, {"path", path}});
        else
            std::cout << date << " " << shownName(name) << " (" << storage << ":/" << shownName(path) << ")\n";
    }
    if (json) std::cout << out.dump(2) << "\n";
    return 0;
}

void registerClosingCommands(CLI::App& app, HostContext& context) {
    static CloseOptions options;
    auto* close = app.add_subcommand("close", "Run the app once and close the current page or the page PAGE");
    close->add_option("PAGE", options.page, "The page's index (as launch lists it); the current page when left out");
    addCloseAnswerFlags(*close, options);
    close->add_flag("--json", options.json, "Print the result as JSON");
    close->callback([&context] {
        context.action = [&context] { return runApp(context.credentials, [](AppSession& session) { return closePageInApp(session, options); }); };
    });

    static bool closedJson = false;
    auto* closed = app.add_subcommand("closed", "List the closed documents, the most recently closed first");
    closed->add_flag("--json", closedJson, "Print the list as JSON");
    closed->callback([&context] { context.action = [] { return listClosed(closedJson); }; });
}

CommandGroup closingCommandsGroup("close", registerClosingCommands);

}  // namespace

}  // namespace velmora
