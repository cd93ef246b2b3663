// Reads the process's own log back as records: each a dictionary of texts
// with at least "Time" (seconds since 1970) and "Message".
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <map>
#include <optional>
#include <vector>

inline const ns::String NYXLogKeyTime = u"Time";
inline const ns::String NYXLogKeyMessage = u"Message";

using NYXLogRecord = std::map<ns::String, ns::String>;

class NYXLog {
public:
    // Every record the log still holds, oldest first. A value that is not
    // valid Unicode text is left out of its record.
    static std::vector<NYXLogRecord> fetchAllConsoleLogs();
    // The records logged at the date or later, oldest first.
    static std::vector<NYXLogRecord> fetchConsoleLogsAfterDate(const ns::Date& date);
    // Nil when the record has no "Time" or it is not a number.
    static std::optional<ns::Date> dateForConsoleLog(const NYXLogRecord& record);
};
