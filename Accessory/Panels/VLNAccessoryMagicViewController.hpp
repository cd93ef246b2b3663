// The magic panel: the editing aids the keyboard lacks — tab, undo and
// redo, forward delete that repeats while held, case toggle, a checkbox,
// deleting up to the next matching character, quick share of the word or
// selection — and the openers of the speech, special-characters,
// accented-letters and bracket panels, which take its place at its button.
//
// Example:
//   bar->openMagicView(bar->pMagicViewButton);
//   magic->buttonActionMagicView(VLNAccessoryMagicViewController::cDeleteToStopTag);
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"

#include <optional>

namespace svc {
class ActivityViewController;
}
namespace ui {
class Button;
}

class VLNAccessoryMagicViewController : public VLNAccessoryChildViewController, public VLNAccessoryPanelDumping {
public:
    enum : ns::Integer {
        cSpeechTag = 29,
        cTabTag = 30,
        cUndoTag = 31,
        cRedoTag = 32,
        cForwardDeleteTag = 33,
        cCaseTag = 34,
        cSpecialCharsTag = 35,
        cAccentsTag = 36,
        cBracketsTag = 37,
        cQuickShareTag = 38,
        cCheckboxTag = 39,
        cDeleteToStopTag = 40,
    };
    // The selected range is deleted this long after it is shown.
    static constexpr double cDeleteDelay = 0.15;
    // The app's own share extension, left out of the quick share.
    static const ns::String& shareExtensionIdentifier();
    static const ns::String& checkbox();

    VLNAccessoryMagicViewController();
    ~VLNAccessoryMagicViewController() override;
    ns::String className() const override { return u"VLNAccessoryMagicViewController"; }

    std::shared_ptr<ui::Button> pUndoButton, pRedoButton;
    // The share sheet of the last quick share (kept for its completion).
    std::shared_ptr<svc::ActivityViewController> pShareSheet;

    void loadView() override;
    void viewDidLoad() override;
    void willOpen() override { updateROI(); }
    void didOpen() override { updateUndoButtons(); }
    void textViewDidChangeSelection(VLNTextView& textView) override;
    void buttonActionMagicView(ns::Integer tag);
    void accButtonRepeatDo(const std::shared_ptr<ui::Control>& button) override;
    void quickShare(ns::Range range);
    void updateUndoButtons();

    // Where "delete to the next stop" ends for a caret at `caret`: the range
    // to delete, or nil when there is nothing to delete (a beep).
    static std::optional<ns::Range> rangeToNextStop(const ns::String& text, ns::Integer caret);

    std::vector<std::string> panelJSONMembers() const override;

private:
    void forwardDelete();
    void deleteToNextStop();
    // Deletes `range` if the text and selection are still as they were when
    // it was selected; typing in between leaves everything alone.
    void deleteSelectedStop(ns::Range range, const ns::String& selected, ns::Integer textLength);
    void beepAt(ns::Integer caret);
    std::vector<ns::ObjectPtr> observers_;
};
