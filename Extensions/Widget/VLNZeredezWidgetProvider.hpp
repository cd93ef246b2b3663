// The widget's timeline provider: turns a configured intent into entries
// showing a part of the chosen document's text, read from the records the
// app left in the app-group suite, and says when to ask again.
//
// Diagnostic lines ("VLNW.…") go to the standard output unless a printer is
// set. The passage's first characters appear in them only with the debug
// switch on: document text stays out of logs by default.
//
// Example:
//   VLNZeredezWidgetProvider provider(ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName), false);
//   provider.getTimeline(intent, VLNWidgetContext{}, [](const VLNTimeline& timeline) { … });
#pragma once

#include "Extensions/Intent/VLNZeredezIntent.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Date.hpp"

#include <functional>
#include <string>
#include <vector>

struct VLNTimelineEntry {
    ns::Date date;
    ns::String text;
    VLNZeredezIntent configuration;
};

// One timeline: its entries and when the widget system asks again.
struct VLNTimeline {
    std::vector<VLNTimelineEntry> entries;
    ns::Date reloadAfter;
};

// What the widget system tells about a request.
struct VLNWidgetContext {
    bool isPreview = false;
    ns::String family = u"systemMedium";
    ns::Size displaySize{329, 155};
};

enum class VLNRotation { Advance, Leave };

class VLNZeredezWidgetProvider {
public:
    VLNZeredezWidgetProvider(ns::UserDefaultsPtr suite, bool debug) : userDefault(std::move(suite)), debugLogSwitch(debug) {}

    ns::UserDefaultsPtr userDefault;
    bool debugLogSwitch = false;

    VLNTimelineEntry placeholder(const VLNWidgetContext& context) const;
    void getSnapshot(const VLNZeredezIntent& configuration, const VLNWidgetContext& context,
                     ns::Block<void(const VLNTimelineEntry& entry)> completion) const;
    void getTimeline(const VLNZeredezIntent& configuration, const VLNWidgetContext& context,
                     ns::Block<void(const VLNTimeline& timeline)> completion) const;

    // The text of one entry; `context` is null for timeline requests.
    ns::String getTextForConfiguration(const VLNZeredezIntent& configuration, const VLNWidgetContext* context, VLNRotation rotation,
                                       const ns::UserDefaultsPtr& suite) const;

    // When a timeline made at `now` asks again: 7 calendar days, or for
    // rotating lines the rotation delay (15 minutes for 0 and unknown values).
    static ns::Date nextRefreshDate(const VLNZeredezIntent& configuration, const ns::Date& now);
    // The moment `days` calendar days after `date` in the local time zone
    // (the same wall-clock time across a change of daylight saving time).
    static ns::Date addingCalendarDays(const ns::Date& date, int days);

    // Where the diagnostic lines go (null: the standard output); process-wide.
    using Printer = std::function<void(const std::string& line)>;
    static void setPrinter(Printer printer);

private:
    void print(const ns::String& line) const;
    void printRequest(const char* operation, const VLNWidgetContext* context, const VLNZeredezIntent* configuration) const;
    ns::String extract(const VLNZeredezIntent& configuration, const ns::String& identifier, const ns::String& stored,
                       const ns::String& trimmedText, VLNRotation rotation, const ns::UserDefaultsPtr& suite) const;
    ns::String rotate(const ns::String& trimmedText, const ns::String& key, bool chapters, VLNRotation rotation) const;
};
