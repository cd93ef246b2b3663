// The statistics panel: the figures of an empty text and of small texts, the
// selection over displayed lines, the byte thresholds, the 0.5 s wait after
// the last change, cancellation before the reading ease, its window, and the
// linked file's dates.
#include "Accessory/Panels/VLNAccessoryInfoViewController.hpp"
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Platform/Foundation/Runtime/OperationQueue.hpp"

#include <gtest/gtest.h>

namespace {

namespace F = VLNAccessoryInfoFigures;

// Opens the statistics panel on small texts and reads its labels back by tag. Position and column
// are there at once, while the text figures start as "N/A" and are computed on an operation queue
// after a pause, so the tests step the clock and drain the queue before reading them. The figure
// functions are also called directly, with a snapshot in place of a panel, to reach cancellation
// and the reading window. The page defined here supplies two file dates a day apart, created
// first.
class DatedPage : public RecordingPage {
public:
    using RecordingPage::RecordingPage;
    std::optional<LinkedFileDates> linkedFileDates() const override {
        return LinkedFileDates{ns::Date::dateWithTimeIntervalSince1970(1767225600), ns::Date::dateWithTimeIntervalSince1970(1767312000)};
    }
};

class InfoPanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        bind();
        showKeyboard();
    }
    // Also keeps the panel in the fixture, where label() and waitForTextFigures() look for it;
    // both need a successful open first.
    std::shared_ptr<VLNAccessoryInfoViewController> open(const ns::String& text, ns::Range selection) {
        view->setText(text);
        view->setSelectedRange(selection);
        bar->openInfoView(bar->pInfoViewButton);
        panel = std::dynamic_pointer_cast<VLNAccessoryInfoViewController>(bar->openPanel());
        return panel;
    }
    std::string label(ns::Integer tag) { return panel->labelText(tag).UTF8String(); }
    // The text figures of the last change are all shown.
    void waitForTextFigures() {
        // Three waits in this order: the pause that holds the computation back, then the queue
        // until it is empty, then the work still pending on the run loop. Reading the labels
        // sooner could find old figures.
        advanceBy(VLNAccessoryInfoViewController::cTextInfoDelay);
        runUntil([&] { return panel->pOperationQueue->operationCount() == 0; }, 10);
        runUntilIdle();
    }
    std::shared_ptr<VLNAccessoryInfoViewController> panel;
};

TEST_F(InfoPanelTests, AnEmptyTextShowsItsFigures) {
    ASSERT_NE(open(ns::String(), {0, 0}), nullptr);
    EXPECT_EQ(label(F::cPositionTag), "0 / 0");
    EXPECT_EQ(label(F::cColumnTag), "0 / 1");
    EXPECT_EQ(label(F::cWordsTag), "N/A");  // not before the wait
    waitForTextFigures();
    // An empty text still counts 3 bytes, since the size includes a 3-byte mark, and it still
    // takes up one line, which is why the pages by lines are 0.03 and not 0.
    const std::pair<F::Tag, const char*> expected[] = {
        {F::cWordsTag, "0"},         {F::cParagraphsTag, "0 / 0"}, {F::cLinesTag, "1 / 0"},
        {F::cCharactersTag, "0 / 0"}, {F::cBytesTag, "3 bytes"},   {F::cChapterTag, "0 / 0"},
        {F::cSentenceTag, "0 / 0"},  {F::cReadingEaseTag, "N/A"}, {F::cPagesByLinesTag, "0.03"},
        {F::cPagesByCharactersTag, "0.01"}, {F::cCreatedTag, "Not saved"}, {F::cModifiedTag, "Not saved"},
    };
    for (const auto& [tag, text] : expected) EXPECT_EQ(label(tag), text) << tag;
}

TEST_F(InfoPanelTests, TwoWordsWithTheCaretBehindTheFirst) {
    open(u"two words.", {3, 0});
    EXPECT_EQ(label(F::cPositionTag), "3 / 1");
    waitForTextFigures();
    EXPECT_EQ(label(F::cWordsTag), "2");
    EXPECT_EQ(label(F::cLinesTag), "1 / 1");
    // 10 characters in all, 9 without the space.
    EXPECT_EQ(label(F::cCharactersTag), "10 / 9");
    EXPECT_EQ(label(F::cSentenceTag), "10 / 10");
}

TEST_F(InfoPanelTests, ASelectionOverThreeDisplayedLinesJoinsTheLineNumbers) {
    open(u"one\ntwo\nthree\nfour", {2, 8});
    EXPECT_EQ(label(F::cPositionTag), "2-10 / 3");
    EXPECT_EQ(label(F::cColumnTag), "2 / 1-3");
    waitForTextFigures();
    // The three lines of the selection count here, not the four of the text: 3 lines give 0.10
    // where 1 line gives 0.03.
    EXPECT_EQ(label(F::cPagesByLinesTag), "0.10");  // L = 3
    EXPECT_EQ(label(F::cWordsTag), "3");              // "e\n", "two\n" and "th" at the end
}

