/*
 * Turns a tap on one of the More panel's buttons into a call on the accessory bar, chosen by the
 * button's tag, and then reports that tag to the usage counter.
 */
#include "Accessory/Panels/VLNAccessoryMoreViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"

VLNAccessoryMoreViewController::VLNAccessoryMoreViewController()
    : VLNAccessoryChildViewController(VLNAccessoryPanelNibs::cMoreNib, u"EDIT_More") {}

void VLNAccessoryMoreViewController::buttonActionMoreView(ns::Integer tag) {
    // The bar may replace this panel's popover: keep the panel while it does.
    auto keep = shared_from_this();
    if (auto bar = pAccessoryViewController()) {
        switch (tag) {
            case cDictionaryTag: bar->openDictionaryView(); break;
            case cStatisticsTag: bar->openInfoView(); break;
            case cSearchTag: bar->toggleSearchToolbar(nullptr); break;
            default: break;
        }
    }
    // Stands outside the bar check, so the count goes up even with no bar attached.
    incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
}
