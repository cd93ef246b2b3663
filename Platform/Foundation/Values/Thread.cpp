/*
 * Keeps the main thread's id in one atomic, which marking overwrites and the query compares with
 * the caller's own id, and turns the current call stack into text.
 */
#include "Platform/Foundation/Values/Thread.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <thread>

namespace ns {

namespace {
// Static initialisation runs on the thread that loads the program.
std::atomic<std::thread::id> mainThreadId{std::this_thread::get_id()};
}  // namespace

bool Thread::isMainThread() { return std::this_thread::get_id() == mainThreadId.load(); }

void Thread::markCurrentThreadAsMain() { mainThreadId.store(std::this_thread::get_id()); }

std::vector<String> Thread::callStackSymbols(int depth) {
    // A negative depth becomes 0, and with no frames backtrace is not called.
    std::vector<void*> frames(static_cast<size_t>(std::max(depth, 0)));
    const int count = frames.empty() ? 0 : ::backtrace(frames.data(), depth);
    std::vector<String> symbols;
    if (char** lines = count > 0 ? ::backtrace_symbols(frames.data(), count) : nullptr) {
        for (int i = 0; i < count; ++i) symbols.emplace_back(lines[i]);
        // One free is enough, because backtrace_symbols returns the pointers and texts in a single
        // block.
        std::free(lines);
    }
    return symbols;
}

}  // namespace ns
