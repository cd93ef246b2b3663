// Delayed calls of the storage library on the main run loop.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Types.hpp"

class DXDispatcher {
public:
    // Runs the block once on the main thread after the given seconds. A
    // missing block is a programming error.
    static void dispatchAfter_block(ns::TimeInterval seconds, ns::Block<void()> block);
};
