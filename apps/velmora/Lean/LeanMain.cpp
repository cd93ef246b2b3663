// Entry of velmora-lean: the commands that need no app (--version, text,
// convert to text formats, markup read and html, dictionary lookups), linked only against the
// libraries they use, so a short command does not pay for loading the whole
// app. Any other command line, help, or a command whose options need the
// whole app (HostContext::needsWholeApp) goes to velmora-app beside it, with
// the same arguments: output, help texts and exit codes are the app's.
#include "apps/velmora/Lean/CommandsUnderLock.hpp"
#include "apps/velmora/Lean/HostCommandLine.hpp"
#include "apps/velmora/Quick/SiblingProgram.h"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// The app lock's PIN lives in the home's keychain, which this program does
// not read: a command that stands for the app goes to the app, which meets
// the lock, whenever the home has a keychain that may hold one.
bool mayHoldAPin(const velmora::HostContext& context) {
    const ns::String home = context.home.empty() ? ns::Sandbox::defaultHome() : ns::String(context.home);
    return ns::FileManager::defaultManager().fileExistsAtPath(home.stringByAppendingPathComponent(u"Library/Keychain/items.vkc"));
}

}  // namespace

int main(int argc, char** argv) {
    // The heap grows in large steps, which reserve address space and touch
    // none of it: a spelling dictionary's many small allocations and a
    // document's large ones then take a few huge pages (the launcher asks the
    // allocator for them) instead of a system call and a page fault every
    // few kilobytes. The app, exec'd below, starts with its own settings.
    mallopt(M_TOP_PAD, 64 << 20);
    std::signal(SIGPIPE, SIG_IGN);
    ns::RunLoop::initMain();
    ns::LogStore::setEchoToStandardError(false);
    velmora::HostContext context;
    bool verbose = false;
    std::unique_ptr<CLI::App> app;
    try {
        if (!velmora::parseGivenCommand(argc, argv, context, verbose, app)) return runSiblingProgram("velmora-app", argv);
    } catch (const CLI::CallForVersion& e) {
        return app->exit(e);
    }
    if (!context.action || context.needsWholeApp) return runSiblingProgram("velmora-app", argv);
    if (velmora::lockStanceOf(velmora::chosenCommandWords(*app)) == velmora::LockStance::App && mayHoldAPin(context))
        return runSiblingProgram("velmora-app", argv);

    return velmora::runParsedCommand(context, verbose);
}
