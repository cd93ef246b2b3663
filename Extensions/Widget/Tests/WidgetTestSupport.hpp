// The widget tests' app group: one document's text and saved selection
// written as the app writes them, and an intent that shows it.
#pragma once

#include "Extensions/Intent/VLNZeredezIntent.hpp"
#include "Extensions/Widget/VLNZeredezWidgetProvider.hpp"
#include "Extensions/Widget/VLNZeredezWidgetProviderStorage.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <string>
#include <vector>

// Gives each widget test a known starting state and short ways to ask the provider for text. SetUp
// points the main bundle at the extension's test bundle, resets the shared storage, collects the
// provider's log lines in printed and opens the suite. storeDocument and intentFor use the same
// document identifier, which is how an intent finds the text a test has stored.
class WidgetSuiteTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The extension's process has the extension's bundle, with its texts, as its main bundle.
        ns::Bundle::setMainBundlePath(ns::String(TEST_DATA_DIR + "/WidgetExtension.appex"));
        // The shared instance outlives a single test, so what one test left in it would reach the
        // next.
        VLNZeredezWidgetProviderStorage::sharedInstance().reset();
        VLNZeredezWidgetProvider::setPrinter([this](const std::string& line) { printed.push_back(line); });
        suite = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
    }
    void TearDown() override {
        // The printer holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        VLNZeredezWidgetProvider::setPrinter(nullptr);
        PlatformTest::TearDown();
    }

    static constexpr const char16_t* cDocument = u"Auto-Backups/0A1B.txt";

    // Each call replaces the whole list and all texts, so a test has one document at a time.
    void storeDocument(const ns::String& text, const ns::String& selection = u"{0, 0}") {
        suite->setObject_forKey(ns::Id(ns::Array{ns::Id(ns::Array{ns::Id(cDocument), ns::Id(u"Notes.txt"), ns::Id(selection)})}),
                                VLNWidgetDocListKey);
        suite->setObject_forKey(ns::Id(ns::Dictionary{{cDocument, ns::Id(text)}}), VLNWidgetTextListKey);
    }

    static VLNZeredezIntent intentFor(ns::Integer method, bool compact = false) {
        VLNZeredezIntent intent;
        intent.setChosenDocument(VLNOpenDocuments(ns::String(cDocument), u"Notes.txt"));
        intent.setExtractionMethod(method);
        if (compact) intent.setCompactFlag(ns::Id(true));
        return intent;
    }

    std::string timelineText(const VLNZeredezIntent& intent, const VLNZeredezWidgetProvider& provider) {
        std::string text;
        // The text is returned right after the call, so the completion has to run before
        // getTimeline returns.
        provider.getTimeline(intent, VLNWidgetContext{}, [&](const VLNTimeline& timeline) { text = timeline.entries.at(0).text.UTF8String(); });
        return text;
    }
    std::string snapshotText(const VLNZeredezIntent& intent, const VLNZeredezWidgetProvider& provider, bool preview = false) {
        std::string text;
        VLNWidgetContext context;
        context.isPreview = preview;
        provider.getSnapshot(intent, context, [&](const VLNTimelineEntry& entry) { text = entry.text.UTF8String(); });
        return text;
    }

    ns::UserDefaultsPtr suite;
    std::vector<std::string> printed;
};
