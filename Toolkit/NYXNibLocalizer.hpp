// Interface-file localisation: designer texts are keys replaced by their
// translations once a screen's view has loaded; VoiceOver label and hint alike.
#pragma once

#include "Platform/UI/Button.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ValueControls.hpp"

#include <optional>
#include <vector>

class NYXNibLocalizer final : public ns::Object {
public:
    std::optional<ns::String> pStringsTable;  // nil: the main table
    std::vector<std::shared_ptr<ui::Label>> pLabels;
    std::vector<ui::TextViewPtr> pTextViews;
    std::vector<std::shared_ptr<ui::Button>> pButtons;
    std::vector<std::shared_ptr<ui::SegmentedControl>> pSegmentedControls;
    std::vector<ui::BarButtonItemPtr> pBarButtonItems;
    std::vector<ui::NavigationItemPtr> pNavigationItems;

    void localize() { localizeWithTable(std::nullopt); }
    void localizeWithTable(const std::optional<ns::String>& table);
    // A key without translation gives the key; nil gives the empty text.
    ns::String localizedStringWithKey(const std::optional<ns::String>& key) const;

    void localizeLabels();
    void localizeTextViews();
    void localizeButtons();
    void localizeSegmentedControls();
    void localizeBarButtonItems();
    void localizeNavigationItems();
};

class NYXNibVoiceOverHelper final : public ns::Object {
public:
    // Views and bar button items; other objects carry no accessibility texts here and are skipped.
    std::vector<ns::ObjectPtr> pObjects;
    // Label and hint of every object, from the main table.
    void configureVoiceOverViews();
};
