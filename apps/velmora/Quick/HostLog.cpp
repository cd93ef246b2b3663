/*
 * Sends the process's log records to one place: the echo on standard error, or a file under the
 * home's library folder that a sink appends to. Records already in the store are written there
 * first, so they precede those that arrive later.
 */
#include "apps/velmora/Quick/HostLog.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velmora {

namespace {
ns::String logFolder() { return ns::Sandbox::libraryPath().stringByAppendingPathComponent("Logs"); }
}  // namespace

ns::LogFile hostLogFile() { return ns::LogFile(logFolder().stringByAppendingPathComponent("velmora.log").UTF8String()); }

void routeHostLog(bool verbose) {
    // The variable can only turn verbosity on: exactly "1" does, while "0" or "true" leaves the
    // parameter as passed.
    const char* variable = std::getenv("VELMORA_LOG");
    if (variable && std::string(variable) == "1") verbose = true;
    // Records logged before the home was known were held back: they go
    // where the later ones go.
    const auto earlier = ns::LogStore::recordsSince(ns::Date::distantPast());
    ns::LogStore::setEchoToStandardError(verbose);
    if (verbose) {
        for (const auto& record : earlier) std::fputs(ns::LogStore::formattedLine(record).c_str(), stderr);
        return;
    }
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(logFolder(), true, nullptr);
    // Static because the sink uses the file after this function has returned; the lambda names it
    // without a capture.
    static ns::LogFile file = hostLogFile();
    for (const auto& record : earlier) file.append(ns::LogStore::formattedLine(record));
    ns::LogStore::addSink([](const ns::LogRecord& record) { file.append(ns::LogStore::formattedLine(record)); });
}

}  // namespace velmora
