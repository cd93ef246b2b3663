#include "apps/velmora/StorageOutcome.hpp"

#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace velmora {

int failWith(const ns::ErrorPtr& error) {
    return fail(ns::stringWithFormat("error %ld: %@", error->code(), error->localizedDescription()).UTF8String());
}

int await(const std::shared_ptr<Outcome>& outcome, double seconds) {
    ns::RunLoop::main().runUntil([outcome] { return outcome->done; }, seconds);
    if (!outcome->done) return fail("the storage did not answer");
    return outcome->error ? failWith(outcome->error) : 0;
}

ns::Block<void(const ns::ErrorPtr&)> failureInto(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const ns::ErrorPtr& error) {
        outcome->error = error;
        outcome->done = true;
    };
}

}  // namespace velmora
