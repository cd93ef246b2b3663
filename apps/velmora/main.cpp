// Entry of the velmora host: parses the command line, prepares the home
// folder and runs the chosen subcommand inside the main run loop (real clock),
// so its timers, delayed calls and results of background work are served as
// in the app.
#include "App/AppStart.hpp"
#include "apps/velmora/CommandHelp.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/HostLog.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/NetworkThread.hpp"
#include "Toolkit/NYXReachability.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <limits>
#include <string_view>
#include <vector>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora {

int fail(const std::string& message) {
    std::cerr << "velmora: " << shownName(message) << "\n";
    return 1;
}

std::string shownName(std::string_view name) { return NSString_NYXAdditions::displaySafeUTF8(name); }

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

int runInMainLoop(const std::function<int()>& action) {
    // The command is the first block of the main queue; the loop then serves
    // what it scheduled until the command's work is done. Work still due at
    // a later time (a retry, a fade) does not keep the process alive.
    int status = 1;
    bool finished = false;
    // Each path turns bad input into its own error; these catches are the
    // last resort that keeps a missed one a one-line error, never an abort.
    auto lastResort = [](const char* what) { return fail(std::string("unexpected failure: ") + what); };
    ns::dispatchMain([&] {
        try {
            status = action();
        } catch (const std::exception& e) {
            status = lastResort(e.what());
        } catch (...) {
            status = lastResort("unknown error");
        }
        finished = true;
    });
    auto& loop = ns::RunLoop::main();
    try {
        loop.runUntil([&] { return finished; }, std::numeric_limits<double>::infinity());
        loop.runUntilIdle();
    } catch (const std::exception& e) {
        return lastResort(e.what());
    }
    return status;
}

}  // namespace velmora

int main(int argc, char** argv) {
    // A reader that closed the pipe (velmora pages | head -1) makes writes
    // fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    ns::RunLoop::initMain();
    // Until the home is known, records wait in memory; then they go where
    // routeHostLog sends them. An error stays the one line fail() prints.
    ns::LogStore::setEchoToStandardError(false);
    velmora::HostContext context;
    bool verbose = false;
    CLI::App app{"velmora: the Velmora Pindle writing app and document reader, headless"};
    app.set_version_flag("--version", std::string("velmora ") + VELMORA_VERSION);
    app.add_option("--home", context.home, "Home folder of the app's sandbox (default: $XDG_DATA_HOME/velmora)");
    app.add_flag("--verbose", verbose, "Print the log records on stderr (also VELMORA_LOG=1) instead of Library/Logs");
    app.add_option("--credentials", context.credentials,
                   "The storage services' client ids and secrets, a JSON file private to you (default: $VELMORA_CREDENTIALS)");
    app.require_subcommand(0, 1);

    velmora::registerAllCommandGroups(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Every command's --help is its page of the reference.
        if (const int status = velmora::printCommandHelp(app); status >= 0) return status;
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        velmora::fail(e.what());
        return 2;  // usage
    }

    if (!context.action) return velmora::printCommandHelp(app) < 0 ? 1 : 0;
    if (!context.needsHome) return velmora::runInMainLoop(context.action);
    ns::Sandbox::setHome(context.home.empty() ? ns::Sandbox::defaultHome() : ns::String(context.home));
    if (auto error = ns::Sandbox::createFolders()) return velmora::fail(error->localizedDescription().UTF8String());
    velmora::routeHostLog(verbose);

    const int status = velmora::runInMainLoop(context.action);
    // The threads that may be loading or using libcurl and its TLS library
    // end here, before exit runs those libraries' own clean-up under them.
    NYXReachability::stopSharedInstance();
    ns::stopNetworkThread();
    velmora::closeDocumentStore();
    return status;
}
