/*
 * Keeps recent log records in one process-wide store and hands each new one to stderr and to the
 * registered sinks. LogStore::write stamps a message with the current time, stores it under the
 * mutex, and leaves the lock before it prints or calls a sink. Reading, clearing and changing the
 * settings or sinks take the same mutex, so threads can log and read at once. Text arguments pass
 * through shownInLog before they are formatted into a message.
 */
#include "Platform/Foundation/Values/Log.hpp"

#include "Platform/Foundation/Values/DisplaySafeText.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace ns {

namespace {

constexpr size_t kMaximumRecords = 4096;

struct State {
    std::mutex mutex;
    std::deque<LogRecord> records;
    std::map<int, LogStore::Sink> sinks;
    int nextToken = 1;
    // The variable is read once, when the state is first used; unset, or set to anything but
    // exactly "0", it leaves echo on.
    bool echo = [] {
        const char* v = std::getenv("VELMORA_LOG");
        return !(v && std::string(v) == "0");
    }();
};

State& state() {
    static State s;
    return s;
}

}  // namespace

FormatArg shownInLog(const FormatArg& argument) {
    const auto& value = argument.value();
    if (const auto* text = std::get_if<std::string>(&value)) return FormatArg(displaySafeUTF8(*text));
    if (const auto* text = std::get_if<String>(&value)) return FormatArg(displaySafeString(*text));
    if (const auto* object = std::get_if<Id>(&value))
        if (auto text = object->stringValue()) return FormatArg(Id(displaySafeString(*text)));
    return argument;
}

std::string LogStore::formattedLine(const LogRecord& record) {
    double seconds = record.time.timeIntervalSince1970();
    // Floor rather than truncation keeps the milliseconds within 0 to 999 before 1970 too: -0.25
    // becomes second -1 and 750 ms.
    std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    int millis = static_cast<int>((seconds - static_cast<double>(whole)) * 1000.0);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    char process[64];
    std::snprintf(process, sizeof process, "velmora[%d:%ld]", static_cast<int>(getpid()),
                  static_cast<long>(syscall(SYS_gettid)));
    return std::string(stamp) + " " + process + " " + record.message.UTF8String() + "\n";
}

void LogStore::write(const String& message) {
    LogRecord record{Date::now(), message};
    std::vector<Sink> sinks;
    bool echo;
    {
        std::lock_guard lock(state().mutex);
        state().records.push_back(record);
        if (state().records.size() > kMaximumRecords) state().records.pop_front();
        // The sinks are copied so that they can run after the lock is released: a sink that logs
        // or removes itself would otherwise wait on a mutex its own thread holds. A sink removed
        // in the meantime may still get this record.
        for (auto& [token, sink] : state().sinks) sinks.push_back(sink);
        echo = state().echo;
    }
    if (echo) {
        std::string line = formattedLine(record);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    for (auto& sink : sinks) sink(record);
}

std::vector<LogRecord> LogStore::recordsSince(const Date& since) {
    std::lock_guard lock(state().mutex);
    std::vector<LogRecord> out;
    for (const auto& record : state().records)
        if (record.time >= since) out.push_back(record);
    return out;
}

void LogStore::clear() {
    std::lock_guard lock(state().mutex);
    state().records.clear();
}

void LogStore::setEchoToStandardError(bool echo) {
    std::lock_guard lock(state().mutex);
    state().echo = echo;
}

bool LogStore::echoToStandardError() {
    std::lock_guard lock(state().mutex);
    return state().echo;
}

int LogStore::addSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int token = state().nextToken++;
    state().sinks.emplace(token, std::move(sink));
    return token;
}

void LogStore::removeSink(int token) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(token);
}

}  // namespace ns
