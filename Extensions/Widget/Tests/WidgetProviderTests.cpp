// The timeline: rotation through lines and passages across requests, the
// snapshot that shows the next part without moving on, and when the widget
// system is asked to come back.
#include "Extensions/Widget/Tests/WidgetTestSupport.hpp"
#include "Extensions/Widget/VLNWidgetStrings.hpp"

#include <thread>

namespace {

// Drives the widget's provider through timelines and snapshots over a stored document and checks
// which part comes next and when the next request is due. A timeline request shows the current
// part and moves the stored position on, while a snapshot shows that part and leaves the position
// alone. Lines and passages rotate independently, so the order of requests within each test
// decides every expected text.
class WidgetTimelineTest : public WidgetSuiteTest {};

TEST_F(WidgetTimelineTest, LinesRotateOnTimelinesAndSnapshotsShowTheNextWithoutMoving) {
    storeDocument(u"Line one\nLine two\r\nLine three\n");
    VLNZeredezWidgetProvider provider(suite, false);
    const auto intent = intentFor(VLNExtractionMethodsRotateParagraphs);
    EXPECT_EQ(snapshotText(intent, provider), "Line one");
    EXPECT_EQ(timelineText(intent, provider), "Line one");
    EXPECT_EQ(snapshotText(intent, provider), "Line two");
    EXPECT_EQ(snapshotText(intent, provider), "Line two");
    EXPECT_EQ(timelineText(intent, provider), "Line two");
    EXPECT_EQ(timelineText(intent, provider), "Line three");
    EXPECT_EQ(timelineText(intent, provider), "Line one");
    // The request logs the rotation first and the text after it, hence the last two entries. "Line
    // one" has 8 characters, and index 0 names the part just shown, after the wrap from the third
    // line.
    EXPECT_EQ(printed.back(), "VLNW.Provider.getTextForConfiguration: Text with 8 chars is provided. (…)");
    EXPECT_EQ(printed[printed.size() - 2], "VLNW.Provider.getTextForConfiguration: Rotation of 3 paragraphs with index = 0");
}

TEST_F(WidgetTimelineTest, LinesAndPassagesOfOneDocumentKeepSeparatePositions) {
    storeDocument(u"A1\nA2\n\n\nB1\n\nC1");
    VLNZeredezWidgetProvider provider(suite, false);
    const auto lines = intentFor(VLNExtractionMethodsRotateParagraphs);
    const auto passages = intentFor(VLNExtractionMethodsRotateChapters);
    EXPECT_EQ(timelineText(lines, provider), "A1");
    EXPECT_EQ(timelineText(lines, provider), "A2");
    // Passages split at two line feeds; the third one starts the next
    // passage and is trimmed away.
    EXPECT_EQ(timelineText(passages, provider), "A1\nA2");
    EXPECT_EQ(timelineText(passages, provider), "B1");
    // The line rotation continues after A2 although two passages were requested in between. B1
    // comes next because the empty lines between them are no parts of their own.
    EXPECT_EQ(timelineText(lines, provider), "B1");
    EXPECT_EQ(timelineText(passages, provider), "C1");
    EXPECT_EQ(timelineText(passages, provider), "A1\nA2");
}

TEST_F(WidgetTimelineTest, ALineOfSpacesShowsEmptyAndAShrunkTextWrapsToItsStart) {
    storeDocument(u"First\n   \nThird");
    VLNZeredezWidgetProvider provider(suite, false);
    const auto intent = intentFor(VLNExtractionMethodsRotateParagraphs);
    EXPECT_EQ(timelineText(intent, provider), "First");
    // Unlike an empty line, a line of spaces counts as a part; it takes its turn and shows as
    // empty text after trimming.
    EXPECT_EQ(timelineText(intent, provider), "");
    EXPECT_EQ(timelineText(intent, provider), "Third");
    storeDocument(u"Only\nTwo");
    // Three requests have used up the old three lines, and the shorter text starts again at its
    // first line.
    EXPECT_EQ(timelineText(intent, provider), "Only");
    // A one-line text shows whole and stores nothing: the old position stays.
    storeDocument(u"Single");
    EXPECT_EQ(timelineText(intent, provider), "Single");
    storeDocument(u"Only\nTwo");
    // The earlier request for "Only" had moved the rotation on, so "Two" is due, whatever the
    // one-line text showed in between.
    EXPECT_EQ(timelineText(intent, provider), "Two");
}

TEST_F(WidgetTimelineTest, ConcurrentRequestsShareOneRotation) {
    storeDocument(u"a\nb\nc\nd");
    VLNZeredezWidgetProvider provider(suite, false);
    const auto intent = intentFor(VLNExtractionMethodsRotateParagraphs);
    std::vector<std::thread> threads;
    // Each thread takes 25 steps on the same document and method, so all four compete for one
    // position. If a single step were lost, 99 would remain, and 99 mod 4 = 3 would show "d"
    // below.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 25; ++j) provider.getTextForConfiguration(intent, nullptr, VLNRotation::Advance, suite);
        });
    // The threads hold references to the locals of this test, so they must end before it reads the
    // result or returns.
    for (auto& thread : threads) thread.join();
    // 100 guarded steps over four parts end where they began.
    EXPECT_EQ(timelineText(intent, provider), "a");
}