TEST_F(InfoPanelTests, SizesChangeUnitAtAThousandAndAMillionBytesWithTheMark) {
    struct Case {
        ns::Integer bytes;  // as counted: the text's UTF-8 bytes plus 3
        const char* text;
    };
    // Units are decimal, with at most two places and no trailing zeros: 1234 / 1000 = 1.234 shows
    // as "1.23 kB", 1000 as "1 kB".
    const Case cases[] = {{999, "999 bytes"}, {1000, "1 kB"}, {1234, "1.23 kB"}, {2000000, "2 MB"}};
    for (const auto& row : cases) {
        F::TextFigures figures;
        figures.bytes = row.bytes;
        EXPECT_EQ(F::labelTexts(F::StepBytes, figures)[F::cBytesTag]->UTF8String(), row.text);
    }
    // 996 one-byte letters and the 3 of the mark make 999, the last size still shown in bytes.
    open(ns::String(std::u16string(996, u'a')), {0, 0});
    waitForTextFigures();
    EXPECT_EQ(label(F::cBytesTag), "999 bytes");
}

TEST_F(InfoPanelTests, TypingFastComputesOnceHalfASecondAfterTheLastChange) {
    open(u"a", {1, 0});
    waitForTextFigures();
    ASSERT_EQ(label(F::cWordsTag), "1");
    // The three changes take 0.6 s together, longer than the pause itself, so the old figure
    // survives only if each change starts the wait anew.
    for (const char16_t* typed : {u"a b", u"a b c", u"a b c d"}) {
        view->setText(ns::String(typed));
        panel->textViewDidChange(*view);
        advanceBy(0.2);
        EXPECT_EQ(label(F::cWordsTag), "1") << "computed before the typing paused";
    }
    // 0.2 s have passed since the last change, so this reaches 0.49 s, just short of the pause.
    advanceBy(0.29);
    runUntilIdle();
    EXPECT_EQ(label(F::cWordsTag), "1");
    waitForTextFigures();
    EXPECT_EQ(label(F::cWordsTag), "4");
}

TEST_F(InfoPanelTests, ClosingCancelsAndTheLinkedFilesDatesShow) {
    auto dated = std::make_shared<DatedPage>(view);
    // The page is exchanged before the panel opens, so that the panel finds the file dates.
    bar->setDocumentViewController(dated);
    open(u"Some text.", {0, 0});
    bar->closeKeyboardPopover();
    // Well past the pause: a computation that closing had not cancelled would have filled the
    // labels by now.
    advanceBy(1);
    runUntilIdle();
    EXPECT_EQ(label(F::cWordsTag), "N/A");
    bar->openInfoView(bar->pInfoViewButton);
    waitForTextFigures();
    EXPECT_EQ(label(F::cCreatedTag), F::dateText(ns::Date::dateWithTimeIntervalSince1970(1767225600))->UTF8String());
    EXPECT_NE(label(F::cModifiedTag), "N/A");
    EXPECT_EQ(panel->getWidthLimitFor(375), VLNAccessoryInfoViewController::cPhonePlusWidthLimit);
}

TEST(InfoFigures, ACancelBeforeTheReadingEaseLeavesItUnreported) {
    ns::BlockOperation operation(nullptr);
    std::vector<int> steps;
    F::Snapshot snapshot{u"One sentence here. Another one.", {0, 0}, 1, 1, 1};
    // Runs on the calling thread. The operation does no work of its own and serves only as the
    // cancel flag, raised from inside the report of the sentence step.
    F::computeTextFigures(snapshot, &operation, [&](F::Step step, const F::TextFigures&) {
        steps.push_back(step);
        if (step == F::StepSentence) operation.cancel();
    });
    EXPECT_EQ(steps.back(), F::StepSentence);
    // Eight steps are reported up to and including the sentence; the reading ease would have come
    // next.
    EXPECT_EQ(steps.size(), 8u);
    // Unreported, the label keeps "N/A"; a cancelled ease (-1) shows it too.
    F::TextFigures cancelled;
    cancelled.readingEase = -1;
    EXPECT_EQ(F::labelTexts(F::StepReadingEase, cancelled)[F::cReadingEaseTag], std::nullopt);
}

TEST(InfoFigures, TheReadingEaseLooksAtThirtyThousandCharactersAroundTheCaret) {
    std::u16string text;
    // The letters repeat every 26 places, so a window that starts one character off already
    // differs from the expected one.
    for (int i = 0; i < 40000; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    const ns::String whole(text);
    struct Case {
        ns::Range selection;
        ns::Integer start;
    };
    // The window is centred on a caret and kept inside the text: 20000 - 15000 = 5000; 39000 -
    // 15000 = 24000 is pulled back to 40000 - 30000 = 10000; 100 would start below 0 and starts at
    // 0. A selection longer than the window is read from its own start, 1000.
    const Case cases[] = {{{20000, 0}, 5000}, {{39000, 0}, 10000}, {{100, 0}, 0}, {{1000, 35000}, 1000}};
    for (const auto& row : cases) {
        const ns::String window = F::readingEaseText({whole, row.selection, 1, 1, 1});
        ASSERT_EQ(window.length(), F::cReadingEaseWindow);
        EXPECT_EQ(window, whole.substringWithRange({row.start, F::cReadingEaseWindow})) << row.selection.location;
    }
    EXPECT_EQ(F::readingEaseText({u"short", {2, 0}, 1, 1, 1}).UTF8String(), "short");
}

}  // namespace
