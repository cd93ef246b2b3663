// Runs a call on the main thread, where the spell checker is used; a caller
// on another thread waits for it.
#pragma once

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Thread.hpp"

template <class Call>
void VLNOnMainThread(Call&& call) {
    if (ns::Thread::isMainThread())
        call();
    else
        ns::dispatchMainSync([&] { call(); });
}
