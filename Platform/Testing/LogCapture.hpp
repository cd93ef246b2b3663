// Captures the exact messages logged while it lives, for tests that check
// log lines word for word.
#pragma once

#include "Platform/Foundation/Values/Log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace ns::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Messages in the order they were logged, as UTF-8.
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int token_;
};

}  // namespace ns::testing
