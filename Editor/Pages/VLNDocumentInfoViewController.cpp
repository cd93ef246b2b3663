/*
 * Builds a column of labels with a share button below it, then fills the labels from the document.
 * The view tree owns the controls and the controller holds them weakly, so every access locks
 * first and does nothing once a control is gone. The texts are written when the view loads, so the
 * document has to be set before that or configureTextForLabels called again. A later change of
 * size touches only the wrapping width of the path label.
 */
#include "Editor/Pages/VLNDocumentInfoViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/NumberFormatter.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <array>
#include <cmath>

namespace {

constexpr double kRowHeight = 22;
constexpr double kShareButtonHeight = 44;

}  // namespace

// Places everything by fixed frames from the screen's bounds. The six labels take 22 points each,
// so y ends at 132 and the button starts one empty row lower, at 154.
void VLNDocumentInfoViewController::loadView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    double y = 0;
    // Captures y by reference, so the order of the calls is the order of the rows. It returns the
    // label with its own type, which lets the path label be stored as a wrapping one.
    auto addLabel = [&](auto label) {
        label->setFrame(ui::Rect{{15, y}, {bounds.size.width - cPathLabelMargin, kRowHeight}});
        y += kRowHeight;
        root->addSubview(label);
        return label;
    };
    pTitleLabel = addLabel(std::make_shared<ui::Label>(ui::Rect{}));
    auto icon = std::make_shared<ui::ImageView>(nullptr);
    icon->setFrame(ui::Rect{{15, y}, {kRowHeight, kRowHeight}});
    root->addSubview(icon);
    pStorageImageView = icon;
    pStorageNameLabel = addLabel(std::make_shared<ui::Label>(ui::Rect{}));
    pPathLabel = addLabel(std::make_shared<VLNWrappingLabel>(ui::Rect{}));
    pCreationDateLabel = addLabel(std::make_shared<ui::Label>(ui::Rect{}));
    pModificationDateLabel = addLabel(std::make_shared<ui::Label>(ui::Rect{}));
    pSizeLabel = addLabel(std::make_shared<ui::Label>(ui::Rect{}));
    // The file can still be sent or opened elsewhere when it cannot be shown.
    auto share = ui::Button::buttonWithType(ui::ButtonType::System);
    const ns::String title = ns::LocalizedString(u"VLN_Share_TitlePreview");
    share->setTitle_forState(title, ui::ControlStateNormal);
    share->setAccessibilityIdentifier(u"documentInfoShareButton");
    share->setAccessibilityLabel(title);
    share->setFrame(ui::Rect{{15, y + kRowHeight}, {bounds.size.width - cPathLabelMargin, kShareButtonHeight}});
    // The controller owns the view, the view the button and the button this handler, so a strong
    // pointer here would keep them all alive for good. Getting the pointer requires that the
    // controller is itself held by a shared_ptr.
    std::weak_ptr<VLNDocumentInfoViewController> weak = std::static_pointer_cast<VLNDocumentInfoViewController>(shared_from_this());
    share->addHandler_forControlEvents(
        [weak](ui::Control&) {
            if (auto panel = weak.lock()) panel->onShareButtonTap();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(share);
    pShareButton = share;
    // Until this call only the local pointer keeps the tree alive; without it the controls would
    // be destroyed on return and the weak members would be empty.
    setView(root);
}

void VLNDocumentInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    updatePathLabelProperties();
    configureTextForLabels();
}

void VLNDocumentInfoViewController::viewWillTransitionToSize(const ui::Size& size) {
    ui::ViewController::viewWillTransitionToSize(size);
    // Uses the width that is being moved to, not the current orientation.
    updatePathLabelPropertiesWithScreenWidth(size.width);
}

void VLNDocumentInfoViewController::updatePathLabelProperties() {
    const ui::Size portrait = UIScreen_NYXAdditions::devicePortraitScreenSize(false);
    // The size is given for portrait, so in landscape its height is the width across: a 390 by 844
    // screen gives 844, and the label wraps at 814.
    updatePathLabelPropertiesWithScreenWidth(UIScreen_NYXAdditions::isPortraitOrientation() ? portrait.width : portrait.height);
}

