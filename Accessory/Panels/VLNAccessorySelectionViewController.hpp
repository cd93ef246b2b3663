// The selection panel: selects the word, sentence or paragraph where the
// user started, grows the selection by that unit or by characters on either
// side, toggles between the selection built here and the one it started
// from, and copies, cuts or pastes.
//
// Buttons by tag: 1 word, 2 sentence, 3 paragraph, 4 and 5 grow left and
// right by the unit, 6 and 7 one character left and right, 8 toggle,
// 10 copy, 11 cut, 12 paste (the last three close the panel).
//
// Example:
//   auto selection = std::make_shared<VLNAccessorySelectionViewController>();
//   bar->openKeyboardPopoverWith_onButton(selection, bar->pSelectionViewButton);
//   selection->buttonActionSelectionView(1);   // the word at the start caret
#pragma once

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"

#include <cstdint>

namespace ui {
class Button;
class ImageView;
}

class VLNAccessorySelectionViewController : public VLNAccessoryChildViewController {
public:
    static constexpr ns::Integer cWordTag = 1, cSentenceTag = 2, cParagraphTag = 3, cGrowLeftTag = 4, cGrowRightTag = 5,
                                 cCharacterLeftTag = 6, cCharacterRightTag = 7, cToggleTag = 8, cCopyTag = 10,
                                 cCutTag = 11, cPasteTag = 12;

    VLNAccessorySelectionViewController();
    ns::String className() const override { return u"VLNAccessorySelectionViewController"; }

    ns::Range pAutoSelectionOnStart{0, 0};
    ns::Range pSavedSelection = ns::Range::none();
    // 2 word, 3 sentence, 4 paragraph.
    std::int16_t pAutoSelectionStep = 2;
    bool pAutoSelectionActive = false;
    std::weak_ptr<ui::Button> pExpandFullLeftButton, pExpandFullRightButton;
    std::weak_ptr<ui::ImageView> pLineImageView;

    void viewDidLoad() override;
    void willOpen() override;
    void textViewDidChangeSelection(VLNTextView& textView) override;
    void buttonActionSelectionView(ns::Integer tag);
    void setAutoSelectionStep(std::int16_t step);
    void updateExpandFullButtonsAccessibility();
    void updatePasteboardControls();

private:
    void toggleSelection(VLNTextView& view);
};
