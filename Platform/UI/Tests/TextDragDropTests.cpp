// The system's text drop on a plain text view (no delegates): the items
// join in order at the closest position to the finger, a drop without text
// is refused, loads complete on workers and are counted until done, and a
// cancelled load never answers.
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/UI/DriverTextDragDrop.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using ui::testing::TextDragDropDriver;

// Each test gets an empty text view in the window and a drag driver working through the same UI
// driver.
class TextDragDropTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
        window().addSubview(view);
    }
    void TearDown() override {
        // Taken out of the window before the base class tears down.
        view->removeFromSuperview();
        UITest::TearDown();
    }
    std::shared_ptr<ui::TextView> view;
    TextDragDropDriver dnd{driver()};
};

TEST_F(TextDragDropTests, ItemsJoinInOrderAtTheDropPoint) {
    view->setText(ns::String(u"ab"));
    // Position 1 lies between "a" and "b". The two items go in as "xy" with no separator, so the
    // inserted range starts at 1 and has length 2.
    auto drop = dnd.dropItems(view, TextDragDropDriver::pointForPosition(*view, 1),
                              {TextDragDropDriver::plainItem(u"x"), TextDragDropDriver::plainItem(u"y")});
    // The drop has to be complete when dropItems returns, as the text is read straight away.
    ASSERT_TRUE(drop->isFinished());
    EXPECT_EQ(view->text(), ns::String(u"axyb"));
    EXPECT_EQ(drop->insertedRange(), (ns::Range{1, 2}));
}

TEST_F(TextDragDropTests, ADropWithoutTextIsRefused) {
    view->setText(ns::String(u"ab"));
    // A provider with nothing registered has no text to offer.
    auto provider = std::make_shared<ui::ItemProvider>();
    auto drop = dnd.dropItems(view, TextDragDropDriver::pointForPosition(*view, 1), {std::make_shared<ui::DragItem>(provider)});
    EXPECT_EQ(drop->state(), ui::TextDrop::State::Refused);
    EXPECT_EQ(view->text(), ns::String(u"ab"));
}

TEST_F(TextDragDropTests, LoadsCompleteOnAWorkerAndCancelledOnesNeverAnswer) {
    auto provider = std::make_shared<ui::ItemProvider>();
    // The loader stores its completion here instead of answering, which leaves the load pending
    // for as long as the test wants. The mutex is needed because the loader may run on a worker
    // while the main thread looks at it.
    ui::ItemProviderCompletion held;
    std::mutex mutex;
    provider->registerLoader(ui::ItemProviderObjectClass::String, [&](ui::ItemProviderCompletion done) {
        std::lock_guard lock(mutex);
        held = std::move(done);
    });
    std::atomic<int> answers{0};
    std::atomic<bool> onMain{false};
    auto load = provider->loadObjectOfClass_completionHandler(ui::ItemProviderObjectClass::String,
                                                              [&](const std::optional<ui::ItemProviderObject>&, const ns::ErrorPtr&) {
                                                                  ++answers;
                                                                  onMain = ns::Thread::isMainThread();
                                                              });
    // Waits for the loader to be called; before that there is no completion to hold back.
    ns::RunLoop::main().runUntil([&] {
        std::lock_guard lock(mutex);
        return held != nullptr;
    }, 5);
    EXPECT_EQ(provider->pendingLoadCount(), 1);
    provider->cancelLoads();
    // Cancelling takes the load off the count at once, though its loader has not answered yet.
    EXPECT_EQ(provider->pendingLoadCount(), 0);
    {
        std::lock_guard lock(mutex);
        // The loader answers after the cancel, and this answer must go nowhere.
        held(ui::ItemProviderObject{ns::String(u"late"), std::nullopt}, nullptr);
    }
    // Gives an answer wrongly passed to the main loop the chance to arrive before the count is
    // checked.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.load(), 0);
    // A cancelled load counts as finished.
    EXPECT_TRUE(load->isFinished());

    auto ready = std::make_shared<ui::ItemProvider>();
    ready->registerObject(ns::String(u"now"));
    std::atomic<bool> done{false};
    ready->loadObjectOfClass_completionHandler(ui::ItemProviderObjectClass::String,
                                               [&](const std::optional<ui::ItemProviderObject>& object, const ns::ErrorPtr&) {
                                                   onMain = ns::Thread::isMainThread();
                                                   done = object && object->string == ns::String(u"now");
                                               });
    // The handler's results are read as soon as the count reaches 0, so a load has to stay counted
    // until its handler is through.
    ns::RunLoop::main().runUntil([&] { return ready->pendingLoadCount() == 0; }, 5);
    // Checked before onMain, which would also be false if the handler had not run at all.
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(onMain.load());
}

}  // namespace
