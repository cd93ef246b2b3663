// The widget system's stand-in over its shared suite.
#include "Platform/Services/WidgetCenter.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

namespace svc {

WidgetCenter& WidgetCenter::shared() {
    static WidgetCenter center;
    return center;
}

ns::UserDefaultsPtr WidgetCenter::suite() const { return ns::UserDefaults::suiteNamed(cWidgetCenterSuiteName); }

void WidgetCenter::reloadAllTimelines() {
    suite()->performLockedUpdate([](ns::UserDefaults& locked) {
        locked.setInteger_forKey(locked.integerForKey(cWidgetCenterReloadGenerationKey) + 1, cWidgetCenterReloadGenerationKey);
    });
}

ns::Integer WidgetCenter::reloadGeneration() const {
    auto defaults = suite();
    defaults->synchronize();
    return defaults->integerForKey(cWidgetCenterReloadGenerationKey);
}

void WidgetCenter::getCurrentConfigurations(
    ns::Block<void(const std::vector<WidgetInfo>& widgets, const ns::ErrorPtr& error)> completion) {
    auto defaults = suite();
    defaults->synchronize();
    const ns::Id record = defaults->objectForKey(cWidgetCenterConfigurationsKey);
    std::vector<WidgetInfo> widgets;
    ns::ErrorPtr error;
    if (const ns::Array* entries = record.array()) {
        for (const auto& entry : *entries) {
            const ns::Dictionary* fields = entry.dictionary();
            if (!fields) continue;
            WidgetInfo info;
            info.kind = fields->objectForKey(u"kind").stringValue().value_or(ns::String());
            info.family = fields->objectForKey(u"family").stringValue().value_or(ns::String());
            if (const ns::Dictionary* intent = fields->objectForKey(u"intent").dictionary()) info.configuration = *intent;
            widgets.push_back(std::move(info));
        }
    } else if (!record.isNil()) {
        error = ns::Error::errorWithDomain_code_message(WidgetCenterErrorDomain, 1, u"The widget configurations are unreadable.");
    }
    ns::dispatchMain([completion = std::move(completion), widgets = std::move(widgets), error]() mutable {
        if (completion) completion(widgets, error);
    });
}

void WidgetCenter::setCurrentConfigurations(const std::vector<WidgetInfo>& widgets) {
    ns::Array record;
    for (const auto& widget : widgets) {
        ns::Dictionary fields{{u"kind", ns::Id(widget.kind)}, {u"family", ns::Id(widget.family)}};
        if (widget.configuration) fields.setObject_forKey(ns::Id(*widget.configuration), u"intent");
        record.push_back(ns::Id(std::move(fields)));
    }
    suite()->setObject_forKey(ns::Id(std::move(record)), cWidgetCenterConfigurationsKey);
}

}  // namespace svc
