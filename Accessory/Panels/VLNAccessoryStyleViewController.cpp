/*
 * Shows the styles of the text at the caret on a row of buttons and changes them on a tap. A
 * selection change first renews the range pROI and then every button, while a tap edits the text
 * and reads the result back from it, so the text stays the source of the button states. Several
 * helpers pick the character whose attributes are read, since a caret stands between two
 * characters. The states are also the input for the accessibility texts, so a state must be set
 * before its button's look is.
 */
#include "Accessory/Panels/VLNAccessoryStyleViewController.hpp"

#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Button.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <cmath>

namespace {

// Both tables are indexed by the present state and name what the next tap does: entry 0 offers the
// first marker or heading level, entry 3 offers to clear it.
const char16_t* const kMarkerKeys[] = {u"VLN_VO_TextMarkerYellowButton_Label", u"VLN_VO_TextMarkerGreenButton_Label",
                                       u"VLN_VO_TextMarkerBlueButton_Label", u"VLN_VO_TextMarkerClearButton_Label"};
const char16_t* const kHeadingKeys[] = {u"VLN_VO_Headline_1_Button_Label", u"VLN_VO_Headline_2_Button_Label",
                                        u"VLN_VO_Headline_3_Button_Label", u"VLN_VO_HeadlineClearButton_Label"};

// Label and hint keys differ only in their ending: "VLN_VO_BoldButton_Label" gives
// "VLN_VO_BoldButton_Hint". A new label key needs a hint key of the same form.
ns::String hintKey(const ns::String& labelKey) {
    return labelKey.stringByReplacingOccurrencesOfString_withString(u"_Label", u"_Hint");
}

}  // namespace

VLNAccessoryStyleViewController::VLNAccessoryStyleViewController()
    : VLNAccessoryChildViewController(VLNAccessoryPanelNibs::cStyleNib, u"EDIT_Style") {
    VLNAccessoryPanelNibs::registerNibs();
}

void VLNAccessoryStyleViewController::willOpen() {
    // The shared table: the editor and the markup reader set these very
    // colours, so exact equality finds them.
    pMarkerColors = NYXHighlightColorTable();
    // The states start as plain, and didOpen then reads the real ones from the text.
    pMarkerColorIndex = 0;
    pHeadlineStyle = 0;
    pSuperscriptStyle = 0;
    updateROI();
}

void VLNAccessoryStyleViewController::didOpen() { updateAllButtons(); }

void VLNAccessoryStyleViewController::textViewDidChangeSelection(VLNTextView&) {
    // The range has to be renewed first, because the locations the buttons read from are worked
    // out from pROI.
    updateROI();
    updateAllButtons();
}

void VLNAccessoryStyleViewController::updateAllButtons() {
    updateMarkerColorButton();
    updateHeadlineButton();
    updateSuperscriptButton();
    updateUnderlineButton();
    updateItalicsButton();
    updateBoldButton();
    updateStriketroughButton();
}

// ---- actions ---------------------------------------------------------------------------------

