// The system log. ns::Log writes a line to stderr in the platform's layout
// ("2026-12-14 09:30:00.000 velmora[pid:tid] message") and keeps the recent
// records in memory, where callers can read back what was logged since a date.
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <functional>
#include <vector>

namespace ns {

struct LogRecord {
    Date time;
    String message;
};

class LogStore {
public:
    // Records logged at or after `since`, oldest first. The store keeps the last 4096.
    static std::vector<LogRecord> recordsSince(const Date& since);
    static void clear();
    // Whether lines also go to stderr (default yes; VELMORA_LOG=0 turns it off;
    // the command-line host decides for itself).
    static void setEchoToStandardError(bool echo);
    static bool echoToStandardError();

    // Sinks see every message as it is logged (log capture in tests); the
    // returned token removes the sink again.
    using Sink = std::function<void(const LogRecord&)>;
    static int addSink(Sink sink);
    static void removeSink(int token);

    static void write(const String& message);
    // The record as one line of the platform's layout, with its line feed.
    static std::string formattedLine(const LogRecord& record);
};

// A text argument of a record as the record holds it: through the display
// filter (DisplaySafeText.hpp), so a name from outside can neither put an
// escape sequence into the log nor start a line that reads as a record of
// its own. The format's own text, line feeds included, stays as written.
FormatArg shownInLog(const FormatArg& argument);

template <class... Args>
void Log(const String& format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        LogStore::write(stringWithFormat(format));
    } else {
        const FormatArg arguments[] = {shownInLog(FormatArg(args))...};
        LogStore::write(formatWithArguments(format, arguments));
    }
}

}  // namespace ns