struct RefreshCase {
    ns::Integer method;
    ns::Integer delay;
    double expectedSeconds;
};

TEST_F(WidgetTimelineTest, RefreshDatesFollowTheRotationDelayAndCalendarDays) {
    setLocaleAndTimeZone("en_US_POSIX", "Europe/Berlin");
    // Noon on the Saturday before summer time begins: the next calendar day
    // has 23 hours.
    const ns::Date saturdayNoon = ns::Date::dateWithTimeIntervalSince1970(1774695600);  // 2026-03-28 11:00 UTC
    // Sunday has 23 hours here, so one calendar day is 86400 - 3600 = 82800 seconds and seven are
    // 604800 - 3600 = 601200. Adding a fixed number of seconds would miss both.
    const double day = 86400;
    const std::vector<RefreshCase> cases = {
        {6, 0, 15 * 60},      {6, 1, 2 * 60}, {6, 2, 15 * 60}, {6, 3, 2 * 3600}, {6, 4, 8 * 3600},
        {6, 5, day - 3600},   {6, 6, 15 * 60}, {6, -1, 15 * 60}, {6, 99, 15 * 60},
        {7, 1, 7 * day - 3600}, {0, 1, 7 * day - 3600}, {2, 5, 7 * day - 3600}, {9, 1, 7 * day - 3600},
    };
    // For method 6 the delay picks the interval, and values without a case, such as 6, -1 and 99,
    // fall back to 15 minutes. The other methods listed wait seven calendar days whatever this
    // delay says, method 7 included.
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "method " << test.method << ", delay " << test.delay);
        VLNZeredezIntent intent;
        intent.setExtractionMethod(test.method);
        intent.setRotationDelay(test.delay);
        EXPECT_DOUBLE_EQ(VLNZeredezWidgetProvider::nextRefreshDate(intent, saturdayNoon).timeIntervalSinceDate(saturdayNoon),
                         test.expectedSeconds);
    }
    // On an ordinary day a calendar day is 24 hours.
    const ns::Date june = ns::Date::dateWithTimeIntervalSince1970(1781690400.5);  // 2026-06-17 10:00:00.5 UTC
    // The start has half a second, which must survive the calendar arithmetic; dropping it would
    // give 86399.5 seconds.
    EXPECT_DOUBLE_EQ(VLNZeredezWidgetProvider::addingCalendarDays(june, 1).timeIntervalSinceDate(june), day);
}

TEST_F(WidgetTimelineTest, TheTimelineHoldsOneEntryAndAsksAgainAfterTheRefreshDate) {
    storeDocument(u"Hello");
    VLNZeredezWidgetProvider provider(suite, false);
    auto intent = intentFor(VLNExtractionMethodsRotateParagraphs);
    intent.setRotationDelay(VLNRotationDelaysTwoMinutes);
    int calls = 0;
    provider.getTimeline(intent, VLNWidgetContext{}, [&](const VLNTimeline& timeline) {
        ++calls;
        // Inside the callback this assertion leaves only the callback, which is enough to keep
        // entries[0] from being read out of an empty list.
        ASSERT_EQ(timeline.entries.size(), 1u);
        EXPECT_EQ(timeline.entries[0].text, u"Hello");
        // The reload date is counted from the entry's own date, so the difference is exact and
        // does not depend on how long the request took.
        EXPECT_EQ(timeline.reloadAfter.timeIntervalSinceDate(timeline.entries[0].date), 120);
        EXPECT_EQ(timeline.entries[0].configuration.parameters(), intent.parameters());
    });
    EXPECT_EQ(calls, 1);
    const auto entry = provider.placeholder(VLNWidgetContext{});
    EXPECT_EQ(entry.text, VLNWidgetLocalizedString(u"VLNW_TextPlaceholder"));
    EXPECT_FALSE(entry.configuration.chosenDocument());
    // Searching backwards from position 0 finds the prefix only at the very start, which leaves
    // the time after "at " unchecked.
    EXPECT_EQ(printed.front().rfind("VLNW.Provider.getTimeline() at ", 0), 0u);
}

}  // namespace
