// The widget system, stood in for by one user-defaults suite that both sides
// share: the app asks for every timeline to be reloaded (a reload generation
// counted up in the suite) and for the configurations of the placed widgets,
// which the widget side records in the same suite (as the system would
// remember what the user placed and chose).
//
// Configurations record: an array of dictionaries, one per placed widget, in
// placing order: "kind" (string), "family" (string) and "intent" (dictionary
// of the configuration intent's parameters; absent for widgets without one),
// and "id" (string) for widgets placed one by one.
//
// Example:
//   svc::WidgetCenter::shared().reloadAllTimelines();
//   svc::WidgetCenter::shared().getCurrentConfigurations([](auto result) { … });   // main queue, later
#pragma once

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <vector>

namespace svc {

inline const ns::String cWidgetCenterSuiteName = u"WidgetCenter";
inline const ns::String cWidgetCenterReloadGenerationKey = u"WidgetCenterReloadGeneration";
inline const ns::String cWidgetCenterConfigurationsKey = u"WidgetCenterConfigurations";
inline const ns::String cWidgetCenterLastIdentifierKey = u"WidgetCenterLastIdentifier";

// The widget centre's error domain; code 1: the configurations record is unreadable.
inline const ns::String WidgetCenterErrorDomain = u"WidgetCenterErrorDomain";

struct WidgetInfo {
    ns::String kind;
    ns::String family;
    // Nil for a widget without a configuration intent.
    std::optional<ns::Dictionary> configuration;
};

// A placed widget with its identifier ("W1", "W2", …; recorded as "id"),
// given when it is placed one by one; empty for widgets recorded without one.
struct PlacedWidget {
    ns::String identifier;
    WidgetInfo widget;
};

class WidgetCenter {
public:
    static WidgetCenter& shared();

    // Counts the reload generation up; widgets rebuild their timelines.
    void reloadAllTimelines();
    ns::Integer reloadGeneration() const;

    // The placed widgets, delivered on the main queue in a later turn; an
    // error when the record is not an array. Entries that are no dictionaries
    // are left out.
    void getCurrentConfigurations(ns::Block<void(const std::vector<WidgetInfo>& widgets, const ns::ErrorPtr& error)> completion);

    // The widget side: records the placed widgets (replacing the record).
    void setCurrentConfigurations(const std::vector<WidgetInfo>& widgets);

    // The placed widgets as recorded now (the synchronous form of
    // getCurrentConfigurations); an error when the record is not an array.
    std::vector<PlacedWidget> currentConfigurations(ns::ErrorPtr* error) const;
    // Places one widget after the others under the suite's lock and returns
    // its new identifier; nil when the record is unreadable (it is kept).
    std::optional<ns::String> placeWidget(const WidgetInfo& widget);
    // Removes the widget with this identifier; false when none has it.
    bool removeWidget(const ns::String& identifier);

private:
    ns::UserDefaultsPtr suite() const;
};

}  // namespace svc
