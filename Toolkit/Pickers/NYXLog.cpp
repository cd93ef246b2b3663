// The log ring as records of texts.
#include "Toolkit/Pickers/NYXLog.hpp"

#include "Platform/Foundation/Values/Log.hpp"

#include <charconv>

namespace {

// Text that could not be written out as UTF-8: a surrogate without its partner.
bool isValidText(const ns::String& text) {
    const auto& units = text.utf16();
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The shortest text that reads back as the same number, so a record's date survives the round trip.
ns::String secondsText(double seconds) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return ns::String(std::string(buffer, result.ptr));
}

std::vector<NYXLogRecord> recordsOf(const std::vector<ns::LogRecord>& logged) {
    std::vector<NYXLogRecord> records;
    records.reserve(logged.size());
    for (const auto& entry : logged) {
        NYXLogRecord record;
        record[NYXLogKeyTime] = secondsText(entry.time.timeIntervalSince1970());
        if (isValidText(entry.message)) record[NYXLogKeyMessage] = entry.message;
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

std::vector<NYXLogRecord> NYXLog::fetchAllConsoleLogs() {
    return recordsOf(ns::LogStore::recordsSince(ns::Date::distantPast()));
}

std::vector<NYXLogRecord> NYXLog::fetchConsoleLogsAfterDate(const ns::Date& date) {
    // The ring is asked by date directly: the same records as filtering all of
    // them by their "Time", without turning the whole ring into texts each time.
    return recordsOf(ns::LogStore::recordsSince(date));
}

std::optional<ns::Date> NYXLog::dateForConsoleLog(const NYXLogRecord& record) {
    auto found = record.find(NYXLogKeyTime);
    if (found == record.end()) return std::nullopt;
    auto text = found->second.UTF8String();
    double seconds = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return ns::Date::dateWithTimeIntervalSince1970(seconds);
}
