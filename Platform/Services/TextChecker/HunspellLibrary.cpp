#include "Platform/Services/TextChecker/HunspellLibrary.hpp"

#include <ctime>
#include <mutex>

// hunspell bounds its search of a compound by time and reads clock() at every
// step of it, about five times per word asked; a guess list asks hundreds of
// words. glibc answers clock() with a system call that sums the CPU time of
// every thread of the process (no fast path in user space for it): 1.5–2 µs
// on a virtual machine, a fifth of a German word's check, and two threads
// reading it slow each other. Defined here, beside the functions every
// dictionary uses (so that no program that opens one goes without it), and
// exported from the programs that link the checker (see its CMake target),
// this clock() answers from the calling thread's CPU time, read again only
// when the coarse monotonic clock, which is read in user space, has ticked (a
// few milliseconds at most): hunspell's limit of 50 ms of work is then seen
// at most a tick late, and is no longer shortened by the work of other
// threads.
extern "C" clock_t clock() noexcept {
    thread_local timespec tick{-1, 0};
    thread_local clock_t cpu = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (now.tv_sec != tick.tv_sec || now.tv_nsec != tick.tv_nsec) {
        tick = now;
        timespec used{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) return static_cast<clock_t>(-1);
        cpu = static_cast<clock_t>(used.tv_sec * CLOCKS_PER_SEC + used.tv_nsec / (1000000000 / CLOCKS_PER_SEC));
    }
    return cpu;
}

namespace svc {

namespace {

std::mutex& handlesMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

const HunspellLibrary& hunspell() { return ns::requiredLibraryFunctions<HunspellLibrary>(); }

Hunhandle* createHunspellHandle(const std::string& aff, const std::string& dic) {
    std::lock_guard lock(handlesMutex());
    return hunspell().Hunspell_create(aff.c_str(), dic.c_str());
}

void destroyHunspellHandle(Hunhandle* handle) {
    std::lock_guard lock(handlesMutex());
    hunspell().Hunspell_destroy(handle);
}

}  // namespace svc
