/*
 * Copies logged messages, while the object lives, into a mutex-guarded list, through a sink that
 * holds the object's address and that the destructor must therefore remove.
 */
#include "Platform/Testing/LogCapture.hpp"

namespace ns::testing {

LogCapture::LogCapture() {
    token_ = LogStore::addSink([this](const LogRecord& record) {
        std::lock_guard lock(mutex_);
        lines_.push_back(record.message.UTF8String());
    });
}

LogCapture::~LogCapture() { LogStore::removeSink(token_); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace ns::testing
