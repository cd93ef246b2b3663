// Reloading widget timelines and reading the placed widgets' choices.
#include "Shell/Services/WidgetKitHelper.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/WidgetCenter.hpp"

namespace {

// The chosen document's identifier of one placed widget; empty when the
// widget has no intent of ours, no chosen document or no identifier.
ns::String chosenIdentifier(const svc::WidgetInfo& widget) {
    if (!widget.configuration) return ns::String();
    const ns::Dictionary& intent = *widget.configuration;
    // A record whose class entry is missing or not a string compares unequal too, so the document
    // key is read only from an intent known to be ours.
    if (intent.objectForKey(cVLNIntentClassKey).stringValue() != cVLNZeredezIntentClassName) return ns::String();
    const ns::Dictionary* document = intent.objectForKey(cVLNZeredezIntentChosenDocumentKey).dictionary();
    if (!document) return ns::String();
    return document->objectForKey(cVLNZeredezIntentIdentifierKey).stringValue().value_or(ns::String());
}

}  // namespace

void WidgetKitHelper::reloadAllWidgets() {
    ns::Log("VLNW.WidgetKitHelper.reloadAllWidgets()");
    svc::WidgetCenter::shared().reloadAllTimelines();
}

// The completion is moved into the inner block, which is mutable because calling it once also
// clears it.
void WidgetKitHelper::getCurrentWidgetsWithCompletion(ns::Block<void(const std::vector<ns::String>& identifiers)> completion) {
    svc::WidgetCenter::shared().getCurrentConfigurations(
        [completion = std::move(completion)](const std::vector<svc::WidgetInfo>& widgets, const ns::ErrorPtr& error) mutable {
            std::vector<ns::String> identifiers;
            // On failure the list stays empty and the completion still runs, so a caller cannot
            // tell a failure from having no configured widgets.
            if (error) {
                ns::Log("VLNW.WidgetKitHelper.getCurrentWidgets(): No result");
            } else {
                for (const auto& widget : widgets) {
                    ns::String identifier = chosenIdentifier(widget);
                    // Duplicates are kept: three widgets showing "a", nothing and "a" give {"a",
                    // "a"} and log 2 items, so the count is of configured widgets, not of distinct
                    // documents.
                    if (!identifier.isEmpty()) identifiers.push_back(std::move(identifier));
                }
                ns::Log("VLNW.WidgetKitHelper.getCurrentWidgets(): %@ items", ns::Id(static_cast<ns::Integer>(identifiers.size())));
            }
            ns::callOnceAndClear(completion, identifiers);
        });
}
