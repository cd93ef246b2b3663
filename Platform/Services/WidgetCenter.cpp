// The widget system's stand-in over its shared suite.
#include "Platform/Services/WidgetCenter.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace svc {

// The instance is built on the first call, and C++ guarantees that concurrent first calls build it
// once. It has no fields: the state lives in the suite.
WidgetCenter& WidgetCenter::shared() {
    static WidgetCenter center;
    return center;
}

ns::UserDefaultsPtr WidgetCenter::suite() const { return ns::UserDefaults::suiteNamed(cWidgetCenterSuiteName); }

void WidgetCenter::reloadAllTimelines() {
    // Reading and writing under one lock keeps two simultaneous requests from storing the same
    // number: starting from 4, they end at 6 and not at 5.
    suite()->performLockedUpdate([](ns::UserDefaults& locked) {
        locked.setInteger_forKey(locked.integerForKey(cWidgetCenterReloadGenerationKey) + 1, cWidgetCenterReloadGenerationKey);
    });
}

ns::Integer WidgetCenter::reloadGeneration() const {
    auto defaults = suite();
    // Synchronizing first lets the read pick up a count that the other side of the shared suite
    // has written.
    defaults->synchronize();
    return defaults->integerForKey(cWidgetCenterReloadGenerationKey);
}

namespace {

// A text field that is missing or unusable becomes an empty string and the widget is still listed.
// The configuration stays nullopt unless "intent" is a dictionary.
PlacedWidget widgetFromRecord(const ns::Dictionary& fields) {
    PlacedWidget placed;
    placed.identifier = fields.objectForKey(u"id").stringValue().value_or(ns::String());
    placed.widget.kind = fields.objectForKey(u"kind").stringValue().value_or(ns::String());
    placed.widget.family = fields.objectForKey(u"family").stringValue().value_or(ns::String());
    if (const ns::Dictionary* intent = fields.objectForKey(u"intent").dictionary()) placed.widget.configuration = *intent;
    return placed;
}

// Counterpart of widgetFromRecord. An absent configuration or empty identifier is left out of the
// record, and reading it back restores the same absence.
ns::Dictionary recordOfWidget(const WidgetInfo& widget, const ns::String& identifier = ns::String()) {
    ns::Dictionary fields{{u"kind", ns::Id(widget.kind)}, {u"family", ns::Id(widget.family)}};
    if (widget.configuration) fields.setObject_forKey(ns::Id(*widget.configuration), u"intent");
    if (!identifier.isEmpty()) fields.setObject_forKey(ns::Id(identifier), u"id");
    return fields;
}

}  // namespace

std::vector<PlacedWidget> WidgetCenter::currentConfigurations(ns::ErrorPtr* error) const {
    auto defaults = suite();
    defaults->synchronize();
    const ns::Id record = defaults->objectForKey(cWidgetCenterConfigurationsKey);
    std::vector<PlacedWidget> widgets;
    // There are three outcomes: an array gives its widgets, a nil record gives an empty list
    // without an error, and anything else gives an empty list with one. The error is not cleared
    // on success, so callers should pass in a null one.
    if (const ns::Array* entries = record.array()) {
        for (const auto& entry : *entries)
            if (const ns::Dictionary* fields = entry.dictionary()) widgets.push_back(widgetFromRecord(*fields));
    } else if (!record.isNil() && error) {
        *error = ns::Error::errorWithDomain_code_message(WidgetCenterErrorDomain, 1, u"The widget configurations are unreadable.");
    }
    return widgets;
}

void WidgetCenter::getCurrentConfigurations(
    ns::Block<void(const std::vector<WidgetInfo>& widgets, const ns::ErrorPtr& error)> completion) {
    ns::ErrorPtr error;
    std::vector<WidgetInfo> widgets;
    // The record is read right here on the caller's thread; only the delivery waits for the main
    // queue. The identifiers are dropped, as WidgetInfo has no place for them.
    for (auto& placed : currentConfigurations(&error)) widgets.push_back(std::move(placed.widget));
    ns::dispatchMain([completion = std::move(completion), widgets = std::move(widgets), error]() mutable {
        if (completion) completion(widgets, error);
    });
}

std::optional<ns::String> WidgetCenter::placeWidget(const WidgetInfo& widget) {
    std::optional<ns::String> placed;
    suite()->performLockedUpdate([&](ns::UserDefaults& locked) {
        const ns::Id record = locked.objectForKey(cWidgetCenterConfigurationsKey);
        // Leaving now keeps an unreadable record as it is and uses up no number; the caller gets
        // nullopt. A nil record passes and starts a new list.
        if (!record.isNil() && !record.array()) return;
        ns::Array entries = record.array() ? *record.array() : ns::Array();
        // Numbers come from a stored counter and not from the list's length, so they are not
        // reused: after placing W1 and W2 and removing W2, the next widget is W3.
        const ns::Integer number = locked.integerForKey(cWidgetCenterLastIdentifierKey) + 1;
        const ns::String identifier = ns::String::stringWithFormat(u"W%ld", static_cast<long>(number));
        entries.push_back(ns::Id(recordOfWidget(widget, identifier)));
        // The counter and the list are written under the same lock, so another locked update
        // cannot take the same number in between.
        locked.setInteger_forKey(number, cWidgetCenterLastIdentifierKey);
        locked.setObject_forKey(ns::Id(std::move(entries)), cWidgetCenterConfigurationsKey);
        placed = identifier;
    });
    return placed;
}

bool WidgetCenter::removeWidget(const ns::String& identifier) {
    bool removed = false;
    suite()->performLockedUpdate([&](ns::UserDefaults& locked) {
        const ns::Id record = locked.objectForKey(cWidgetCenterConfigurationsKey);
        const ns::Array* entries = record.array();
        if (!entries) return;
        ns::Array kept;
        // The list is rebuilt in its old order without the matching entries. Entries that are no
        // dictionaries are carried over, although currentConfigurations skips them. Should several
        // entries share the identifier, all of them go.
        for (const auto& entry : *entries) {
            const ns::Dictionary* fields = entry.dictionary();
            if (fields && fields->objectForKey(u"id").stringValue() == identifier)
                removed = true;
            else
                kept.push_back(entry);
        }
        // A miss writes nothing, so the stored record stays untouched.
        if (removed) locked.setObject_forKey(ns::Id(std::move(kept)), cWidgetCenterConfigurationsKey);
    });
    return removed;
}

void WidgetCenter::setCurrentConfigurations(const std::vector<WidgetInfo>& widgets) {
    ns::Array record;
    // These records carry no "id", so the widgets read back with empty identifiers. The identifier
    // counter is left alone, and a later placeWidget counts on from it.
    for (const auto& widget : widgets) record.push_back(ns::Id(recordOfWidget(widget)));
    suite()->setObject_forKey(ns::Id(std::move(record)), cWidgetCenterConfigurationsKey);
}

}  // namespace svc
