/*
 * Keeps one selected row per component and checks rows and components against counts it asks of
 * the data source each time. The stored selections are fitted to those counts only by
 * reloadAllComponents, so it should run after the data changes. Selecting in code only stores the
 * row; the input path stores it through the same method and then tells the delegate. Both helpers
 * are held weakly, and without a data source there are no components or rows.
 */
#include "Platform/UI/PickerView.hpp"

#include <algorithm>

namespace ui {

ns::Integer PickerView::numberOfComponents() {
    // A negative answer becomes 0, since reloadAllComponents casts the count to an unsigned size.
    auto source = dataSource();
    return source ? std::max<ns::Integer>(0, source->numberOfComponentsInPickerView(*this)) : 0;
}

ns::Integer PickerView::numberOfRowsInComponent(ns::Integer component) {
    auto source = dataSource();
    if (!source || component < 0 || component >= numberOfComponents()) return 0;
    return std::max<ns::Integer>(0, source->pickerView_numberOfRowsInComponent(*this, component));
}

void PickerView::reloadAllComponents() {
    const ns::Integer components = numberOfComponents();
    selected_.resize(static_cast<std::size_t>(components), 0);
    for (ns::Integer component = 0; component < components; ++component) {
        const ns::Integer rows = numberOfRowsInComponent(component);
        auto& row = selected_[static_cast<std::size_t>(component)];
        // Zero rows are handled apart because clamp needs its upper bound not to lie below the
        // lower. With 3 rows left, a selection of 5 becomes 2.
        row = rows == 0 ? 0 : std::clamp<ns::Integer>(row, 0, rows - 1);
    }
    setNeedsDisplay();
}

ns::Integer PickerView::selectedRowInComponent(ns::Integer component) const {
    if (component < 0 || component >= static_cast<ns::Integer>(selected_.size())) return -1;
    // The data source takes a non-const picker, hence the cast; nothing is changed here.
    auto* self = const_cast<PickerView*>(this);
    if (self->numberOfRowsInComponent(component) == 0) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow_inComponent_animated(ns::Integer row, ns::Integer component, bool animated) {
    (void)animated;
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    // Makes room when a row is selected before the first reload; components in between start at
    // row 0.
    if (static_cast<ns::Integer>(selected_.size()) <= component) selected_.resize(static_cast<std::size_t>(component) + 1, 0);
    selected_[static_cast<std::size_t>(component)] = row;
}

std::optional<ns::String> PickerView::titleForRow_forComponent(ns::Integer row, ns::Integer component) {
    auto d = delegate();
    if (!d || row < 0 || row >= numberOfRowsInComponent(component)) return std::nullopt;
    return d->pickerView_titleForRow_forComponent(*this, row, component);
}

bool PickerView::performSelectRow_inComponent(ns::Integer row, ns::Integer component) {
    if (isEffectivelyHidden() || row < 0 || row >= numberOfRowsInComponent(component)) return false;
    // Stored first, so the delegate already reads the new row from the picker.
    selectRow_inComponent_animated(row, component, true);
    if (auto d = delegate()) d->pickerView_didSelectRow_inComponent(*this, row, component);
    return true;
}

}  // namespace ui
