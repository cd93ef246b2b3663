// Replacement of designer keys by translated texts, element by element.
#include "Toolkit/NYXNibLocalizer.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"

namespace {

// A key without translation gives the key; nil or empty gives the empty text.
ns::String lookUp(const std::optional<ns::String>& key, const std::optional<ns::String>& table) {
    if (!key || key->length() == 0) return ns::String();
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(*key, ns::String(), table);
}

// Views and bar button items both carry a label and a hint.
template <class Element>
void localizeAccessibilityTexts(Element& element) {
    element.setAccessibilityLabel(lookUp(element.accessibilityLabel(), std::nullopt));
    element.setAccessibilityHint(lookUp(element.accessibilityHint(), std::nullopt));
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
    return lookUp(key, pStringsTable);
}

void NYXNibLocalizer::localizeLabels() {
    for (const auto& label : pLabels) label->setText(localizedStringWithKey(label->text()));
}

void NYXNibLocalizer::localizeTextViews() {
    for (const auto& view : pTextViews) view->setText(localizedStringWithKey(view->text()));
}

void NYXNibLocalizer::localizeButtons() {
    for (const auto& button : pButtons) {
        // The title the button shows now: a disabled button may show a title of its own.
        ns::String text = localizedStringWithKey(button->currentTitle());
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
    for (const auto& item : pNavigationItems) item->setTitle(localizedStringWithKey(item->title()));
}

void NYXNibVoiceOverHelper::configureVoiceOverViews() {
    for (const auto& object : pObjects) {
        if (auto view = std::dynamic_pointer_cast<ui::View>(object)) {
            localizeAccessibilityTexts(*view);
        } else if (auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(object)) {
            localizeAccessibilityTexts(*item);
        }
    }
}
