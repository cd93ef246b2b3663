// "velmora log [--since MINUTES]": the records of the host's log file, oldest
// first, as written by earlier runs without --verbose.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/HostLog.hpp"

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <iostream>

namespace velmora {

namespace {

void registerLogCommands(CLI::App& app, HostContext& context) {
    auto* log = app.add_subcommand("log", "Print the records of the log file, oldest first");
    static double minutes = -1;
    log->add_option("--since", minutes, "Only the records of the last MINUTES minutes")->check(CLI::NonNegativeNumber);
    log->callback([&context] {
        context.action = [] {
            // Lines begin with their UTC time stamp in a fixed layout, so the
            // stamp of the cut-off compares as text.
            std::string cutoff;
            if (minutes >= 0) {
                const ns::Date since = ns::Date::now().dateByAddingTimeInterval(-minutes * 60.0);
                cutoff = ns::LogStore::formattedLine({since, ""}).substr(0, 23);
            }
            // A message of several lines continues without a stamp: it
            // follows its record's choice.
            bool shown = cutoff.empty();
            for (const auto& line : hostLogFile().lines()) {
                const bool stamped = line.size() >= cutoff.size() && line.size() > 4 && line[4] == '-' &&
                                     line[0] >= '0' && line[0] <= '9';
                if (!cutoff.empty() && stamped) shown = line.compare(0, cutoff.size(), cutoff) >= 0;
                // Records keep their names filtered; a file written by an older
                // version may not, so each line passes the filter again.
                if (shown) std::cout << shownName(line) << "\n";
            }
            return 0;
        };
    });
}

CommandGroup logCommandsGroup("log", registerLogCommands);

}  // namespace

}  // namespace velmora
