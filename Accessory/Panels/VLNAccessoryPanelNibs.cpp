// The interface files of the panels, as code-registered nib builders: the
// More panel's three buttons, and the placeholder panels' three buttons.
#include "Accessory/Panels/VLNAccessoryMoreViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMovingPanelNibs.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <memory>

namespace VLNAccessoryPanelNibs {

namespace {

// Places a square button on the top row; the caller chooses x and attaches the handlers.
std::shared_ptr<ui::Button> panelButton(ns::Integer tag, double x, const ns::String& title) {
    auto made = ui::Button::buttonWithType(ui::ButtonType::System);
    made->setFrame(ui::MakeRect(x, 0, cButtonSize, cButtonSize));
    made->setTag(tag);
    made->setTitle_forState(title, ui::ControlStateNormal);
    return made;
}

// The view is exactly three buttons wide, 3 * 44 = 132, with the buttons at 0, 44 and 88. A fourth
// entry in the table needs a wider view, or it would lie outside it.
std::shared_ptr<ui::View> moreView(const ns::ObjectPtr& owner) {
    auto panel = std::dynamic_pointer_cast<VLNAccessoryMoreViewController>(owner);
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, 3 * cButtonSize, cButtonSize));
    const std::pair<ns::Integer, const char16_t*> buttons[] = {
        {VLNAccessoryMoreViewController::cDictionaryTag, u"VLN_More_Dictionary"},
        {VLNAccessoryMoreViewController::cStatisticsTag, u"VLN_More_Statistics"},
        {VLNAccessoryMoreViewController::cSearchTag, u"VLN_More_Search"},
    };
    double x = 0;
    for (const auto& [tag, title] : buttons) {
        // An interface file's titles are localized when it loads: the keys
        // are looked up here, never shown as they are.
        auto made = panelButton(tag, x, ns::Bundle::mainBundle()->localizedStringForKey_value_table(ns::String(title), std::nullopt, std::nullopt));
        x += cButtonSize;
        // Stays empty when the owner is no More panel; the button is then drawn but its tap does
        // nothing. Being weak, it also keeps the panel's own view from holding the panel alive.
        std::weak_ptr<VLNAccessoryMoreViewController> weak = panel;
        made->addHandler_forControlEvents(
            [weak](ui::Control& sender) {
                if (auto more = weak.lock()) more->buttonActionMoreView(sender.tag());
            },
            ui::ControlEventTouchUpInside);
        view->addSubview(made);
    }
    return view;
}

// Casts to the common base class and not to the placeholder class, so a child panel of another
// class can load this view and still get its toolbar and wired buttons.
std::shared_ptr<ui::View> placeholderView(const ns::ObjectPtr& owner) {
    auto panel = std::dynamic_pointer_cast<VLNAccessoryChildViewController>(owner);
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, cPlaceholderWidth, cPlaceholderHeight));
    auto toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, cPlaceholderWidth, cButtonSize));
    view->addSubview(toolbar);
    // Replaces whatever list the panel had, so loading the view again leaves no toolbar of an
    // earlier view in it.
    if (panel) panel->pToolbars = {toolbar};
    for (ns::Integer i = 0; i < VLNAccessoryPlaceholderViewController::cButtonCount; ++i) {
        // The tag doubles as the title: i = 2 gives tag 3, the title "3" and x = 88.
        const ns::Integer tag = VLNAccessoryPlaceholderViewController::cFirstButtonTag + i;
        auto made = panelButton(tag, static_cast<double>(i) * cButtonSize, ns::stringWithFormat("%ld", tag));
        // Without a panel there is nothing to repeat or count for, so the buttons are added bare.
        if (panel) {
            panel->wireRepeatingButton(made);
            std::weak_ptr<VLNAccessoryChildViewController> weak = panel;
            // Separate from the repeating: it runs when the finger lifts inside the button, so
            // holding the button down adds one use here and not one per repeat.
            made->addHandler_forControlEvents(
                [weak](ui::Control& sender) {
                    if (auto owning = weak.lock()) owning->incrementGA_UsageCount(static_cast<ns::UInteger>(sender.tag()));
                },
                ui::ControlEventTouchUpInside);
        }
        view->addSubview(made);
    }
    return view;
}

}  // namespace

// The order inside matters. Placeholders go in under twelve names first, then
// registerMovingPanelNibs puts the real builders over four of them: both cursor names, selection
// and style. The other way round, the placeholders would win. The static guard also matters for
// this, because a second run would briefly lay the placeholders over the real builders again.
void registerNibs() {
    static const bool registered = [] {
        ui::Nib::registerNib(cMoreNib, moreView);
        for (const auto& name : {cCursorNib, cCursorPlusNib, cSelectionNib, cMagicNib, cStyleNib, cEUCNib, cBracketNib,
                                 cSpecialCharsNib, cInfoNib, cInfoPlusNib, cSpeechNib, cDictionaryNib})
            ui::Nib::registerNib(name, placeholderView);
        registerMovingPanelNibs();
        return true;
    }();
    (void)registered;
}

}  // namespace VLNAccessoryPanelNibs
