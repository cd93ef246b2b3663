/*
 * Checks two lifetime rules: a shared instance stays the same until it is reset, and a callback
 * field is called once at most. The first tests compare pointers and values around a reset. The
 * last lets the callback re-enter its own owner.
 */
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <gtest/gtest.h>

namespace {

struct Settings {
    int fontSize = 12;
};

TEST(SharedInstance, IsMadeOnceAndResetGivesAFreshOne) {
    auto first = ns::SharedInstance<Settings>::get();
    first->fontSize = 20;
    EXPECT_EQ(ns::SharedInstance<Settings>::get(), first);

    ns::SharedInstances::resetAll();
    auto second = ns::SharedInstance<Settings>::get();
    // The old object is still held by first, so the new one cannot have taken over its address.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->fontSize, 12);
    EXPECT_EQ(first->fontSize, 20) << "a holder of the old instance keeps it";
}

TEST(SharedInstance, TestsCanInstallAFake) {
    auto fake = std::make_shared<Settings>();
    fake->fontSize = 99;
    ns::SharedInstance<Settings>::set(fake);
    EXPECT_EQ(ns::SharedInstance<Settings>::get()->fontSize, 99);
    // The instance is shared by the whole process, so a fake left in place would reach later
    // tests.
    ns::SharedInstance<Settings>::reset();
    EXPECT_EQ(ns::SharedInstance<Settings>::get()->fontSize, 12);
}

// A wrapper with a completion field, as the alert and composer wrappers keep one.
struct Composer {
    ns::Block<void(int)> pCompletion;
    int calls = 0;
    void finish(int result) { ns::callOnceAndClear(pCompletion, result); }
};

TEST(Block, CallbackFieldIsCalledOnceAndIsThenEmpty) {
    Composer composer;
    std::vector<int> results;
    composer.pCompletion = [&](int result) {
        results.push_back(result);
        EXPECT_FALSE(composer.pCompletion) << "the field is cleared before the call";
        composer.finish(2);  // re-entering finds nothing to call
    };
    composer.finish(1);
    composer.finish(3);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_FALSE(composer.pCompletion);
}

}  // namespace
