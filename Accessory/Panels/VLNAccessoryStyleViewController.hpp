// The style panel: bold, italic, underline, strike-through, remove styles,
// the marker (three colours), the bullet list, the heading level and
// super/subscript, on the region of interest (the selection, or the word at
// the caret) through the text view's styling operations. The panel keeps
// only what its buttons show; the quick controls drive the same object.
//
// Buttons by tag: 41 bold, 42 italic, 43 underline, 44 strike-through,
// 45 remove styles, 46 marker, 47 list, 48 heading, 49 super/subscript.
//
// Example:
//   style->willOpen(); style->didOpen();
//   style->buttonActionStyleView(41);          // the word at the caret turns bold
//   style->getHeadlineIndexForFont(*font);     // 0..3 whatever the font's size
#pragma once

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"

#include <optional>
#include <vector>

namespace ui {
class Button;
}

class VLNAccessoryStyleViewController : public VLNAccessoryChildViewController {
public:
    static constexpr ns::Integer cBoldTag = 41, cItalicTag = 42, cUnderlineTag = 43, cStrikethroughTag = 44,
                                 cRemoveTag = 45, cMarkerTag = 46, cListTag = 47, cHeadingTag = 48, cScriptTag = 49;
    static constexpr ns::UInteger cHeadingLevels = 4;

    VLNAccessoryStyleViewController();
    ns::String className() const override { return u"VLNAccessoryStyleViewController"; }

    std::shared_ptr<ui::Button> pBoldButton, pItalicsButton, pUnderlineButton, pStriketroughButton, pMarkerButton,
        pHeadlineButton, pSuperscriptButton;
    bool pBold = false, pItalics = false, pUnderlined = false, pStriketrough = false;
    std::vector<ui::ColorPtr> pMarkerColors;
    ns::UInteger pMarkerColorIndex = 0;
    ns::UInteger pHeadlineStyle = 0;
    ns::Integer pSuperscriptStyle = 0;

    void willOpen() override;
    void didOpen() override;
    void textViewDidChangeSelection(VLNTextView& textView) override;
    void buttonActionStyleView(ns::Integer tag);

    // ---- refreshes (each updates its button's image and VoiceOver texts)
    void updateBoldButton();
    void updateItalicsButton();
    void updateUnderlineButton();
    void updateStriketroughButton();
    void updateMarkerColorButton();
    void updateHeadlineButton();
    void updateSuperscriptButton();
    // The seven in the panel's order: marker, heading, script, underline,
    // italic, bold, strike-through.
    void updateAllButtons();

    // The VoiceOver texts of tags 41 to 44 and 46 as the buttons show them; nil otherwise.
    std::optional<ns::String> accessibilityLabelForButtonWithTag(ns::Integer tag) const;
    std::optional<ns::String> accessibilityHintForButtonWithTag(ns::Integer tag) const;
    // The keys behind them (the label key; the hint key ends in "_Hint").
    std::optional<ns::String> accessibilityKeyForButtonWithTag(ns::Integer tag) const;

    ui::FontPtr getHeadlineFont(ns::UInteger level) const;
    // 0 (plain) to 3 from the size difference to the base font; any
    // difference that maps to no heading reads as plain.
    ns::UInteger getHeadlineIndexForFont(const ui::Font& font) const;
    static ns::UInteger headlineIndexForSizeDifference(double difference);
    ui::ColorPtr getMarkerColor() const;
    ns::Integer getCurrentAttributesLocationForCursor() const;
    ns::Integer getCurrentAttributesLocationForROI() const;
    ns::Integer getSuperscriptPOI() const;
    ns::Range getSuperscriptROI() const;

private:
    bool hasTraitAtLocation(std::uint32_t trait) const;
    bool hasStyleAtLocation(const ns::String& key) const;
    void setButtonLook(const std::shared_ptr<ui::Button>& button, const ns::String& image, ns::Integer tag);
};