void VLNDocumentInfoViewController::updatePathLabelPropertiesWithScreenWidth(double width) {
    if (auto label = pPathLabel.lock()) label->pPreferredMaxLayoutWidth = width - cPathLabelMargin;
}

// Can be called again after the document changes, because each text is set anew and a missing
// document gives empty values or dashes.
void VLNDocumentInfoViewController::configureTextForLabels() {
    auto set = [](const auto& weak, const std::optional<ns::String>& text) {
        if (auto label = weak.lock()) label->setText(text);
    };
    const ns::String none = u"-";
    set(pTitleLabel, pDocument ? pDocument->pDisplayName() : ns::String());
    const auto type = pDocument ? pDocument->pDXStorageType() : std::nullopt;
    auto kit = DXDockra::sharedKit();
    set(pStorageNameLabel, type && kit ? kit->nameForStorageType(*type) : std::nullopt);
    // Needs both a storage type and the shared kit; if either is missing the name is cleared and
    // the next line removes the icon, so no earlier storage stays visible.
    pStorageImageName = type && kit ? kit->iconImageNameForStorageType(type) : std::nullopt;
    if (auto icon = pStorageImageView.lock()) icon->setImage(pStorageImageName ? ui::Image::imageNamed(*pStorageImageName) : nullptr);
    set(pPathLabel, pDocument ? pDocument->pDXPath() : std::nullopt);
    const auto created = pDocument ? pDocument->pCreationDate() : std::nullopt;
    const auto modified = pDocument ? pDocument->pModificationDate() : std::nullopt;
    // A known size of 0 is still a value and reads "Zero KB"; the dash is for a size that isn't
    // known.
    const auto size = pDocument ? pDocument->pSizeInBytes() : std::nullopt;
    set(pCreationDateLabel, created ? stringForDate(*created) : none);
    set(pModificationDateLabel, modified ? stringForDate(*modified) : none);
    set(pSizeLabel, size ? stringForFileSize(*size) : none);
}

ns::String VLNDocumentInfoViewController::stringForDate(const ns::Date& date) {
    ns::DateFormatter formatter;
    formatter.setLocale(ns::Locale::currentLocale());
    formatter.setDateStyle(ns::DateFormatterMediumStyle);
    formatter.setTimeStyle(ns::DateFormatterNoStyle);
    return formatter.stringFromDate(date);
}

ns::String VLNDocumentInfoViewController::stringForFileSize(ns::UInteger bytes) {
    if (bytes == 0) return u"Zero KB";
    if (bytes == 1) return u"1 byte";
    if (bytes < 1024) return ns::String(std::to_string(bytes) + " bytes");
    static const std::array<const char*, 6> units = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Whole kilobytes, one decimal for megabytes, two above; a value that
    // rounds up to 1024 moves to the next unit.
    auto decimalsFor = [](std::size_t index) { return index == 0 ? 0 : (index == 1 ? 1 : 2); };
    // Rounds half up before the formatter sees the number, so the formatter's own treatment of
    // halves has no say: 2560 bytes are 2.5 KB and read "3 KB".
    auto rounded = [](double number, int decimals) {
        const double factor = std::pow(10.0, decimals);
        return std::floor(number * factor + 0.5) / factor;
    };
    // Tests the rounded value, since that is what will be shown. 1048575 bytes are 1023.999 KB,
    // which would read 1024 KB, so the value moves on and reads "1 MB". The bound on the index
    // stops at the last unit.
    while (unit + 1 < units.size() && rounded(value, decimalsFor(unit)) >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    const int decimals = decimalsFor(unit);
    ns::NumberFormatter formatter;
    formatter.setLocale(ns::Locale::currentLocale());
    // With no minimum, trailing zeros are dropped, so exactly two megabytes read "2 MB" and not
    // "2.0 MB".
    formatter.setMinimumFractionDigits(0);
    formatter.setMaximumFractionDigits(decimals);
    const ns::String number = formatter.stringFromNumber(rounded(value, decimals));
    return ns::String(number.UTF8String() + " " + units[unit]);
}

// Reaches the menu through the shared page services and passes on only the number of the list, not
// the document.
void VLNDocumentInfoViewController::onShareButtonTap() { VLNPageServicesRegistry::shared().openShareMenuWithView(0); }
