/*
 * Stores a button's titles and image names in one table each, keyed by state, and falls back to
 * the normal state's entry on reading.
 */
#include "Platform/UI/Button.hpp"

namespace ui {

namespace {
void store(std::map<unsigned, ns::String>& table, const std::optional<ns::String>& value, unsigned state) {
    // Nil removes the entry, so the state shows the normal value again; an empty string is stored
    // and hides it.
    if (value)
        table[state] = *value;
    else
        table.erase(state);
}
}  // namespace

std::optional<ns::String> Button::lookup(const std::map<unsigned, ns::String>& table, unsigned state) {
    auto found = table.find(state);
    if (found != table.end()) return found->second;
    // States match whole: a combined value without its own entry goes straight to normal.
    found = table.find(ControlStateNormal);
    if (found != table.end()) return found->second;
    return std::nullopt;
}

void Button::setTitle_forState(const std::optional<ns::String>& title, unsigned state) {
    store(titles_, title, state);
    setNeedsLayout();
}

std::optional<ns::String> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setImageNamed_forState(const std::optional<ns::String>& name, unsigned state) {
    store(images_, name, state);
    setNeedsDisplay();
}

std::optional<ns::String> Button::imageNameForState(unsigned state) const { return lookup(images_, state); }

}  // namespace ui
