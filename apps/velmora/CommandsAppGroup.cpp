// The app group the app shares with its extensions:
//   "velmora share add --new|--append [--title T] TEXT|-" queues one text as
//   the share extension does (under the suite's lock); the app applies it at
//   its next activation;
//   "velmora share queue [--json]" lists the waiting items;
//   "velmora widgets [--json] [--place ID]…" prints the widget records as the
//   app last wrote them and the documents placed widgets show (--place first
//   records placed widgets showing those documents, as the widget side does);
//   "velmora review status [--json]" prints what the review prompt's check
//   reads and whether it would ask now.
#include "App/AppStart.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Services/WidgetCenter.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"
#include "Shell/Services/WidgetKitHelper.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// Shared by add, queue, widgets and review status, with a single json field bound to the --json
// flag of the last three.
struct AppGroupArguments {
    bool newDocument = false;
    bool append = false;
    std::string title;
    std::string text;
    std::vector<std::string> place;
    bool assumeOnline = false;
    bool json = false;
};

std::string utcText(const ns::Date& date) {
    // The quotes make T and Z literal characters. The formatter therefore does not derive the Z
    // from the time zone, and the text is right only because UTC is set on the next line. A result
    // looks like 2024-01-02T03:04:05Z.
    auto formatter = ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd'T'HH:mm:ss'Z'");
    formatter.setTimeZoneName(u"UTC");
    return formatter.stringFromDate(date).UTF8String();
}

// Keeps the characters and drops the attributes; a null text becomes an empty string.
std::string plain(const ns::AttributedStringPtr& text) { return text ? text->string().UTF8String() : std::string(); }

int addCommand(const AppGroupArguments& args) {
    // Equal flags mean that none or both were given; exactly one has to choose the configuration.
    if (args.newDocument == args.append) return fail("choose one of --new and --append");
    // The same cap as the queue's reader: a larger item would never be applied.
    const std::string text = textArgument(args.text, cVLNExtensionItemMaximumBytes);
    // The text may fill half of the item cap, counted in UTF-8 bytes and not in characters: with a
    // cap of 1000, 500 bytes pass and 501 are refused. The title is not part of this count.
    if (text.size() > cVLNExtensionItemMaximumBytes / 2) return fail("the text is too long to share");
    auto content = std::make_shared<ns::AttributedString>(ns::String(text));
    // An omitted title is passed as null and not as empty text, so queueCommand can leave the
    // title out of its listing.
    auto title = args.title.empty() ? nullptr : std::make_shared<ns::AttributedString>(ns::String(args.title));
    auto suite = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
    const auto configuration = args.newDocument ? VLNExtensionConfigurationNewDocument : VLNExtensionConfigurationCurrentDocument;
    if (!VLNShareQueue::queueItem(*suite, title, content, configuration)) return fail("the share queue cannot be written");
    std::cout << "queued: " << (args.newDocument ? "new" : "append") << "\n";
    return 0;
}

int queueCommand(const AppGroupArguments& args) {
    auto suite = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
    const auto snapshot = VLNShareQueue::read(*suite);
    // A malformed queue ends the command with the name of the offending key, whereas a single
    // entry that cannot be decoded is listed as unreadable and the rest still follow.
    if (snapshot.state == VLNShareQueue::QueueState::Malformed)
        return fail("the share queue is malformed (" + snapshot.malformedKey.UTF8String() + ")");
    Json items = Json::array();
    for (const auto& entry : snapshot.entries) {
        const ns::Data* data = entry.data();
        // Absent data and an archive that does not decode both end up as a null item.
        auto item = data ? VLNExtensionItem::initWithArchiveData(*data) : nullptr;
        if (!item) {
            items.push_back({{"readable", false}});
            continue;
        }
        // The ordered JSON type keeps the keys in the order of insertion: readable, date,
        // configuration, then title if there is one, then text.
        Json row = {{"readable", true}, {"date", utcText(item->pDate())}, {"configuration", item->pConfiguration()}};
        if (item->pTitle()) row["title"] = plain(item->pTitle());
        row["text"] = plain(item->pContentText());
        items.push_back(std::move(row));
    }
    if (args.json) {
        std::cout << Json{{"items", items}}.dump(2) << "\n";
        return 0;
    }
    if (items.empty()) std::cout << "(no items)\n";
    // The text form is printed from the same rows as the JSON. An unreadable row has no other
    // keys, so it must be skipped before its date is read.
    for (const auto& row : items) {
        if (!row["readable"].get<bool>()) {
            std::cout << "(unreadable item)\n";
            continue;
        }
        const auto configuration = row["configuration"].get<ns::UInteger>();
        // The JSON form keeps the number, while the text form names it: 1 is "new", 0 is "append"
        // and other values are "ignored". A line reads "2024-01-02T03:04:05Z new [Shopping]:
        // milk".
        std::cout << row["date"].get<std::string>() << " "
                  << (configuration == 1 ? "new" : configuration == 0 ? "append" : "ignored")
                  << (row.contains("title") ? " [" + row["title"].get<std::string>() + "]" : std::string()) << ": "
                  << row["text"].get<std::string>() << "\n";
    }
    return 0;
}

