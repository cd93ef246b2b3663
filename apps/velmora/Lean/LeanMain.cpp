// Entry of velmora-lean: the commands that need no app (--version, text,
// convert to text formats, dictionary lookups), linked only against the
// libraries they use, so a short command does not pay for loading the whole
// app. Any other command line, help, or a command whose options need the
// whole app (HostContext::needsWholeApp) goes to velmora-app beside it, with
// the same arguments: output, help texts and exit codes are the app's.
#include "apps/velmora/Lean/HostCommandLine.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Runs velmora-app from the same folder with the same arguments; returns
// only when it cannot be started.
int handOverToApp(char** argv) {
    static const char kApp[] = "velmora-app";
    char app[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", app, sizeof app);
    char* slash = length > 0 && static_cast<size_t>(length) < sizeof app
                      ? static_cast<char*>(memrchr(app, '/', static_cast<size_t>(length)))
                      : nullptr;
    if (!slash || static_cast<size_t>(slash + 1 - app) + sizeof kApp > sizeof app) {
        std::fprintf(stderr, "velmora: cannot find the program's own folder\n");
        return 127;
    }
    std::memcpy(slash + 1, kApp, sizeof kApp);
    execv(app, argv);
    std::fprintf(stderr, "velmora: cannot run %s: %s\n", app, std::strerror(errno));
    return 127;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    ns::RunLoop::initMain();
    ns::LogStore::setEchoToStandardError(false);
    velmora::HostContext context;
    bool verbose = false;
    std::unique_ptr<CLI::App> app;
    try {
        if (!velmora::parseGivenCommand(argc, argv, context, verbose, app)) return handOverToApp(argv);
    } catch (const CLI::CallForVersion& e) {
        return app->exit(e);
    }
    if (!context.action || context.needsWholeApp) return handOverToApp(argv);

    return velmora::runParsedCommand(context, verbose);
}
