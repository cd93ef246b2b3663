/*
 * Hands the block to a one-shot timer, checking it first because a null one would otherwise fail
 * only on firing.
 */
#include "Dockra/Core/DXDispatcher.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"

void DXDispatcher::dispatchAfter_block(ns::TimeInterval seconds, ns::Block<void()> block) {
    NS_ASSERT(block != nullptr, "The block must not be nil!");
    ns::Timer::scheduledTimerWithTimeInterval_repeats_block(seconds, false, [block = std::move(block)](ns::Timer&) { block(); });
}