int widgetsCommand(const AppGroupArguments& args) {
    if (!args.place.empty()) {
        std::vector<svc::WidgetInfo> widgets;
        for (const auto& identifier : args.place) {
            // The document's display name is the last component of its identifier: "Notes/a.txt"
            // is shown as "a.txt". The identifier itself is not checked against existing
            // documents.
            ns::Dictionary document{{cVLNZeredezIntentIdentifierKey, ns::Id(ns::String(identifier))},
                                    {cVLNZeredezIntentDisplayStringKey, ns::Id(ns::String(identifier).lastPathComponent())}};
            // The chosen document is nested inside an intent dictionary marked with the intent's
            // class name, the form in which a placed widget's configuration is recorded.
            ns::Dictionary intent{{cVLNIntentClassKey, ns::Id(cVLNZeredezIntentClassName)},
                                  {cVLNZeredezIntentChosenDocumentKey, ns::Id(std::move(document))}};
            widgets.push_back({u"ZeredezWidget", u"systemMedium", std::move(intent)});
        }
        // The list is handed over in one call after the loop, so several --place values are
        // recorded together. Without --place the recorded configurations are not touched.
        svc::WidgetCenter::shared().setCurrentConfigurations(widgets);
    }
    auto data = VLNZeredezWidgetData::sharedInstance();
    // Brings in values that another process wrote to the shared defaults before the documents and
    // texts are read.
    data->pUserDefaults()->synchronize();
    std::vector<ns::String> used;
    bool answered = false;
    WidgetKitHelper::getCurrentWidgetsWithCompletion([&](const std::vector<ns::String>& identifiers) {
        used = identifiers;
        answered = true;
    });
    // The completion may arrive later on the main loop. If it has not come after 10 seconds, used
    // is still empty and the listing shows no placed widgets.
    ns::RunLoop::main().runUntil([&] { return answered; }, 10.0);

    Json documents = Json::array();
    for (const auto& document : data->getDocuments())
        documents.push_back({{"identifier", document.identifier.UTF8String()}, {"name", document.displayName.UTF8String()},
                             {"selection", document.selection.UTF8String()}});
    // Starting from an explicit object makes an empty list print as {} and not as null.
    Json texts = Json::object();
    // An entry without a string value is listed with empty text, so its identifier remains
    // visible.
    for (const auto& [identifier, text] : data->getTextList())
        texts[identifier.UTF8String()] = text.stringValue().value_or(ns::String()).UTF8String();
    Json usedDocs = Json::array();
    for (const auto& identifier : used) usedDocs.push_back(identifier.UTF8String());
    if (args.json) {
        std::cout << Json{{"docList", documents}, {"textList", texts}, {"usedDocs", usedDocs}}.dump(2) << "\n";
        return 0;
    }
    std::cout << "documents: " << documents.size() << "\n";
    // Names go through shownName in the text form; the JSON form carries them unchanged.
    for (const auto& document : documents)
        std::cout << "  " << shownName(document["name"].get<std::string>()) << " " << document["selection"].get<std::string>() << " ("
                  << document["identifier"].get<std::string>() << ")\n";
    std::cout << "texts: " << texts.size() << "\n";
    for (const auto& [identifier, text] : texts.items()) std::cout << "  " << identifier << ": " << text.get<std::string>() << "\n";
    std::cout << "placed widgets show: " << usedDocs.size() << "\n";
    for (const auto& identifier : usedDocs) std::cout << "  " << identifier.get<std::string>() << "\n";
    return 0;
}

