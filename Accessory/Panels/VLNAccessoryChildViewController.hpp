// The base of every panel the accessory bar opens in its popover. The bar
// tells a panel which bar and text view it serves, calls its hooks in a
// fixed order, forwards text and selection changes only while it is shown,
// reads the size it wants, and reports how often it was used per opening.
//
// Contract for panels (subclasses):
//   - Opening, in this order: the bar sets pAccessoryViewController and
//     pTextView, zeroes pGA_UsageCount and pGA_RepeatingButton, calls
//     shouldResizeIfNeeded (resizeBehavior for resizable panels), willOpen;
//     the popover takes the size of view()->frame() as it is now; after it is
//     shown pVisible is YES and didOpen runs.
//   - Closing: willClose, pVisible NO, the text view's highlights cleared,
//     pROI = (NotFound, 0); the usage report when the count is above 0.
//   - textViewDidChange / textViewDidChangeSelection reach the panel 0.1 s
//     after the last change while pVisible is YES (never otherwise).
//   - Panels act on pROI: the selection, or the word nearest the caret.
//   - Buttons that repeat while held wire touch-down to accButtonRepeatDown,
//     the three touch ends to accButtonRepeatAnyUp, and do their work in
//     accButtonRepeatDo: everything one hold does is one undo step.
//   - Button actions count themselves with incrementGA_UsageCount(tag).
//
// Example (a panel):
//   class VLNAccessoryCursorViewController : public VLNAccessoryChildViewController {
//   public:
//       VLNAccessoryCursorViewController()
//           : VLNAccessoryChildViewController(u"VLNAccessoryCursorView", u"EDIT_CursorNav") {}
//       void didOpen() override { … }
//   };
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <optional>
#include <vector>

class VLNAccessoryViewController;
class VLNTextView;

namespace ns {
class Timer;
}

namespace ui {
class Control;
class Toolbar;
}

class VLNAccessoryChildViewController : public ui::ViewController {
public:
    // The largest natural width of a panel.
    static constexpr double cWidthLimit = 993;
    // Natural sizes leave this much of the screen's width.
    static constexpr double cWidthMargin = 31;
    // With an external keyboard the natural height leaves room for the arrow.
    static constexpr double cArrowAllowance = 22;
    // Auto-repeat: the first wait, then shorter ones down to the last.
    static constexpr double cRepeatFirstInterval = 0.5;

    // initWithNibName:bundle:andGAName: (the bundle is always the main one).
    VLNAccessoryChildViewController(const ns::String& nibName, const ns::String& usageName);
    // initWithNibName:bundle: — all flags NO, no usage name.
    explicit VLNAccessoryChildViewController(const ns::String& nibName);
    ~VLNAccessoryChildViewController() override;

    // ---- properties (plain accessors)
    std::shared_ptr<VLNAccessoryViewController> pAccessoryViewController() const { return accessory_.lock(); }
    void setPAccessoryViewController(const std::shared_ptr<VLNAccessoryViewController>& bar) { accessory_ = bar; }
    std::shared_ptr<VLNTextView> pTextView() const { return textView_.lock(); }
    void setPTextView(const std::shared_ptr<VLNTextView>& view) { textView_ = view; }
    std::vector<std::shared_ptr<ui::Toolbar>> pToolbars;
    bool pVisible = false;
    bool pResizeable = false;
    bool pTextViewIsPassthrough = false;
    ns::Range pROI{0, 0};
    ns::String pGA_Action;
    ns::UInteger pGA_UsageCount = 0;
    ns::UInteger pGA_RepeatingButton = 0;
    std::shared_ptr<ns::Timer> pButtonRepeatTimer;
    double pButtonRepeatInterval = cRepeatFirstInterval;

    // ---- platform events
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    // ---- hooks: empty here, panels override what they need
    virtual void handleMemoryWarning() {}
    virtual void willOpen() {}
    virtual void didOpen() {}
    virtual void willClose() {}
    virtual void textViewDidChange(VLNTextView& textView) { (void)textView; }
    virtual void textViewDidChangeSelection(VLNTextView& textView) { (void)textView; }
    virtual void accButtonRepeatDo(const std::shared_ptr<ui::Control>& button) { (void)button; }

    // ---- triggers: the bar schedules these; they reach the panel only while shown
    void textViewDidChangeTrigger(const std::shared_ptr<VLNTextView>& textView);
    void textViewDidChangeSelectionTrigger(const std::shared_ptr<VLNTextView>& textView);

    // ---- size
    double getNaturalHeight();
    double getNaturalWidth();
    virtual double getWidthLimitFor(double width);
    bool isResizable() const { return pResizeable; }
    virtual void resizeBehavior();
    void shouldResizeIfNeeded();

    // ---- region of interest
    // Makes pROI the selection, or the word nearest a caret (framed in blue),
    // and scrolls it into view; YES when it changed.
    virtual bool updateROI();
    // pROI as updateROI finds it, without touching the text view.
    bool calculateROIWithoutModifyingTextView();

    // ---- auto-repeat of held buttons
    void accButtonRepeatDown(const std::shared_ptr<ui::Control>& button);
    void accButtonRepeatAnyUp(const std::shared_ptr<ui::Control>& button);
    void accButtonRepeatCancel();
    void accButtonRepeatStart(const std::shared_ptr<ui::Control>& button);
    // The timer fired; the button is the one it repeats.
    void accButtonRepeatTrigger(ns::Timer& timer, const std::shared_ptr<ui::Control>& button);
    // The next wait after `interval`.
    static double nextRepeatInterval(double interval);

    // ---- usage counting
    void incrementGA_UsageCount();
    void incrementGA_UsageCount(ns::UInteger tag);

    // Wires a panel button's touch events to the repeat actions.
    void wireRepeatingButton(const std::shared_ptr<ui::Control>& button);

private:
    // The selection; for a caret the nearest word, else the caret.
    ns::Range regionOfInterest(const VLNTextView& view, bool* isWord) const;
    std::weak_ptr<VLNAccessoryViewController> accessory_;
    std::weak_ptr<VLNTextView> textView_;
};

using VLNAccessoryChildViewControllerPtr = std::shared_ptr<VLNAccessoryChildViewController>;
