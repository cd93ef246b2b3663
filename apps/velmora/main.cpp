// Entry of the velmora host: parses the command line, prepares the home
// folder and runs the chosen subcommand inside the main run loop (real clock),
// so its timers, delayed calls and results of background work are served as
// in the app.
#include "App/AppRun.hpp"
#include "App/AppStart.hpp"
#include "apps/velmora/CommandHelp.hpp"
#include "apps/velmora/EpubExport.hpp"
#include "apps/velmora/Lean/CommandsUnderLock.hpp"
#include "apps/velmora/Lean/HostCommandLine.hpp"
#include "apps/velmora/PdfOutput.hpp"
#include "apps/velmora/Lean/WholeAppParts.hpp"
#include "App/AppAssembly.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <csignal>
#include <memory>

int main(int argc, char** argv) {
    // A reader that closed the pipe (velmora pages | head -1) makes writes
    // fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    ns::RunLoop::initMain();
    // Until the home is known, records wait in memory; then they go where
    // routeHostLog sends them. An error stays the one line fail() prints.
    ns::LogStore::setEchoToStandardError(false);
    velmora::wholeAppParts() = {velmora::writePdf, velmora::exportEpubOfConvertedFile, velmora::useOnlineDictionaryAt};
    velmora::HostContext context;
    bool verbose = false;
    std::unique_ptr<CLI::App> app;
    try {
        velmora::parseCommandLine(argc, argv, context, verbose, app);
    } catch (const CLI::CallForHelp& e) {
        // Every command's --help is its page of the reference.
        if (const int status = velmora::printCommandHelp(*app); status >= 0) return status;
        return app->exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app->exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app->exit(e);
    } catch (const CLI::ParseError& e) {
        velmora::fail(e.what());
        return 2;  // usage
    }

    if (!context.action) return velmora::printCommandHelp(*app) < 0 ? 1 : 0;
    // A command that stands for the app meets the lock before it reads
    // anything: while it is up, or would come up at a start now, it is
    // refused as the app's own run would be, with the lock's one line.
    if (velmora::lockStanceOf(velmora::chosenCommandWords(*app)) == velmora::LockStance::App) {
        context.needsHome = true;
        context.action = [action = context.action] {
            if (auto refusal = velmora::refusalWhileLockIsDue()) return velmora::fail(*refusal);
            return action();
        };
    }
    return velmora::runParsedCommand(context, verbose, velmora::closeDocumentStore);
}
