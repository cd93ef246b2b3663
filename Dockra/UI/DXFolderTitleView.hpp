// The section title of the folder browser: the storage's icon, the folder's
// name and an activity indicator that spins from creation until
// hideActivityIndicator. Colours and the indicator's style come from the
// appearance record, each colour only when set.
#pragma once

#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/Label.hpp"

class DXFolderTitleView final : public ui::View {
public:
    DXFolderTitleView();
    // A new title view from its nib "DXFolderTitleView".
    static std::shared_ptr<DXFolderTitleView> viewWithTitle_andImage(const std::optional<ns::String>& title,
                                                                      const std::optional<ns::String>& imageName);

    std::shared_ptr<ui::ImageView> pImageView() const { return pImageView_.lock(); }
    std::shared_ptr<ui::Label> pTitleLabel() const { return pTitleLabel_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> pActivityIndicator() const { return pActivityIndicator_.lock(); }
    // The appearance record's indicator style (0 large white, 1 white, 2 grey).
    ns::Integer pActivityIndicatorStyle() const { return pActivityIndicatorStyle_; }

    void hideActivityIndicator();
    // The nib's contents: icon, title and indicator.
    void awakeFromNib();

    ns::String className() const override { return u"DXFolderTitleView"; }

private:
    std::weak_ptr<ui::ImageView> pImageView_;
    std::weak_ptr<ui::Label> pTitleLabel_;
    std::weak_ptr<ui::ActivityIndicatorView> pActivityIndicator_;
    ns::Integer pActivityIndicatorStyle_ = 0;
};
