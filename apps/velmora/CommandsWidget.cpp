// The Home-screen widget and its Intents extension, run headless over the
// app group the app writes:
//   "velmora widget add --document ID [--method N] [--rotation N]
//   [--font-size N] [--theme N] [--compact] [--show-date]" places a widget
//   showing a document (prints its id); "widget list [--json]" and
//   "widget remove WID" manage the placed widgets;
//   "widget timeline [--widget WID] [--repeat N] [--debug] [--json]" asks the
//   provider for N timelines per placed widget in this one process (so
//   rotation advances); "widget snapshot [--widget WID] [--preview] [--json]"
//   and "widget placeholder" make those entries;
//   "widget view --widget WID [--json]" prints the view's display values;
//   "widget documents [--json]" lists the Intents extension's choices;
//   "widget tap --widget WID" runs the app once with the activity a tap on
//   the widget hands it and prints the page it shows (exit 1: the overview).
// The widget commands run with the extension's bundle (its texts) as the main
// bundle, as the extension's own process has it; a tap runs the app's.
// The extensions' diagnostic "VLNW." lines go to stderr, the results to stdout.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"

#include "Extensions/Intents/IntentHandler.hpp"
#include "Extensions/Widget/VLNZeredezWidgetView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Services/WidgetCenter.hpp"
#include "Platform/UI/UserActivity.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// One instance serves all the widget subcommands, which bind their options to it; a run parses
// just one of them, so they don't disturb each other. Zero in method, rotation, fontSize and theme
// means "not given" to addCommand, and an empty widget means every placed widget, or the first one
// for a tap.
struct WidgetArguments {
    std::string document;
    int method = 0;
    int rotation = 0;
    int fontSize = 0;
    int theme = 0;
    bool compact = false;
    bool showDate = false;
    std::string widget;
    int repeat = 1;
    bool debug = false;
    bool preview = false;
    bool json = false;
};

// The quoted T and Z are literal text in the format, so the formatter does not check them against
// the zone. Setting UTC is what makes the Z true. The start of 1970 in UTC gives
// "1970-01-01T00:00:00Z"; fractions of a second are not shown.
std::string utcText(const ns::Date& date) {
    auto formatter = ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd'T'HH:mm:ss'Z'");
    formatter.setTimeZoneName(u"UTC");
    return formatter.stringFromDate(date).UTF8String();
}

// The widget centre's record of the placed widgets of our kind, or the one asked for.
bool placedWidgets(const std::string& only, std::vector<svc::PlacedWidget>* widgets) {
    // Filled by the call in the loop's head and looked at after the loop.
    ns::ErrorPtr error;
    for (auto& widget : svc::WidgetCenter::shared().currentConfigurations(&error)) {
        // Widgets without a configuration are dropped here, which is what allows the callers to
        // dereference widget.configuration without a test of their own.
        if (widget.widget.kind != VLNZeredezWidgetKind() || !widget.widget.configuration) continue;
        if (!only.empty() && widget.identifier.UTF8String() != only) continue;
        widgets->push_back(std::move(widget));
    }
    // Tested before the search for a missing id, so that an unreadable record is not reported as a
    // widget that does not exist.
    if (error) {
        fail("the placed widgets' record is unreadable");
        return false;
    }
    // Without an id an empty result is a success, and the callers must cope with no widgets. With
    // an id, true means that at least one widget was found, and viewCommand relies on this when it
    // takes the first.
    if (!only.empty() && widgets->empty()) {
        fail("no placed widget " + only);
        return false;
    }
    return true;
}

// Sets up the provider for the timeline, snapshot, placeholder and view commands alike. The
// printer is set on the class, not on the one provider, so it is in place before a provider
// exists.
VLNZeredezWidgetProvider makeProvider(bool debug) {
    // Diagnostic lines go to stderr so that stdout holds nothing but results and the JSON output
    // can be parsed.
    VLNZeredezWidgetProvider::setPrinter([](const std::string& line) { std::cerr << line << "\n"; });
    auto provider = VLNZeredezWidget::make().provider();
    provider.debugLogSwitch = debug;
    // Another process (the app) may have written the suite since it was opened.
    if (provider.userDefault) provider.userDefault->synchronize();
    return provider;
}

// The extensions print their diagnostic lines to their own standard output;
// in the host they go to stderr, apart from the results.
template <class Work>
void withDiagnosticsOnStandardError(Work work) {
    // Swapping the buffer redirects what is written through std::cout, and the old buffer is kept
    // so it can be put back after the work. Results must therefore be printed after this function
    // returns, not inside the work.
    std::streambuf* results = std::cout.rdbuf(std::cerr.rdbuf());
    work();
    std::cout.rdbuf(results);
}