void VLNAccessoryStyleViewController::buttonActionStyleView(ns::Integer tag) {
    auto view = pTextView();
    if (!view) return;
    switch (tag) {
        // The toggles do not flip their flag themselves. The update reads the text again, so the
        // button shows what the edit really did.
        case cBoldTag: view->toggleBoldAtRange(pROI); updateBoldButton(); break;
        case cItalicTag: view->toggleItalicAtRange(pROI); updateItalicsButton(); break;
        case cUnderlineTag: view->toggleUnderlineAtRange(pROI); updateUnderlineButton(); break;
        case cStrikethroughTag: view->toggleStrikethroughAtRange(pROI); updateStriketroughButton(); break;
        case cRemoveTag:
            view->removeStylesAtRange(pROI);
            updateMarkerColorButton();
            updateHeadlineButton();
            updateSuperscriptButton();
            break;
        case cMarkerTag:
            // Steps through the colour table and back to 0, which means no marker: with four
            // entries 0, 1, 2, 3, 0. The lower bound of 1 avoids a division by zero when the table
            // is empty.
            pMarkerColorIndex = (pMarkerColorIndex + 1) % std::max<size_t>(1, pMarkerColors.size());
            view->setBackgroundColor_atRange(getMarkerColor(), pROI);
            updateMarkerColorButton();
            break;
        case cListTag: view->toggleParagraphListStyle_atRange(1, view->selectedRange()); break;
        case cHeadingTag: {
            // A heading belongs to the whole paragraph, so it is applied at the selection and not
            // to pROI. Without a base font there is no heading font and nothing is applied; the
            // update below then sets the level back to what the text shows.
            pHeadlineStyle = (pHeadlineStyle + 1) % cHeadingLevels;
            if (auto font = getHeadlineFont(pHeadlineStyle))
                view->applyAttributes_toParagraphAtRange(ns::Dictionary{{ns::FontAttributeName, font}}, view->selectedRange());
            updateHeadlineButton();
            break;
        }
        case cScriptTag:
            // Cycles from plain (0) to superscript (1) to subscript (-1) and back to 0. A value
            // above 1 found in the text goes on to -1 as well.
            pSuperscriptStyle = pSuperscriptStyle + 1 >= 2 ? -1 : pSuperscriptStyle + 1;
            view->setSuperscript_atRange(pSuperscriptStyle, getSuperscriptROI());
            updateSuperscriptButton();
            break;
        default: break;
    }
    updateROI();
    incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
}

// ---- locations -------------------------------------------------------------------------------

ns::Integer VLNAccessoryStyleViewController::getCurrentAttributesLocationForROI() const {
    auto view = pTextView();
    if (!view) return 0;
    const ns::Range selection = view->selectedRange();
    const ns::Integer s = selection.location, r = pROI.location;
    if (selection.length > 0) return s;
    if (!pROI.isNotFound() && r <= s && s <= pROI.max()) return s > r ? s - 1 : s;
    return pROI.isNotFound() ? s : r;
}

// Used for the heading. Unlike the method above, it ignores the end of pROI and the length of the
// selection: with a range starting at 10, a caret at 20 reads 19.
ns::Integer VLNAccessoryStyleViewController::getCurrentAttributesLocationForCursor() const {
    auto view = pTextView();
    if (!view) return 0;
    const ns::Integer s = view->selectedRange().location;
    return !pROI.isNotFound() && s > pROI.location ? s - 1 : s;
}

// Finds the character whose superscript value the button shows. It needs its own rule because a
// raised or lowered run is often just a part of pROI.
ns::Integer VLNAccessoryStyleViewController::getSuperscriptPOI() const {
    auto view = pTextView();
    if (!view) return 0;
    const ns::Range selection = view->selectedRange();
    ns::Integer s = selection.location;
    const auto& storage = *view->textStorage();
    if (storage.length() == 0 || selection.length > 0 || pROI.isNotFound()) return s;
    if (s < pROI.location || s > pROI.max()) s = pROI.location;
    // Looks at the character before the caret, held within the text so that a caret at the very
    // end still has a valid index.
    const ns::Integer at = std::min<ns::Integer>(s > 0 ? s - 1 : 0, storage.length() - 1);
    ns::Range run{0, 0};
    const ns::Id value = storage.attribute_atIndex_longestEffectiveRange_inRange(ns::SuperscriptAttributeName, at, &run, pROI);
    // A caret right behind a run still belongs to it. In "x2" with a raised 2, the caret at 2
    // finds the run {1, 1}, which ends at 2, so position 1 is read and the button shows
    // superscript.
    return value && s == run.max() ? s - 1 : s;
}

