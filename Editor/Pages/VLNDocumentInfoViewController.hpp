// The panel a preview page shows in place of a document it cannot display:
// the title, the storage the file comes from (name and icon), the path, the
// creation and modification dates, the size, and a share button so that the
// file can still be sent or opened elsewhere. Filled once, when its view
// loads; missing dates and sizes read "-", a document without a storage file
// shows no storage and no path.
//
// Example:
//   auto info = std::make_shared<VLNDocumentInfoViewController>();
//   info->pDocument = document;
//   info->view();                       // loads and fills the labels
//   info->pSizeLabel.lock()->text();    // "2 KB"
#pragma once

#include "Editor/Store/VLNDocument.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/ViewController.hpp"

namespace ui {
class Button;
}

// A label that wraps at a preferred width.
class VLNWrappingLabel final : public ui::Label {
public:
    using ui::Label::Label;
    double pPreferredMaxLayoutWidth = 0;
};

class VLNDocumentInfoViewController : public ui::ViewController {
public:
    // The wrapping width of the path label is the screen width minus this.
    static constexpr double cPathLabelMargin = 30;

    VLNDocumentInfoViewController() = default;
    ns::String className() const override { return u"VLNDocumentInfoViewController"; }

    std::weak_ptr<ns::Object> pRootViewController;  // the root owns the pages that show this screen
    VLNDocumentPtr pDocument;
    std::weak_ptr<ui::Label> pTitleLabel;
    std::weak_ptr<ui::Label> pStorageNameLabel;
    std::weak_ptr<ui::ImageView> pStorageImageView;
    std::weak_ptr<VLNWrappingLabel> pPathLabel;
    std::weak_ptr<ui::Label> pCreationDateLabel;
    std::weak_ptr<ui::Label> pModificationDateLabel;
    std::weak_ptr<ui::Label> pSizeLabel;
    // Below the labels; its tap is onShareButtonTap.
    std::weak_ptr<ui::Button> pShareButton;
    // The storage icon's image name (the icon itself when the bundle has it).
    std::optional<ns::String> pStorageImageName;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillTransitionToSize(const ui::Size& size) override;

    void configureTextForLabels();
    // The medium date style of the current locale, without time.
    static ns::String stringForDate(const ns::Date& date);
    // The platform's memory byte count: binary multiples (1 KB = 1024 bytes);
    // "Zero KB" for 0, "1 byte" and "N bytes" below 1 KB, whole kilobytes
    // rounded half up below 1 MB, then MB with one decimal and GB (and above)
    // with two, rounded half up; decimals in the current locale.
    static ns::String stringForFileSize(ns::UInteger bytes);
    // Opens the root's share menu at its main list.
    void onShareButtonTap();

    void updatePathLabelProperties();
    void updatePathLabelPropertiesWithScreenWidth(double width);
};

using VLNDocumentInfoViewControllerPtr = std::shared_ptr<VLNDocumentInfoViewController>;
