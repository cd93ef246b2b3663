// A picker of wheels (components) of rows: a data source counts them, a
// delegate names each row and hears the user's choice. Selecting a row in
// code tells nobody, as on the platform; the input path tells the delegate.
//
// Example:
//   auto picker = std::make_shared<ui::PickerView>();
//   picker->setDataSource(controller);  picker->setDelegate(controller);
//   picker->reloadAllComponents();
//   picker->performSelectRow_inComponent(3, 0);   // the delegate's didSelectRow runs
#pragma once

#include "Platform/UI/View.hpp"

#include <vector>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual ns::Integer numberOfComponentsInPickerView(PickerView&) { return 1; }
    virtual ns::Integer pickerView_numberOfRowsInComponent(PickerView&, ns::Integer component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // The row's text; nil: the row shows nothing.
    virtual std::optional<ns::String> pickerView_titleForRow_forComponent(PickerView&, ns::Integer, ns::Integer) {
        return std::nullopt;
    }
    virtual void pickerView_didSelectRow_inComponent(PickerView&, ns::Integer, ns::Integer) {}
};

class PickerView : public View {
public:
    using View::View;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PickerViewDataSource>& source) { dataSource_ = source; }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate) { delegate_ = delegate; }

    ns::Integer numberOfComponents();
    ns::Integer numberOfRowsInComponent(ns::Integer component);
    // Asks the data source again; selections beyond the new rows move to the last row.
    void reloadAllComponents();
    // -1 when the component has no rows or does not exist.
    ns::Integer selectedRowInComponent(ns::Integer component) const;
    // Rows outside the component are ignored.
    void selectRow_inComponent_animated(ns::Integer row, ns::Integer component, bool animated);
    // The delegate's text of the row, or nil.
    std::optional<ns::String> titleForRow_forComponent(ns::Integer row, ns::Integer component);

    // Input path: the user turned the wheel to the row; false (and nothing
    // happens) outside the rows or while the picker is hidden.
    bool performSelectRow_inComponent(ns::Integer row, ns::Integer component);

    ns::String className() const override { return u"UIPickerView"; }

private:
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<ns::Integer> selected_;
};

using PickerViewPtr = std::shared_ptr<PickerView>;

}  // namespace ui
