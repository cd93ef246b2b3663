// The host's command line, shared by the app (velmora-app) and the lean
// program (velmora-lean): the registry of command groups, the parse that
// builds only the named command's parser, and the run of a command's work in
// the main run loop (see HostRun.cpp).
#include "apps/velmora/Lean/HostCommandLine.hpp"
#include "apps/velmora/Quick/HostRun.hpp"

#include "Platform/Net/NetworkThread.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora {

namespace {
std::vector<std::pair<const char*, Registrar>>& groups() {
    static std::vector<std::pair<const char*, Registrar>> all;
    return all;
}
}  // namespace

CommandGroup::CommandGroup(const char* name, Registrar registrar) { groups().emplace_back(name, registrar); }

void registerAllCommandGroups(CLI::App& app, HostContext& context) {
    // Static registration order depends on link order; sort for a stable --help.
    auto all = groups();
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return std::string_view(a.first) < b.first; });
    for (auto& [name, registrar] : all) registrar(app, context);
}

namespace {

// A command that several groups add subcommands to, made by the first.
CLI::App* sharedCommand(CLI::App& app, const char* name, const char* description) {
    for (CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == name) return sub;
    auto* command = app.add_subcommand(name, description);
    command->require_subcommand(1);
    return command;
}

}  // namespace

// The "dict" group is shared by the dictionary commands.
CLI::App* dictCommand(CLI::App& app) { return sharedCommand(app, "dict", "Dictionary and word databases"); }

// The "markup" group: the lean program reads markup, the app does the rest.
CLI::App* markupCommand(CLI::App& app) { return sharedCommand(app, "markup", "Read and write styled text in the app's markup"); }

namespace {

// The command the arguments name: the first word that is neither one of the
// host's own options nor such an option's value. Empty when there is none,
// and also when help is asked for, which reads every command.
std::string givenCommand(int argc, char** argv, bool* asksForVersion) {
    *asksForVersion = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h" || word == "help") return {};
        if (word == "--version") *asksForVersion = true;
        else if (word == "--home" || word == "--credentials") ++i;
        else if (!word.starts_with('-')) {
            for (int rest = i + 1; rest < argc; ++rest)
                if (std::string_view(argv[rest]) == "--help" || std::string_view(argv[rest]) == "-h") return {};
            return std::string(word);
        }
    }
    return {};
}

// Registers the groups that make the command (its own group and those named
// "COMMAND-…", which add to it); false when none made it.
bool registerCommandGroupsOf(CLI::App& app, HostContext& context, const std::string& command) {
    for (auto& [name, registrar] : groups()) {
        const std::string_view group = name;
        if (group == command || (group.size() > command.size() && group.starts_with(command) && group[command.size()] == '-'))
            registrar(app, context);
    }
    for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == command) return true;
    return false;
}

std::unique_ptr<CLI::App> makeHostApp(HostContext& context, bool& verbose) {
    auto app = std::make_unique<CLI::App>("velmora: the Velmora Pindle writing app and document reader, headless");
    app->set_version_flag("--version", std::string("velmora ") + VELMORA_VERSION);
    app->add_option("--home", context.home, "Home folder of the app's sandbox (default: $XDG_DATA_HOME/velmora)");
    app->add_flag("--verbose", verbose, "Print the log records on stderr (also VELMORA_LOG=1) instead of Library/Logs");
    app->add_option("--credentials", context.credentials,
                    "The storage services' client ids and secrets, a JSON file private to you (default: $VELMORA_CREDENTIALS)");
    app->require_subcommand(0, 1);
    return app;
}

}  // namespace

bool parseGivenCommand(int argc, char** argv, HostContext& context, bool& verbose, std::unique_ptr<CLI::App>& app) {
    // Building every command's parser costs more than most commands' own
    // work: only the command given is built.
    bool asksForVersion = false;
    const std::string command = givenCommand(argc, argv, &asksForVersion);
    app = makeHostApp(context, verbose);
    const bool narrowed = command.empty() ? asksForVersion : registerCommandGroupsOf(*app, context, command);
    if (narrowed) {
        try {
            app->parse(argc, argv);
            return true;
        } catch (const CLI::CallForVersion&) {
            throw;
        } catch (const CLI::ParseError&) {
        }
    }
    context = HostContext();
    verbose = false;
    app = makeHostApp(context, verbose);
    return false;
}

void parseCommandLine(int argc, char** argv, HostContext& context, bool& verbose, std::unique_ptr<CLI::App>& app) {
    // All of them when the arguments do not parse with the given command's
    // alone (another group adds to the command, or the arguments are wrong
    // and the full parser words the error).
    if (parseGivenCommand(argc, argv, context, verbose, app)) return;
    registerAllCommandGroups(*app, context);
    app->parse(argc, argv);
}

int runParsedCommand(const HostContext& context, bool verbose, const std::function<void()>& beforeExit) {
    if (!context.needsHome) return runInMainLoop(context.action);
    if (const auto failed = prepareHome(context, verbose)) return *failed;
    const int status = runInMainLoop(context.action);
    NYXReachability::stopSharedInstance();
    ns::stopNetworkThread();
    if (beforeExit) beforeExit();
    return status;
}

}  // namespace velmora
