// Which thread is the main thread. The thread that starts the main run loop
// (the host and every test fixture) marks itself; until then the thread that
// loaded the program counts as main.
#pragma once

namespace ns {

class Thread {
public:
    static bool isMainThread();
    static void markCurrentThreadAsMain();
};

}  // namespace ns