// Decides how much of pROI a tap on the script button changes; a selection or an empty text leaves
// pROI as it is.
ns::Range VLNAccessoryStyleViewController::getSuperscriptROI() const {
    auto view = pTextView();
    if (!view || pROI.isNotFound()) return pROI;
    const auto& storage = *view->textStorage();
    if (storage.length() == 0 || view->selectedRange().length > 0) return pROI;
    const ns::Integer p = getSuperscriptPOI();
    const ns::Integer r = pROI.location, end = pROI.max();
    if (p < r || p > end) return pROI;
    const ns::Integer at = std::min<ns::Integer>(p > 0 ? p - 1 : 0, storage.length() - 1);
    ns::Range run{0, 0};
    // A caret in or right behind an existing run gets the whole run, so that further taps change
    // all of it together.
    if (storage.attribute_atIndex_longestEffectiveRange_inRange(ns::SuperscriptAttributeName, at, &run, pROI)) return run;
    // Inside a plain word only the part behind the caret is changed: in "m2" with the caret at 1
    // that is {1, 1}, just the 2. At the start or the end of the word the whole range is used.
    if (r < p && p < end && pROI.length > 1) return {p, end - p};
    return pROI;
}

// ---- states ----------------------------------------------------------------------------------

bool VLNAccessoryStyleViewController::hasTraitAtLocation(std::uint32_t trait) const {
    auto view = pTextView();
    if (!view) return false;
    auto font = view->getFontAtPosition(getCurrentAttributesLocationForROI());
    // Without a text view or a font the trait counts as off.
    return font && UIFont_NYXAdditions::hasTrait(*font, trait);
}

bool VLNAccessoryStyleViewController::hasStyleAtLocation(const ns::String& key) const {
    auto view = pTextView();
    if (!view) return false;
    auto attributes = view->attributesAtIndex_effectiveRange(getCurrentAttributesLocationForROI(), nullptr);
    // Only the value 1, the single line, counts as set. Any other line style leaves the button
    // unselected.
    return attributes && attributes->objectForKey(key).integerValue() == 1;
}

void VLNAccessoryStyleViewController::setButtonLook(const std::shared_ptr<ui::Button>& button, const ns::String& image,
                                                    ns::Integer tag) {
    if (!button) return;
    // The toggles pass an empty name to keep the image they have; they show their state by being
    // selected.
    if (!image.isEmpty()) button->setImageNamed_forState(image, ui::ControlStateNormal);
    // The key depends on the state fields, so each update method sets its field before it calls
    // this. Buttons without a key keep their label and hint.
    auto key = accessibilityKeyForButtonWithTag(tag);
    if (!key) return;
    button->setAccessibilityLabel(VLNAccessoryPanelTexts::localized(*key));
    button->setAccessibilityHint(VLNAccessoryPanelTexts::localized(hintKey(*key)));
}

void VLNAccessoryStyleViewController::updateBoldButton() {
    pBold = hasTraitAtLocation(VLNTextView::cFontTraitBold);
    if (pBoldButton) pBoldButton->setSelected(pBold);
    setButtonLook(pBoldButton, {}, cBoldTag);
}

void VLNAccessoryStyleViewController::updateItalicsButton() {
    pItalics = hasTraitAtLocation(VLNTextView::cFontTraitItalic);
    if (pItalicsButton) pItalicsButton->setSelected(pItalics);
    setButtonLook(pItalicsButton, {}, cItalicTag);
}

void VLNAccessoryStyleViewController::updateUnderlineButton() {
    pUnderlined = hasStyleAtLocation(ns::UnderlineStyleAttributeName);
    if (pUnderlineButton) pUnderlineButton->setSelected(pUnderlined);
    setButtonLook(pUnderlineButton, {}, cUnderlineTag);
}

void VLNAccessoryStyleViewController::updateStriketroughButton() {
    pStriketrough = hasStyleAtLocation(ns::StrikethroughStyleAttributeName);
    if (pStriketroughButton) pStriketroughButton->setSelected(pStriketrough);
    setButtonLook(pStriketroughButton, {}, cStrikethroughTag);
}

