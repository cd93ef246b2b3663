// The share extension, run as its own process would run it:
//   "velmora share-extension [--new-document] [--bundle-id ID] FILE|TEXT|-"
//   shows the share sheet with an existing file's UTF-8 text (else the text
//   itself, "-" for stdin), chooses a new document when asked, and posts: one
//   record is queued in the app group for the app's next check;
//   "velmora share-extension --queue [--json]" lists the records waiting.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Extensions/Share/VLNConfigurationViewController.hpp"
#include "Extensions/Share/VLNShareExtensionViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

struct ShareExtensionArguments {
    std::string input;
    std::string bundleIdentifier;
    bool newDocument = false;
    bool queue = false;
    bool json = false;
};

// The shared text: an existing file's bytes, else the argument (stdin for "-").
// Nil and a message when it is too long or no UTF-8.
std::optional<ns::String> sharedText(const std::string& input, std::string* error) {
    // Half the reader's cap: the archive of a styled text is larger than its bytes.
    constexpr std::size_t cMaximumBytes = cVLNExtensionItemMaximumBytes / 2;
    std::string bytes;
    std::error_code status;
    if (input != "-" && std::filesystem::is_regular_file(input, status)) {
        if (std::filesystem::file_size(input, status) > cMaximumBytes) {
            *error = "the file is too long to share";
            return std::nullopt;
        }
        std::ifstream file(input, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            *error = "cannot read " + input;
            return std::nullopt;
        }
    } else {
        bytes = textArgument(input, cMaximumBytes);
    }
    if (bytes.size() > cMaximumBytes) {
        *error = "the text is too long to share";
        return std::nullopt;
    }
    auto text = ns::String::stringWithData_encoding(ns::Data::fromString(bytes), ns::UTF8StringEncoding);
    if (!text) *error = "the text to share is no UTF-8 text";
    return text;
}

// The extension's process has the extension's bundle as its main bundle:
// its identifier and its texts.
bool useExtensionBundle() {
    auto bundle = ns::Bundle::mainBundle();
    auto path = bundle ? bundle->pathForResource_ofType(u"ShareExtension", u"appex") : std::nullopt;
    if (!path) return false;
    ns::Bundle::setMainBundlePath(*path);
    return true;
}

int postCommand(const ShareExtensionArguments& args) {
    std::string error;
    const auto text = sharedText(args.input, &error);
    if (!text) return fail(error);
    if (!useExtensionBundle()) return fail("the share extension's bundle is missing beside the program");

    auto sheet = VLNShareExtensionViewController::instantiateFromStoryboard();
    auto navigation = ui::ShareComposeNavigationController::initWithRootViewController(sheet);
    if (!args.bundleIdentifier.empty()) sheet->setExtensionBundleIdentifier(ns::String(args.bundleIdentifier));
    (void)navigation->view();
    navigation->beginAppearanceTransition(true, false);
    navigation->endAppearanceTransition();
    sheet->setContentText(*text);

    if (args.newDocument) {
        // As the user does: the target row, then "new document", then back.
        sheet->tapConfigurationItemAtIndex(0);
        auto choice = std::dynamic_pointer_cast<VLNConfigurationViewController>(navigation->topViewController());
        if (!choice) return fail("the target choice did not open");
        choice->tableView()->tapRowAtIndexPath({0, static_cast<ns::Integer>(VLNExtensionConfigurationNewDocument)});
        sheet->popConfigurationViewController();
    }

    if (!sheet->tapPost()) return fail("nothing to share");
    // The sheet completes the request either way; its log says why nothing was stored.
    if (!sheet->didStoreLastPost())
        return fail("nothing was queued for " + sheet->extensionBundleIdentifier().value_or(ns::String()).UTF8String() + " (see velmora log)");
    std::cout << "queued 1 record (configuration " << sheet->pConfiguration << ")\n";
    return 0;
}

int queueCommand(const ShareExtensionArguments& args) {
    auto suiteName = std::optional<ns::String>(VLNAppGroupSuiteName);
    if (!args.bundleIdentifier.empty()) suiteName = VLNAppGroup::suiteNameForShareExtensionBundleIdentifier(ns::String(args.bundleIdentifier));
    if (!suiteName) return fail("no app group for the bundle identifier " + args.bundleIdentifier);
    const auto snapshot = VLNShareQueue::read(*ns::UserDefaults::suiteNamed(*suiteName));
    if (snapshot.state == VLNShareQueue::QueueState::Malformed)
        return fail("the share queue is malformed (" + snapshot.malformedKey.UTF8String() + ")");
    Json records = Json::array();
    std::size_t unreadable = 0;
    for (const auto& entry : snapshot.entries) {
        const ns::Data* data = entry.data();
        auto item = data ? VLNExtensionItem::initWithArchiveData(*data) : nullptr;
        if (!item) {
            ++unreadable;
            continue;
        }
        const auto content = item->pContentText();
        records.push_back({{"date", item->pDate().description().UTF8String()},
                           {"configuration", item->pConfiguration()},
                           {"characters", content ? content->length() : 0}});
    }
    if (args.json) {
        std::cout << records.dump(2) << "\n";
    } else {
        if (records.empty()) std::cout << "(no records)\n";
        for (const auto& record : records)
            std::cout << record["date"].get<std::string>() << "  configuration " << record["configuration"].get<ns::UInteger>() << "  "
                      << record["characters"].get<ns::Integer>() << " characters\n";
    }
    if (unreadable > 0) std::cerr << "velmora: " << unreadable << " unreadable record(s) left out\n";
    return 0;
}

void registerShareExtensionCommands(CLI::App& app, HostContext& context) {
    auto args = std::make_shared<ShareExtensionArguments>();
    auto* command = app.add_subcommand("share-extension", "Share a text into the app as the share extension does, or list the queue");
    command->add_flag("--new-document", args->newDocument, "The text becomes a new document (else it joins the current one)");
    command->add_option("--bundle-id", args->bundleIdentifier, "The extension's bundle identifier (chooses the app group)");
    command->add_flag("--queue", args->queue, "List the records waiting for the app");
    command->add_flag("--json", args->json, "JSON output (with --queue)");
    command->add_option("INPUT", args->input, "A file whose UTF-8 text to share, else the text itself, or - for stdin");
    command->callback([&context, args] {
        context.action = [args] {
            return args->queue ? queueCommand(*args) : postCommand(*args);
        };
    });
}

CommandGroup shareExtensionCommandsGroup("shareextension", registerShareExtensionCommands);

}  // namespace

}  // namespace velmora
