// Which thread is the main thread. The thread that starts the main run loop
// (the host and every test fixture) marks itself; until then the thread that
// loaded the program counts as main.
#pragma once

#include <vector>

namespace ns {

class String;

class Thread {
public:
    static bool isMainThread();
    static void markCurrentThreadAsMain();
    // The return addresses of the current call stack as readable lines,
    // innermost first (this function's own frame at index 0), at most
    // `depth` of them; empty when the system cannot tell.
    static std::vector<String> callStackSymbols(int depth);
};

}  // namespace ns