void VLNAccessoryStyleViewController::updateMarkerColorButton() {
    // Starts from 0, so a missing view, a missing background or a colour that is not in the table
    // all show as no marker.
    pMarkerColorIndex = 0;
    if (auto view = pTextView()) {
        if (auto color = view->getBackgroundColorAtPosition(getCurrentAttributesLocationForROI())) {
            // Entry 0 stands for no marker and is left out of the search. If two entries were
            // equal, the later one would win.
            for (size_t i = 1; i < pMarkerColors.size(); ++i)
                if (pMarkerColors[i] && color->isEqualToColor(*pMarkerColors[i])) pMarkerColorIndex = i;
        }
    }
    // The icon gets the marker colour at full opacity, so that a translucent marker still shows
    // clearly. A null tint takes the colour away again.
    if (pMarkerButton)
        pMarkerButton->setTintColor(pMarkerColorIndex != 0 ? getMarkerColor()->colorWithAlphaComponent(1.0) : nullptr);
    setButtonLook(pMarkerButton, pMarkerColorIndex != 0 ? u"accStyle_MarkerOn" : u"accStyle_Marker", cMarkerTag);
}

void VLNAccessoryStyleViewController::updateHeadlineButton() {
    auto view = pTextView();
    auto font = view ? view->getFontAtPosition(getCurrentAttributesLocationForCursor()) : nullptr;
    pHeadlineStyle = font ? getHeadlineIndexForFont(*font) : 0;
    // Level 2 gives the image "accStyle_H2", and plain text the general headline image.
    setButtonLook(pHeadlineButton,
                  pHeadlineStyle == 0 ? ns::String(u"accStyle_Headline")
                                      : ns::stringWithFormat("accStyle_H%lu", static_cast<unsigned long>(pHeadlineStyle)),
                  cHeadingTag);
}

void VLNAccessoryStyleViewController::updateSuperscriptButton() {
    pSuperscriptStyle = 0;
    if (auto view = pTextView()) {
        if (auto attributes = view->attributesAtIndex_effectiveRange(getSuperscriptPOI(), nullptr))
            pSuperscriptStyle = attributes->objectForKey(ns::SuperscriptAttributeName).integerValue();
    }
    // The image shows the next step and not the present state: plain text offers superscript,
    // superscript offers subscript, and subscript offers to clear.
    const char16_t* image = pSuperscriptStyle < 0 ? u"accStyle_ScriptNo" : pSuperscriptStyle > 0 ? u"accStyle_ScriptSub" : u"accStyle_ScriptSup";
    setButtonLook(pSuperscriptButton, ns::String(image), cScriptTag);
}

// ---- headings and markers --------------------------------------------------------------------

ui::FontPtr VLNAccessoryStyleViewController::getHeadlineFont(ns::UInteger level) const {
    auto view = pTextView();
    // Null means that there is no view or no base font, and the heading button then leaves the
    // paragraph alone.
    if (!view || !view->getBaseFont()) return nullptr;
    return VLNTextView::getHeadlineFont_withBaseFont(static_cast<ns::Integer>(level), view->getBaseFont());
}

ns::UInteger VLNAccessoryStyleViewController::headlineIndexForSizeDifference(double difference) {
    // Turns a size difference in points into a heading level. After cutting off the fraction, 6
    // and 7 give level 1, 4 and 5 level 2, 2 and 3 level 3. Negative differences are shifted by 7
    // first, so -1 becomes 6 and level 1, and -4 becomes 3 and level 3.
    ns::Integer d = static_cast<ns::Integer>(std::trunc(difference));
    if (d < 0) d += 7;
    if (d <= 0) return 0;
    const ns::Integer level = 4 - d / 2;
    // Reached only when d is 1, since 1 / 2 is 0 in whole numbers. It is logged and treated as
    // plain.
    if (level == 4) {
        ns::Log("updateHeadlineButton: Dies darf nicht passieren!!! *** aHeadlineIndex = %@ ***",
                ns::stringWithFormat("%ld", static_cast<long>(level)));
        return 0;
    }
    // Fonts far from the base (imported headings of 36 pt) map to no level: plain.
    if (level < 1 || level > 3) return 0;
    return static_cast<ns::UInteger>(level);
}

