/*
 * Sends the host's log either to stderr or to velmora.log in the Logs folder of the sandbox's
 * library, not to both.
 */
#include "apps/velmora/HostLog.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <cstdlib>
#include <string>

namespace velmora {

namespace {
ns::String logFolder() { return ns::Sandbox::libraryPath().stringByAppendingPathComponent("Logs"); }
}  // namespace

ns::LogFile hostLogFile() { return ns::LogFile(logFolder().stringByAppendingPathComponent("velmora.log").UTF8String()); }

void routeHostLog(bool verbose) {
    const char* variable = std::getenv("VELMORA_LOG");
    // Only the exact value 1 counts, and it can turn the echo on but not off.
    if (variable && std::string(variable) == "1") verbose = true;
    ns::LogStore::setEchoToStandardError(verbose);
    if (verbose) return;
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(logFolder(), true, nullptr);
    // Static because the sink below captures nothing and goes on appending to this file after the
    // function returns.
    static ns::LogFile file = hostLogFile();
    // Records kept from before this call are written first, ahead of those the sink passes on.
    for (const auto& record : ns::LogStore::recordsSince(ns::Date::distantPast()))
        file.append(ns::LogStore::formattedLine(record));
    ns::LogStore::addSink([](const ns::LogRecord& record) { file.append(ns::LogStore::formattedLine(record)); });
}

}  // namespace velmora
