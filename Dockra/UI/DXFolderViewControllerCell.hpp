// A folder browser row: image, title and detail text, with two accessory
// views made with it, one shown outside edit mode and one in edit mode.
// Outside edit mode the title is enabled as pEnabled says, in edit mode always.
#pragma once

#include "Dockra/UI/DXFolderViewControllerCellAccView.hpp"
#include "Platform/UI/TableView.hpp"

class DXFolderViewControllerCell final : public ui::TableViewCell {
public:
    DXFolderViewControllerCell();

    bool pEnabled() const { return pEnabled_; }
    void setPEnabled(bool enabled) { pEnabled_ = enabled; }
    const std::shared_ptr<DXFolderViewControllerCellAccView>& pAccessoryView() const { return pAccessoryView_; }
    void setPAccessoryView(std::shared_ptr<DXFolderViewControllerCellAccView> view) { pAccessoryView_ = std::move(view); }
    const std::shared_ptr<DXFolderViewControllerCellAccView>& pEditingAccessoryView() const { return pEditingAccessoryView_; }
    void setPEditingAccessoryView(std::shared_ptr<DXFolderViewControllerCellAccView> view) { pEditingAccessoryView_ = std::move(view); }

    void setEditing_animated(bool editing, bool animated) override;

    ns::String className() const override { return u"DXFolderViewControllerCell"; }

private:
    bool pEnabled_ = true;
    std::shared_ptr<DXFolderViewControllerCellAccView> pAccessoryView_;
    std::shared_ptr<DXFolderViewControllerCellAccView> pEditingAccessoryView_;
};