// A missing colour becomes JSON null, which keeps it apart from a colour whose parts are all 0.
Json colorJSON(const std::optional<VLNWidgetColor>& color) {
    if (!color) return nullptr;
    return {{"red", color->red}, {"green", color->green}, {"blue", color->blue}, {"opacity", color->opacity}};
}

// Builds the intent that the widget's configuration screen would otherwise fill, and stores its
// parameters with the widget centre. The other commands rebuild an intent from those parameters,
// so what is left out here is left out for them as well.
int addCommand(const WidgetArguments& args) {
    if (args.document.empty()) return fail("--document must name a document identifier");
    const ns::String identifier(args.document);
    // The display name the app listed for the document, else its file name.
    ns::String displayName = identifier.lastPathComponent();
    std::vector<VLNOpenDocuments> listed;
    withDiagnosticsOnStandardError([&] { listed = VLNOpenDocuments::getDocuments(); });
    // The first listed document with this identifier gives the name. If none matches, the last
    // path component stays: "Notes/a.txt" is then shown as "a.txt", and the widget is placed all
    // the same.
    for (const auto& document : listed)
        if (document.identifier() == identifier) {
            displayName = document.displayString();
            break;
        }
    VLNZeredezIntent intent;
    intent.setChosenDocument(VLNOpenDocuments(identifier, displayName));
    // A zero leaves the parameter unset, so "--method 0" and no --method at all make the same
    // intent. The same goes for the three options below.
    if (args.method) intent.setExtractionMethod(args.method);
    if (args.rotation) intent.setRotationDelay(args.rotation);
    if (args.fontSize) intent.setFontSize(args.fontSize);
    if (args.theme) intent.setColorTheme(args.theme);
    // The flags are stored just when they are true; an absent flag leaves the parameter out
    // instead of storing false.
    if (args.compact) intent.setCompactFlag(ns::Id(true));
    if (args.showDate) intent.setShowDate(ns::Id(true));
    // The kind given here must be the one placedWidgets filters by, or the new widget would not
    // turn up in any of the other commands.
    const auto placed = svc::WidgetCenter::shared().placeWidget({VLNZeredezWidgetKind(), u"systemMedium", intent.parameters()});
    if (!placed) return fail("the placed widgets' record is unreadable");
    std::cout << placed->UTF8String() << "\n";
    return 0;
}

// Collects one row per widget first and prints from the rows, so the text and the JSON output show
// the same values.
int listCommand(const WidgetArguments& args) {
    std::vector<svc::PlacedWidget> widgets;
    if (!placedWidgets(std::string(), &widgets)) return 1;
    Json rows = Json::array();
    for (const auto& widget : widgets) {
        // Reads the stored parameters back through the intent's own accessors, the reverse of what
        // addCommand does.
        const VLNZeredezIntent intent(*widget.widget.configuration);
        const auto document = intent.chosenDocument();
        // The document can be missing, and so can its identifier; both then appear as empty
        // strings, so each row has the same keys. Json is the ordered variant, so the keys print
        // in the order written here.
        rows.push_back({{"widget", widget.identifier.UTF8String()},
                        {"document", document && document->identifier() ? document->identifier()->UTF8String() : ""},
                        {"name", document ? document->displayString().UTF8String() : ""},
                        {"method", intent.extractionMethod()},
                        {"rotation", intent.rotationDelay()},
                        {"fontSize", intent.fontSize()},
                        {"theme", intent.colorTheme()},
                        {"compact", intent.isCompact()},
                        {"showDate", intent.isShowingDate()}});
    }
    if (args.json) {
        std::cout << rows.dump(2) << "\n";
        return 0;
    }
    // The remark belongs to the text output; with --json an empty list prints as [].
    if (rows.empty()) std::cout << "(no widgets)\n";
    // An empty id prints as "-" so that the line keeps its first column. The two flags are added
    // at the end of the line just when set: "… theme 0 compact show-date" with both, "… theme 0"
    // with neither.
    for (const auto& row : rows)
        std::cout << (row["widget"].get<std::string>().empty() ? "-" : row["widget"].get<std::string>()) << " "
                  << shownName(row["document"].get<std::string>()) << " method " << row["method"] << " rotation " << row["rotation"] << " font-size "
                  << row["fontSize"] << " theme " << row["theme"] << (row["compact"].get<bool>() ? " compact" : "")
                  << (row["showDate"].get<bool>() ? " show-date" : "") << "\n";
    return 0;
}