int reviewStatusCommand(const AppGroupArguments& args) {
    auto controller = VLNRecommendationController::getInstance();
    if (args.assumeOnline) {
        // Replaces the controller's connectivity check for this process, so that the answer
        // depends on the other conditions alone and no probe is sent.
        controller->pInternetAvailable = [] { return true; };
    } else {
        // One probe of the host the app's launch would probe; its answer arrives on the main loop.
        if (auto problem = applyReachabilityHost()) return fail(*problem);
        bool answered = false;
        // The observer has to be in place before reachability starts, or a quick answer could be
        // posted with nobody listening.
        auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            kReachabilityChangedNotification, ns::Id(), [&](const ns::Notification&) { answered = true; });
        sharedAppDelegate()->startReachability();
        // Waits at most 5 seconds; without an answer the check below works with the state known so
        // far.
        ns::RunLoop::main().runUntil([&] { return answered; }, 5.0);
        // The block refers to the local flag answered, so it must be removed before that variable
        // goes out of scope.
        ns::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Both output forms and the verdict come from this one set of inputs, so they agree. A failed
    // condition means "no" and doubles as the reason; without one the prompt would ask.
    const VLNRecommendationInputs inputs = controller->currentInputs();
    const std::string nextTime = inputs.nextTime ? utcText(*inputs.nextTime) : std::string();
    const std::string wouldAsk = inputs.failedCondition ? "no" : "yes";
    if (args.json) {
        // A negative age stands for no known build age: JSON gives -1 and the text form "none".
        // Otherwise seconds become days, so 129600 / 86400 gives 1.5.
        Json out = {{"buildDays", inputs.buildAgeSeconds < 0 ? -1.0 : inputs.buildAgeSeconds / 86400.0},
                    {"launches", inputs.buildLaunches},
                    {"nextTime", nextTime},
                    {"postponements", inputs.postponements},
                    {"lastBuild", inputs.lastBuild ? inputs.lastBuild->UTF8String() : std::string()},
                    {"currentBuild", inputs.currentBuild.UTF8String()},
                    {"online", inputs.internetAvailable},
                    {"wouldAsk", wouldAsk},
                    {"reason", inputs.failedCondition.value_or("")}};
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "build days: " << (inputs.buildAgeSeconds < 0 ? std::string("none") : std::to_string(inputs.buildAgeSeconds / 86400.0)) << "\n"
              << "launches: " << inputs.buildLaunches << "\n"
              << "next time: " << (nextTime.empty() ? "none" : nextTime) << "\n"
              << "postponements: " << inputs.postponements << "\n"
              << "last build: " << (inputs.lastBuild ? inputs.lastBuild->UTF8String() : std::string("none")) << "\n"
              << "current build: " << inputs.currentBuild.UTF8String() << "\n"
              << "online: " << (inputs.internetAvailable ? "yes" : "no") << "\n"
              << "would-ask " << wouldAsk;
    // The reason is added only when a condition failed, so the last line is either "would-ask yes"
    // or "would-ask no (REASON)".
    if (inputs.failedCondition) std::cout << " (" << *inputs.failedCondition << ")";
    std::cout << "\n";
    return 0;
}

void registerAppGroupCommands(CLI::App& app, HostContext& context) {
    // The share command comes from a helper and is not created here; add and queue are attached to
    // the command that it returns.
    CLI::App* share = shareCommand(app);
    // The callbacks copy this pointer, which keeps the parsed values alive until the recorded
    // action runs, after this function has returned.
    auto args = std::make_shared<AppGroupArguments>();
    auto* add = share->add_subcommand("add", "Queue a shared text for the app, as the share extension does");
    add->add_flag("--new", args->newDocument, "The text becomes a new document");
    add->add_flag("--append", args->append, "The text is appended to the current document");
    add->add_option("--title", args->title, "The shared item's title");
    add->add_option("TEXT", args->text, "The text, or - for stdin")->required();
    add->callback([&context, args] { context.action = [args] { return addCommand(*args); }; });

    auto* queue = share->add_subcommand("queue", "The shared items waiting for the app");
    queue->add_flag("--json", args->json, "JSON output");
    queue->callback([&context, args] { context.action = [args] { return queueCommand(*args); }; });

    auto* widgets = app.add_subcommand("widgets", "The widget records in the app group and the documents placed widgets show");
    widgets->add_flag("--json", args->json, "JSON output");
    // Bound to a vector, so several document identifiers can be given, one placed widget for each.
    widgets->add_option("--place", args->place, "First record placed widgets showing these document identifiers");
    widgets->callback([&context, args] { context.action = [args] { return widgetsCommand(*args); }; });

    auto* review = app.add_subcommand("review", "The review prompt");
    review->require_subcommand(1);
    auto* status = review->add_subcommand("status", "What the prompt's check reads, and whether it would ask now");
    status->add_flag("--json", args->json, "JSON output");
    status->add_flag("--assume-online", args->assumeOnline, "Count the internet as reachable instead of probing it");
    status->callback([&context, args] { context.action = [args] { return reviewStatusCommand(*args); }; });
}

// Its construction at program start passes the register function to the host, which makes these
// commands known without a direct call.
CommandGroup appGroupCommandsGroup("appgroup", registerAppGroupCommands);

}  // namespace

}  // namespace velmora