ns::UInteger VLNAccessoryStyleViewController::getHeadlineIndexForFont(const ui::Font& font) const {
    auto view = pTextView();
    if (!view || !view->getBaseFont()) return 0;
    // The level follows from the distance to the base font and not from the size alone: 22 points
    // over a base of 16 differ by 6 and make level 1, while the same font over a base of 22 is
    // plain.
    return headlineIndexForSizeDifference(font.pointSize() - view->getBaseFont()->pointSize());
}

ui::ColorPtr VLNAccessoryStyleViewController::getMarkerColor() const {
    // Null stands for no marker, both for index 0 and for an index beyond the table.
    if (pMarkerColorIndex == 0 || pMarkerColorIndex >= pMarkerColors.size()) return nullptr;
    return pMarkerColors[pMarkerColorIndex];
}

// ---- VoiceOver -------------------------------------------------------------------------------

std::optional<ns::String> VLNAccessoryStyleViewController::accessibilityKeyForButtonWithTag(ns::Integer tag) const {
    switch (tag) {
        // The keys name the action of the next tap, so text that is already bold gets the key for
        // clearing.
        case cBoldTag: return ns::String(pBold ? u"VLN_VO_BoldClearButton_Label" : u"VLN_VO_BoldButton_Label");
        case cItalicTag: return ns::String(pItalics ? u"VLN_VO_ItalicsClearButton_Label" : u"VLN_VO_ItalicsButton_Label");
        case cUnderlineTag:
            return ns::String(pUnderlined ? u"VLN_VO_UnderlineClearButton_Label" : u"VLN_VO_UnderlineButton_Label");
        case cStrikethroughTag:
            return ns::String(pStriketrough ? u"VLN_VO_StrikethroughClearButton_Label" : u"VLN_VO_StrikethroughButton_Label");
        // The index is capped at the last entry, so a longer colour table still yields a valid
        // key.
        case cMarkerTag: return ns::String(kMarkerKeys[std::min<ns::UInteger>(pMarkerColorIndex, 3)]);
        case cHeadingTag: return ns::String(kHeadingKeys[std::min<ns::UInteger>(pHeadlineStyle, 3)]);
        case cScriptTag:
            return ns::String(pSuperscriptStyle < 0   ? u"VLN_VO_SubscriptClearButton_Label"
                              : pSuperscriptStyle > 0 ? u"VLN_VO_SubscriptButton_Label"
                                                      : u"VLN_VO_SuperscriptButton_Label");
        default: return std::nullopt;
    }
}

std::optional<ns::String> VLNAccessoryStyleViewController::accessibilityLabelForButtonWithTag(ns::Integer tag) const {
    // The quick controls take texts for the toggles and the marker only.
    if (tag == cRemoveTag || tag == cListTag || tag == cHeadingTag || tag == cScriptTag) return std::nullopt;
    // Headings and scripts do have keys, which setButtonLook uses, so it is the test above that
    // keeps them out here.
    auto key = accessibilityKeyForButtonWithTag(tag);
    if (!key) return std::nullopt;
    return VLNAccessoryPanelTexts::localized(*key);
}

std::optional<ns::String> VLNAccessoryStyleViewController::accessibilityHintForButtonWithTag(ns::Integer tag) const {
    // Must exclude the same tags as the label method, or a control would get a hint without a
    // label.
    if (tag == cRemoveTag || tag == cListTag || tag == cHeadingTag || tag == cScriptTag) return std::nullopt;
    auto key = accessibilityKeyForButtonWithTag(tag);
    if (!key) return std::nullopt;
    return VLNAccessoryPanelTexts::localized(hintKey(*key));
}