// Goes to the widget centre with the id alone. Unlike the other commands it does not pass through
// placedWidgets, so neither the widget's kind nor its configuration is looked at.
int removeCommand(const WidgetArguments& args) {
    if (!svc::WidgetCenter::shared().removeWidget(ns::String(args.widget))) return fail("no placed widget " + args.widget);
    std::cout << "removed " << args.widget << "\n";
    return 0;
}

// Prints the rows of both timelineCommand and snapshotCommand. Each row must have widget, date and
// text; nextRefresh is found in timeline rows alone.
void printEntries(const Json& rows, bool json) {
    if (json) {
        std::cout << rows.dump(2) << "\n";
        return;
    }
    for (const auto& row : rows) {
        std::cout << row["widget"].get<std::string>() << " " << row["date"].get<std::string>();
        // The key is tested first because the row is const: the library's const operator[] must
        // not be used with a key that is absent.
        if (row.contains("nextRefresh")) std::cout << " " << row["nextRefresh"].get<std::string>();
        std::cout << "\n" << row["text"].get<std::string>() << "\n";
    }
}

int timelineCommand(const WidgetArguments& args) {
    // A count of 0 would run no round and print an empty result as if there were no widgets, so it
    // is refused.
    if (args.repeat < 1) return fail("--repeat must be at least 1");
    std::vector<svc::PlacedWidget> widgets;
    if (!placedWidgets(args.widget, &widgets)) return 1;
    // One provider serves all the rounds, so a repeated request goes to the same object as the one
    // before it.
    const auto provider = makeProvider(args.debug);
    Json rows = Json::array();
    // The rounds are the outer loop: with widgets A and B and --repeat 2 the rows come as A, B, A,
    // B, not A, A, B, B.
    for (int round = 0; round < args.repeat; ++round)
        for (const auto& widget : widgets)
            provider.getTimeline(VLNZeredezIntent(*widget.widget.configuration), VLNWidgetContext{}, [&](const VLNTimeline& timeline) {
                // A timeline may hold several entries, and each gets its own row with the
                // timeline's one refresh time repeated. The rows are printed right after the loops
                // with no wait, so the provider has to call this before getTimeline returns.
                for (const auto& entry : timeline.entries)
                    rows.push_back({{"widget", widget.identifier.UTF8String()},
                                    {"date", utcText(entry.date)},
                                    {"nextRefresh", utcText(timeline.reloadAfter)},
                                    {"text", entry.text.UTF8String()}});
            });
    printEntries(rows, args.json);
    return 0;
}

// Asks for one entry per widget where timelineCommand asks for whole timelines. The rows have no
// nextRefresh, as a single entry carries no reload time.
int snapshotCommand(const WidgetArguments& args) {
    std::vector<svc::PlacedWidget> widgets;
    if (!placedWidgets(args.widget, &widgets)) return 1;
    const auto provider = makeProvider(false);
    VLNWidgetContext context;
    // One context is used for all the widgets, so --preview applies to each of them.
    context.isPreview = args.preview;
    Json rows = Json::array();
    for (const auto& widget : widgets)
        provider.getSnapshot(VLNZeredezIntent(*widget.widget.configuration), context, [&](const VLNTimelineEntry& entry) {
            rows.push_back({{"widget", widget.identifier.UTF8String()}, {"date", utcText(entry.date)}, {"text", entry.text.UTF8String()}});
        });
    printEntries(rows, args.json);
    return 0;
}

// Needs no placed widget and no intent: the provider makes this entry from a default context
// alone.
int placeholderCommand() {
    const auto entry = makeProvider(false).placeholder(VLNWidgetContext{});
    std::cout << entry.text.UTF8String() << "\n";
    return 0;
}

