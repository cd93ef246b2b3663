// Builds the print preview's portrait and landscape interfaces.
#include "Formats/Print/VLNPrintViewInterface.hpp"

#include "Formats/Print/VLNPrintViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"

#include <algorithm>
#include <array>

namespace VLNPrintViewInterface {

namespace {

// Side of the square page buttons and height of the other three buttons. Portrait sets aside two
// such rows, 88 points; landscape a column three wide, 132 points.
constexpr double kBarSize = 44;
constexpr double kLineHeight = 22;

using Action = void (VLNPrintViewController::*)(ui::Control&);

// The owner must already be held by a shared_ptr, since shared_from_this supplies the handler's
// reference; the screen's constructor is too early. A nil title leaves the button without text.
std::shared_ptr<ui::Button> makeButton(VLNPrintViewController& owner, const ns::String& identifier,
                                       const std::optional<ns::String>& title, Action action, const ui::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setFrame(frame);
    button->setAccessibilityIdentifier(identifier);
    if (title) button->setTitle_forState(title, ui::ControlStateNormal);
    // Weak, because the screen owns the action button through its outlet: a strong reference in
    // the handler would close a cycle and keep both alive.
    std::weak_ptr<VLNPrintViewController> weak(std::static_pointer_cast<VLNPrintViewController>(owner.shared_from_this()));
    button->addHandler_forControlEvents(
        [weak, action](ui::Control& sender) {
            // The locked pointer keeps the screen alive while the action runs, even if the action
            // drops the last other reference. Once the screen is gone, a tap does nothing.
            if (auto screen = weak.lock()) (screen.get()->*action)(sender);
        },
        ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace

// Works out the layout from the size of `bounds`. Portrait at 320 x 480 gives pages from y 22, 370
// high, and controls from y 392; landscape at 480 x 320 gives pages 348 wide and controls from x
// 348. Bounds too small for the controls leave the pages a zero extent, not a negative one.
std::shared_ptr<ui::View> makeInterface(VLNPrintViewController& owner, long type, const ui::Rect& bounds) {
    // Returns before the owner is touched, so another type leaves its outlets as they were.
    if (type != VLNPrintViewTypePortrait && type != VLNPrintViewTypeLandscape) return nullptr;
    const bool portrait = type == VLNPrintViewTypePortrait;
    auto root = std::make_shared<ui::View>(bounds);
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    // The PDF view takes what the controls leave.
    const ui::Rect pages = portrait ? ui::Rect{{0, kLineHeight}, {width, std::max(0.0, height - kLineHeight - 2 * kBarSize)}}
                                    : ui::Rect{{0, 0}, {std::max(0.0, width - 3 * kBarSize), height}};
    const ui::Rect controls = portrait ? ui::Rect{{0, height - 2 * kBarSize}, {width, 2 * kBarSize}}
                                       : ui::Rect{{width - 3 * kBarSize, 0}, {3 * kBarSize, height}};

    auto web = std::make_shared<wk::WebView>(pages);
    web->setScalesPageToFit(true);
    web->setAccessibilityIdentifier(ns::String(u"preview"));
    root->addSubview(web);
    auto line = std::make_shared<ui::Label>();
    line->setFrame(portrait ? ui::Rect{{0, 0}, {width, kLineHeight}}
                            : ui::Rect{{controls.origin.x, 0}, {controls.size.width, kLineHeight}});
    line->setAccessibilityIdentifier(ns::String(u"pageRangeLine"));
    root->addSubview(line);

    // The page buttons in a row (portrait) or a column (landscape).
    const std::array<std::pair<VLNPrintPageButtonTag, const char16_t*>, 4> pageButtons = {{
        {VLNPrintPageButtonFirst, u"VLN_Print_Btn_FirstPage"},
        {VLNPrintPageButtonPrevious, u"VLN_Print_Btn_PreviousPage"},
        {VLNPrintPageButtonNext, u"VLN_Print_Btn_NextPage"},
        {VLNPrintPageButtonLast, u"VLN_Print_Btn_LastPage"},
    }};
    for (std::size_t index = 0; index < pageButtons.size(); ++index) {
        const double step = static_cast<double>(index) * kBarSize;
        const ui::Rect frame = portrait ? ui::Rect{{controls.origin.x + step, controls.origin.y}, {kBarSize, kBarSize}}
                                        : ui::Rect{{controls.origin.x, kLineHeight + step}, {kBarSize, kBarSize}};
        auto button = makeButton(owner, pageButtons[index].second, std::nullopt, &VLNPrintViewController::onPageButtonsTap, frame);
        // The four buttons share one action, so the tag is what tells the senders apart.
        button->setTag(pageButtons[index].first);
        button->setAccessibilityLabel(ns::LocalizedString(pageButtons[index].second));
        root->addSubview(button);
    }

    // Start of the other three buttons: in portrait one bar below the page buttons, in landscape
    // under the line and the four buttons, at 22 + 4 * 44 = 198.
    const double row = portrait ? controls.origin.y + kBarSize : kLineHeight + 4 * kBarSize;
    auto place = [&](std::size_t slot) {
        return portrait ? ui::Rect{{static_cast<double>(slot) * width / 3, row}, {width / 3, kBarSize}}
                        : ui::Rect{{controls.origin.x, row + static_cast<double>(slot) * kBarSize}, {controls.size.width, kBarSize}};
    };
    auto cancel = makeButton(owner, u"cancel", ns::LocalizedString(u"VLN_Dialog_Cancel"), &VLNPrintViewController::onCancelButtonTap, place(0));
    auto options = makeButton(owner, u"options", ns::LocalizedString(u"VLN_Print_Btn_Options"),
                              &VLNPrintViewController::onPrintOptionsButtonTap, place(1));
    auto action = makeButton(owner, u"action", std::nullopt, &VLNPrintViewController::onPrintButtonTap, place(2));
    for (const auto& button : {cancel, options, action}) root->addSubview(button);

    // Another call replaces these outlets, so the owner then works on the newest interface.
    owner.pWebView = web;
    owner.pPageRangeDisplay = line;
    owner.pActionButton = action;
    return root;
}

}  // namespace VLNPrintViewInterface
