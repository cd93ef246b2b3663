// The usage-report facade: screens report their events here and nothing
// leaves the app. Every report is empty and the facade stays disabled.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/String.hpp"

struct VLNAnalyticsReport {
    ns::String pCategory;
    ns::String pAction;
    ns::String pLabel;
    ns::UInteger pValue = 0;
};

class VLNAnalytics {
public:
    static VLNAnalytics& sharedInstance();
    // Fills the struct by position, so the order here must match the field order: swapping
    // pCategory and pAction in the struct would still compile and silently exchange the two texts.
    static VLNAnalyticsReport getReportWithCategory_action_label_value(const ns::String& category, const ns::String& action,
                                                                      const ns::String& label, ns::UInteger value) {
        return {category, action, label, value};
    }
    // Constant, and the check methods below change nothing, so a caller that asks before reporting
    // gets the same answer before and after a check.
    bool pAnalyticsEnabled() const { return false; }
    bool pDidCheckIfAnalyticsAreEnabled() const { return false; }
    void checkIfAnalyticsAreEnabled() {}
    void synchronousCheckIfAnalyticsAreEnabled() {}
    void report(const VLNAnalyticsReport&) {}
    // The value comes as an Id here but as a plain integer in the report struct; it is dropped
    // unread, so nil or a non-number makes no difference.
    void reportCategory_action_label_value(const ns::String&, const ns::String&, const ns::String&, const ns::Id&) {}
    void reportWhenLabelChangedForCategory_action_label_value(const ns::String&, const ns::String&, const ns::String&, const ns::Id&) {}
    void reportDXLoadWithLocationName(const ns::String&) {}
    void reportDXSaveAsWithServiceName(const ns::String&) {}
    void reportDXServiceConnectWithServiceName(const ns::String&) {}
    void reportDXSize(ns::UInteger) {}
};