// Follows the extension's path for one widget, from stored configuration to snapshot entry to
// view, then prints what the view would draw with instead of drawing it.
int viewCommand(const WidgetArguments& args) {
    std::vector<svc::PlacedWidget> widgets;
    if (!placedWidgets(args.widget, &widgets)) return 1;
    const auto provider = makeProvider(false);
    // Optional because the entry arrives through a callback. It is dereferenced right after the
    // call, so getSnapshot must have called back by then.
    std::optional<VLNTimelineEntry> shown;
    provider.getSnapshot(VLNZeredezIntent(*widgets.front().widget.configuration), VLNWidgetContext{},
                         [&](const VLNTimelineEntry& entry) { shown = entry; });
    const VLNZeredezWidgetView view(*shown);
    const auto values = VLNZeredezWidgetView::displayValues(view.entry.configuration);
    const VLNWidgetContext context;
    // The size comes from a default context and is printed as "size" below, so the frames can be
    // read against it.
    const auto layout = view.layoutInSize(context.displaySize);
    // Four plain numbers in braces make a JSON array, here x, y, width and height: a frame at 10,
    // 20 that is 100 wide and 50 high prints as [10,20,100,50].
    auto rect = [](const ns::Rect& frame) { return Json{frame.minX(), frame.minY(), frame.width(), frame.height()}; };
    // Any weight other than Thin is printed as "regular". "fontSize" is the size the configuration
    // asks for and "fittedFontSize" the one the layout arrived at, so the two can differ.
    const Json out = {{"widget", args.widget},
                      {"fontSize", values.fontSize},
                      {"minScale", values.minimumScaleFactor},
                      {"weight", values.weight == VLNWidgetFontWeight::Thin ? "thin" : "regular"},
                      {"padding", values.padding},
                      {"background", colorJSON(values.background)},
                      {"textColor", colorJSON(values.textColor)},
                      {"timeVisible", values.timeVisible},
                      {"size", {context.displaySize.width, context.displaySize.height}},
                      {"textFrame", rect(layout.textFrame)},
                      {"fittedFontSize", layout.textFontSize},
                      {"timeFrame", rect(layout.timeFrame)},
                      {"time", layout.timeText.UTF8String()},
                      {"text", view.entry.text.UTF8String()}};
    if (args.json) {
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    // Each value is printed as JSON even in the text output, so strings keep their quotes and line
    // breaks within them appear as \n. That keeps every value on one line.
    for (const auto& [key, value] : out.items()) std::cout << key << ": " << value.dump() << "\n";
    return 0;
}

// Asks the Intents handler for its choices as the configuration screen would. The collection is
// copied out of the callback, since printing has to wait until std::cout is back on its own
// buffer.
int documentsCommand(const WidgetArguments& args) {
    IntentHandler handler;
    VLNOpenDocumentsCollection choices;
    withDiagnosticsOnStandardError([&] {
        handler.handlerForIntent(VLNZeredezIntent())
            .provideChosenDocumentOptionsCollectionForZeredez_withCompletion(
                VLNZeredezIntent(), [&](const VLNOpenDocumentsCollection& collection, const ns::ErrorPtr&) { choices = collection; });
    });
    // The sections are flattened into one list in their order, and their division is not shown. A
    // document without an identifier gets an empty one.
    Json rows = Json::array();
    for (const auto& section : choices)
        for (const auto& document : section.items)
            rows.push_back({{"identifier", document.identifier().value_or(ns::String()).UTF8String()},
                            {"displayString", document.displayString().UTF8String()}});
    if (args.json) {
        std::cout << rows.dump(2) << "\n";
        return 0;
    }
    if (rows.empty()) std::cout << "(no documents)\n";
    for (const auto& row : rows)
        std::cout << shownName(row["displayString"].get<std::string>()) << " (" << shownName(row["identifier"].get<std::string>()) << ")\n";
    return 0;
}

// The extension's bundle beside the program becomes the main bundle; false without one.
bool useWidgetBundle() {
    // The extension is looked up as a resource of the present main bundle, so this has to happen
    // before that bundle is replaced. When nothing is found, the main bundle stays as it was.
    auto bundle = ns::Bundle::mainBundle();
    auto path = bundle ? bundle->pathForResource_ofType(u"WidgetExtension", u"appex") : std::nullopt;
    if (!path) return false;
    ns::Bundle::setMainBundlePath(*path);
    return true;
}

// A tap on the placed widget: the app continues the widget's activity and scrolls to its document's page.
int tapCommand(const WidgetArguments& args, AppSession& app) {
    std::vector<svc::PlacedWidget> widgets;
    // The test for an empty list matters when no --widget was given: placedWidgets then succeeds
    // even if nothing is placed, and front() below needs an element.
    if (!placedWidgets(args.widget, &widgets) || widgets.empty()) return fail("no placed widget " + args.widget);
    // The system turns the widget's tap into the activity the app continues.
    const auto tap = VLNZeredezIntent(*widgets.front().widget.configuration).activityForTap();
    // The activity is rebuilt from the tap's type and intent parameters alone, so the app gets no
    // other hint about which document is meant.
    auto activity = std::make_shared<ui::UserActivity>(tap.activityType);
    activity->setInteractionIntentParameters(tap.intentParameters);
    // Three states: no answer yet, not handled, handled. The wait below ends with the first answer
    // of either kind.
    std::optional<bool> handled;
    ui::ApplicationContinueUserActivity(activity, [&handled](bool answer) { handled = answer; });
    ns::RunLoop::main().runUntil([&] { return handled.has_value(); }, 10.0);
    // The answer can come before the app has finished moving to the page, so the app settles
    // before its current page is described.
    app.settle();
    // No answer within the wait counts the same as a refusal: "overview" is printed and the status
    // is 1.
    if (!handled.value_or(false)) {
        std::cout << "overview\n";
        return 1;
    }
    printPage(describeCurrentPage(app));
    return 0;
}

void registerWidgetCommands(CLI::App& app, HostContext& context) {
    // Shared, because the parser and the stored actions use the arguments after this function has
    // returned; each callback holds its own reference.
    auto args = std::make_shared<WidgetArguments>();
    auto* widget = app.add_subcommand("widget", "The Home-screen widget and its document choices, run headless over the app group");
    // Exactly one subcommand must be given, which is what lets them all share one set of
    // arguments.
    widget->require_subcommand(1);
    // Ties a subcommand to its function. Parsing just stores the action; when that runs, it first
    // makes the extension's bundle the main one, so that the function finds the extension's texts,
    // and gives up if there is none.
    auto action = [&context, args](CLI::App* command, int (*run)(const WidgetArguments&)) {
        command->callback([&context, args, run] {
            context.action = [args, run] {
                if (!useWidgetBundle()) return fail("the widget extension's bundle is missing beside the program");
                return run(*args);
            };
        });
    };

    auto* add = widget->add_subcommand("add", "Place a widget showing a document (prints its id)");
    add->add_option("--document", args->document, "The document's identifier (its path under Documents, as the app lists it)")->required();
    add->add_option("--method", args->method, "Extraction method 0-7");
    add->add_option("--rotation", args->rotation, "Rotation delay 0-5 (rotating lines only)");
    add->add_option("--font-size", args->fontSize, "Font size 0-4");
    add->add_option("--theme", args->theme, "Colour theme 0-4");
    add->add_flag("--compact", args->compact, "Compact text");
    add->add_flag("--show-date", args->showDate, "Show the entry's time");
    action(add, addCommand);

    auto* list = widget->add_subcommand("list", "The placed widgets");
    list->add_flag("--json", args->json, "JSON output");
    action(list, listCommand);

    auto* remove = widget->add_subcommand("remove", "Remove a placed widget");
    // The positional id lands in the same field that --widget fills for the other commands.
    remove->add_option("WID", args->widget, "The widget's id")->required();
    action(remove, removeCommand);

    auto* timeline = widget->add_subcommand("timeline", "Timeline requests for the placed widgets");
    timeline->add_option("--widget", args->widget, "Only this widget");
    timeline->add_option("--repeat", args->repeat, "Requests per widget in this process (default 1)");
    timeline->add_flag("--debug", args->debug, "The provider's debug switch: dumps, and the passage's start in its log line");
    timeline->add_flag("--json", args->json, "JSON output");
    action(timeline, timelineCommand);

    auto* snapshot = widget->add_subcommand("snapshot", "Snapshot entries for the placed widgets");
    snapshot->add_option("--widget", args->widget, "Only this widget");
    snapshot->add_flag("--preview", args->preview, "As the widget gallery asks");
    snapshot->add_flag("--json", args->json, "JSON output");
    action(snapshot, snapshotCommand);

    auto* placeholder = widget->add_subcommand("placeholder", "The placeholder entry's text");
    // Written out because placeholderCommand takes no arguments and so doesn't fit the helper
    // above; the bundle is switched in the same way.
    placeholder->callback([&context] {
        context.action = [] {
            if (!useWidgetBundle()) return fail("the widget extension's bundle is missing beside the program");
            return placeholderCommand();
        };
    });

    auto* view = widget->add_subcommand("view", "The widget view's display values for a placed widget");
    view->add_option("--widget", args->widget, "The widget's id")->required();
    view->add_flag("--json", args->json, "JSON output");
    action(view, viewCommand);

    auto* documents = widget->add_subcommand("documents", "The documents the widget's configuration offers");
    documents->add_flag("--json", args->json, "JSON output");
    action(documents, documentsCommand);

    auto* tap = widget->add_subcommand("tap", "Run the app once with a tap on a placed widget; print the page it shows");
    tap->add_option("--widget", args->widget, "The widget's id (default: the first placed one)");
    // Doesn't use the helper either: a tap is handled by the app, which must keep its own main
    // bundle, and tapCommand needs the running session. The credentials are read from the context
    // when the action runs, not at parsing.
    tap->callback([&context, args] {
        context.action = [&context, args] {
            return runApp(context.credentials, [args](AppSession& session) { return tapCommand(*args, session); });
        };
    });
}

CommandGroup widgetCommandsGroup("widget", registerWidgetCommands);

}  // namespace

}  // namespace velmora
