// Replacement of designer keys by translated texts, element by element.
#include "Toolkit/NYXNibLocalizer.hpp"

#include "Platform/Foundation/Bundle.hpp"

namespace {

ns::String lookUp(const std::optional<ns::String>& key, const std::optional<ns::String>& table) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key.value_or(ns::String()), ns::String(), table);
}

}  // namespace

void NYXNibLocalizer::localizeWithTable(const std::optional<ns::String>& table) {
    pStringsTable = table;
    localizeLabels();
    localizeTextViews();
    localizeButtons();
    localizeSegmentedControls();
    localizeBarButtonItems();
    localizeNavigationItems();
}

ns::String NYXNibLocalizer::localizedStringWithKey(const std::optional<ns::String>& key) const {
    if (!key || key->length() == 0) return ns::String();
    return lookUp(key, pStringsTable);
}

void NYXNibLocalizer::localizeLabels() {
    for (const auto& label : pLabels) label->setText(localizedStringWithKey(label->text()));
}

void NYXNibLocalizer::localizeTextViews() {
    for (const auto& view : pTextViews) view->text = localizedStringWithKey(view->text);
}

void NYXNibLocalizer::localizeButtons() {
    for (const auto& button : pButtons) {
        ns::String text = localizedStringWithKey(button->titleForState(ui::ControlStateNormal));
        button->setTitle_forState(text, ui::ControlStateNormal);
        button->setTitle_forState(text, ui::ControlStateDisabled);
    }
}

void NYXNibLocalizer::localizeSegmentedControls() {
    for (const auto& control : pSegmentedControls) {
        for (ns::Integer i = 0; i < control->numberOfSegments(); ++i) {
            control->setTitle_forSegmentAtIndex(localizedStringWithKey(control->titleForSegmentAtIndex(i)), i);
        }
    }
}

void NYXNibLocalizer::localizeBarButtonItems() {
    for (const auto& item : pBarButtonItems) item->setTitle(localizedStringWithKey(item->title()));
}

void NYXNibLocalizer::localizeNavigationItems() {
    for (const auto& item : pNavigationItems) item->title = localizedStringWithKey(item->title);
}

void NYXNibVoiceOverHelper::configureVoiceOverViews() {
    for (const auto& object : pObjects) {
        auto label = object->accessibilityLabel();
        object->setAccessibilityLabel(label && label->length() ? lookUp(label, std::nullopt) : ns::String());
        auto hint = object->accessibilityHint();
        object->setAccessibilityHint(hint && hint->length() ? lookUp(hint, std::nullopt) : ns::String());
    }
}
