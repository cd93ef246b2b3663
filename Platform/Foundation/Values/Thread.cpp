#include "Platform/Foundation/Values/Thread.hpp"

#include <atomic>
#include <thread>

namespace ns {

namespace {
// Static initialisation runs on the thread that loads the program.
std::atomic<std::thread::id> mainThreadId{std::this_thread::get_id()};
}  // namespace

bool Thread::isMainThread() { return std::this_thread::get_id() == mainThreadId.load(); }

void Thread::markCurrentThreadAsMain() { mainThreadId.store(std::this_thread::get_id()); }

}  // namespace ns
