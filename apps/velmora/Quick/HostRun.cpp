// The run of a parsed command's work (see HostRun.hpp), and the one way every
// command prints its error line.
#include "apps/velmora/Quick/HostRun.hpp"
#include "apps/velmora/Quick/HostLog.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileCreationMask.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>

namespace velmora {

int fail(const std::string& message) {
    // One write of the whole line: the log writes its lines to the same stream from
    // other threads, and a line written in pieces could be cut by one of them. What
    // the command printed before goes out first, as std::cerr would have done.
    const std::string line = "velmora: " + shownName(message) + "\n";
    std::cout.flush();
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

std::string shownName(std::string_view name) { return NSString_NYXAdditions::displaySafeUTF8(name); }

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

namespace {

ns::String absoluteHome(const std::string& home) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::absolute(home, error);
    if (error) return ns::String(home);
    resolved = resolved.lexically_normal();
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return ns::String(text);
}

}  // namespace

std::optional<int> prepareHome(const HostContext& context, bool verbose) {
    // Resolved once, to an absolute path: every check that compares a path
    // with a folder of the home (the Inbox, the private folders) then sees
    // the same text whatever folder the command was started in.
    ns::Sandbox::setHome(absoluteHome(context.home.empty() ? ns::Sandbox::defaultHome().UTF8String() : context.home));
    // The home holds the user's text, pictures of it and the stores that
    // index it: everything the app makes there is its owner's alone.
    ns::makeNewFilesOwnerOnly();
    if (auto error = ns::Sandbox::createFolders()) return fail(error->localizedDescription().UTF8String());
    if (auto error = ns::Sandbox::restrictToOwner())
        return fail("the home folder cannot be made private: " + error->localizedDescription().UTF8String());
    // What a killed command (a download, a file being written) left in tmp.
    ns::removeTemporaryFilesOfEndedProcesses(ns::Sandbox::temporaryPath());
    routeHostLog(verbose);
    return std::nullopt;
}

}  // namespace velmora
