// Font size and restyling: the whole text in a new base font with each run
// kept at its distance from the base, the spacing of the settings, the
// typing attributes, the platform's dynamic text size while the size is
// automatic, and the two-finger pinch over a fixed table of sizes, which
// stores the size and lets the settings broadcast restyle every editor.
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/Layer.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Moves the text from one base font to another and turns a pinch into a stored size. A restyle
// measures each run against the size of pBaseFont, rewrites the storage and the typing attributes,
// and replaces pBaseFont only as its last step. A pinch changes no text itself: while the fingers
// move, only pFontSizePinchCurrentSize and the floating display follow them. When it ends on
// another size, that size is stored first and broadcast second, and the text changes only through
// whoever answers the broadcast.
constexpr double kPinchSizes[] = {9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 30, 34, 42, 50, 58};
const ns::String kCopperplate = u"Copperplate";
// The size display: 180 x 70, 90 pt left of the view's centre, 50 pt below
// the top of its superview.
constexpr double kDisplayWidth = 180, kDisplayHeight = 70, kDisplayLeft = 90, kDisplayTop = 50;
constexpr double kDisplayAlpha = 0.8, kDisplayShowDuration = 0.33, kDisplayHideDuration = 0.5;

// Hands back a fresh mutable copy in both cases, so callers may set spacing on it without changing
// a style that other runs still share.
std::shared_ptr<ui::MutableParagraphStyle> editorParagraphStyle(const std::shared_ptr<const ui::ParagraphStyle>& style) {
    if (!style) return std::make_shared<ui::MutableParagraphStyle>(*ui::ParagraphStyle::defaultParagraphStyle());
    auto copy = std::make_shared<ui::MutableParagraphStyle>(*style);
    VLNTextView::addDefaultTabsToParagraphStyle(*copy);
    return copy;
}

}  // namespace

// Gives the largest table size that isn't above the truncated product. With base 16, a scale of
// 1.0 gives 17.6, cut to 17, so 16 stays; 1.05 gives 18.48, so 18; 0.9 gives 15.84, so 14.
double VLNTextView::pinchTargetSize(double scale, double baseSize) {
    // The platform's arithmetic: 1.1 and the product in single precision.
    const float product = static_cast<float>(scale * static_cast<double>(1.1f) * baseSize);
    const double target = std::trunc(static_cast<double>(product));
    // Starting from the first entry makes 9 the floor for targets below the table, and a target
    // above 58 ends at 58. The loop keeps the last size that fits, so the table must stay in
    // ascending order.
    double chosen = kPinchSizes[0];
    for (double size : kPinchSizes)
        if (size <= target) chosen = size;
    return chosen;
}

// A null font changes nothing. Empty text has no runs to convert and takes the font directly; both
// branches then go on to the typing attributes and the new base font.
void VLNTextView::restyleTextWithFont_andParagraphSpacing_andLineSpacing(const ui::FontPtr& font, double paragraphSpacing,
                                                                         double lineSpacing) {
    if (!font) return;
    auto storage = textStorage();
    if (storage->length() == 0) {
        setFont(font);
    } else {
        // Without an earlier base font the new size stands in for the old one, so runs keep their
        // own whole-point size: new font 16, run 20, difference 4, result 20.
        const double oldSize = pBaseFont ? pBaseFont->pointSize() : font->pointSize();
        // Each distinct style is restyled once and its runs share the
        // result: a text of many runs in few styles keeps few fonts and
        // paragraph styles.
        storage->beginEditing();
        // Since one result serves all runs of a style, the block may depend only on the old
        // attributes and never on where a run lies.
        storage->transformAttributesInRange_usingBlock({0, storage->length()}, [&](const ns::Dictionary& old) {
            ns::Dictionary attributes = old;
            const ui::FontPtr runFont = NSAttributedString_NYXAdditions::fontAttribute(attributes);
            const ui::Font& from = runFont ? *runFont : *font;
            // Headings and sub- or superscript keep their distance from the base.
            const double difference = runFont ? std::trunc(runFont->pointSize() - oldSize) : 0;
            // Going from base 16 to 12, a run of 22 has difference 6 and becomes 18. The floor of
            // 1 matters for small runs: from base 20 to 9, a run of 10 would come out at -1.
            const double size = std::max(1.0, std::trunc(font->pointSize() + difference));
            // Runs whose font name contains Copperplate keep their family and change only in size;
            // other runs take the family of the new font.
            const bool ownFamily = runFont && runFont->fontName().containsString(kCopperplate);
            attributes[ns::FontAttributeName] = UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(
                from, ownFamily ? runFont->familyName() : font->familyName(), size);
            auto style = editorParagraphStyle(NSAttributedString_NYXAdditions::paragraphStyleAttribute(attributes));
            // List paragraphs get no paragraph spacing, while the line spacing below applies to
            // them as well.
            style->setParagraphSpacing(NSAttributedString_NYXAdditions::isParagraphListStyle(style.get()) ? 0 : paragraphSpacing);
            style->setLineSpacing(lineSpacing);
            attributes[ns::ParagraphStyleAttributeName] = std::static_pointer_cast<const ui::ParagraphStyle>(style);
            return attributes;
        });
        storage->endEditing();
    }
    setTypingAttributesToFont_andParagraphSpacing_andLineSpacing(font, paragraphSpacing, lineSpacing);
    // Must come after the storage pass, which needs the size of the previous base font to work out
    // the differences.
    pBaseFont = font;
}

// Replaces only the font and paragraph style and keeps the other typing attributes. Unlike the
// pass over the stored text, it makes no exception for list paragraphs: the spacing passed in is
// set as it is.
ns::Dictionary VLNTextView::setTypingAttributesToFont_andParagraphSpacing_andLineSpacing(const ui::FontPtr& font,
                                                                                         double paragraphSpacing,
                                                                                         double lineSpacing) {
    ns::Dictionary attributes = typingAttributes();
    attributes[ns::FontAttributeName] = font;
    auto style = editorParagraphStyle(NSAttributedString_NYXAdditions::paragraphStyleAttribute(attributes));
    style->setParagraphSpacing(paragraphSpacing);
    style->setLineSpacing(lineSpacing);
    attributes[ns::ParagraphStyleAttributeName] = std::static_pointer_cast<const ui::ParagraphStyle>(style);
    setTypingAttributes(attributes);
    return attributes;
}

ns::Dictionary VLNTextView::setTypingAttributesToUserSettings() {
    return setTypingAttributesToFont_andParagraphSpacing_andLineSpacing(pBaseFont, getUserSettingsParagraphSpacing(),
                                                                        getUserSettingsLineSpacing());
}

// Size 0 means automatic: the platform's body size plus one, cut to whole points, but not under
// the minimum. A body size of 17 gives 18 if the minimum allows it.
void VLNTextView::setFontSize(ns::UInteger size) {
    double points = static_cast<double>(size);
    if (size == 0)
        points = std::max<double>(cMinimumAutomaticFontSize,
                                  std::trunc(VLNEditorServices::appShell().preferredBodyFontPointSize() + 1));
    // An unchanged size returns early, so a change of spacing alone isn't applied through this
    // method.
    if (!pBaseFont || points == pBaseFont->pointSize()) return;
    restyleTextWithFont_andParagraphSpacing_andLineSpacing(pBaseFont->fontWithSize(points), getUserSettingsParagraphSpacing(),
                                                           getUserSettingsLineSpacing());
}

// A stored size other than 0 is the user's own choice, and the platform's text size must not
// override it.
void VLNTextView::dynamicTextSizeChanged(const ns::Notification&) {
    if (ns::UserDefaults::standardUserDefaults()->integerForKey(VLN_Settings_FontSize) == 0) restyleTextWithUserSettings();
}

// ---- pinch

void VLNTextView::handlePinchGesture(ui::GestureRecognizer& recognizer) {
    // Both the start size and the target are worked out from the base font, so without one the
    // gesture does nothing.
    auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer);
    if (!pinch || !pBaseFont) return;
    switch (recognizer.state()) {
    case ui::GestureRecognizer::State::Began:
        // Start and current size begin equal, so a pinch that never reaches another step stores
        // nothing when it ends.
        pFontSizePinchStartSize = pFontSizePinchCurrentSize = pBaseFont->pointSize();
        // A display from the previous pinch may still be fading out. Dropping it here makes the
        // update below build a new one, which that fade's completion won't clear.
        if (pFontSizePinchDisplay) {
            pFontSizePinchDisplay->removeFromSuperview();
            pFontSizePinchDisplay = nullptr;
        }
        handlePinchGestureUpdateDisplay(true);
        return;
    case ui::GestureRecognizer::State::Changed: {
        // The scale counts from the start of the gesture and the base font isn't changed during
        // it, so each event yields an absolute size and steps don't pile up.
        const double chosen = pinchTargetSize(pinch->scale(), pBaseFont->pointSize());
        if (chosen == pFontSizePinchCurrentSize) return;
        pFontSizePinchCurrentSize = chosen;
        handlePinchGestureUpdateDisplay(true);
        return;
    }
    case ui::GestureRecognizer::State::Ended:
        // Pinching from 16 to 20 and back to 16 ends with equal sizes, so nothing is stored or
        // broadcast.
        if (pFontSizePinchCurrentSize != pFontSizePinchStartSize) {
            const auto size = static_cast<ns::Integer>(pFontSizePinchCurrentSize);
            auto defaults = ns::UserDefaults::standardUserDefaults();
            // Stored before the broadcast so that an observer reading the defaults finds the new
            // size. Any table size is nonzero, so this also ends automatic sizing.
            defaults->setInteger_forKey(size, VLN_Settings_FontSize);
            defaults->synchronize();
            // Every open editor restyles through its settings observer.
            ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
                kAppSettingChanged, VLN_Settings_FontSize, {{VLN_Settings_FontSize, size}});
        }
        handlePinchGestureUpdateDisplay(false);
        return;
    // A cancelled or failed pinch only hides the display; the size reached is not stored.
    default: handlePinchGestureUpdateDisplay(false); return;
    }
}

void VLNTextView::handlePinchGestureUpdateDisplay(bool show) {
    if (!show) {
        // The local copy lets the completion remove this very button even if a new pinch has put
        // another one in the member by then. The member is cleared only if it still holds the same
        // button.
        auto display = pFontSizePinchDisplay;
        if (!display) return;
        std::weak_ptr<VLNTextView> weak = self();
        ui::View::animateWithDuration_animations_completion(
            kDisplayHideDuration, [display] { display->setAlpha(0); },
            [weak, display](bool) {
                display->removeFromSuperview();
                auto view = weak.lock();
                if (view && view->pFontSizePinchDisplay == display) view->pFontSizePinchDisplay = nullptr;
            });
        return;
    }
    // Only a newly built display is added and faded in; later calls in the same pinch change just
    // its title.
    const bool created = !pFontSizePinchDisplay;
    if (created) {
        auto display = ui::Button::buttonWithType(ui::ButtonType::System);
        const double left = ui::RectCenter(frame()).x - kDisplayLeft;
        display->setFrame(ui::MakeRect(left, kDisplayTop, kDisplayWidth, kDisplayHeight));
        display->setAlpha(0);
        display->setUserInteractionEnabled(false);
        display->setBackgroundColor(ui::Color::lightGrayColor());
        display->layer()->setCornerRadius(kDisplayHeight / 3);
        display->layer()->setBorderColor(ui::Color::darkGrayColor());
        display->layer()->setBorderWidth(2);
        pFontSizePinchDisplay = display;
    }
    pFontSizePinchDisplay->setTitle_forState(ns::stringWithFormat("%.0f", pFontSizePinchCurrentSize), ui::ControlStateNormal);
    pFontSizePinchDisplay->layoutIfNeeded();
    if (!created) return;
    // The display goes into the superview, beside the editor, so it doesn't scroll with the text.
    // Its left edge was worked out from frame(), which uses the superview's coordinates too.
    if (auto parent = superview()) parent->addSubview(pFontSizePinchDisplay);
    auto display = pFontSizePinchDisplay;
    ui::View::animateWithDuration_animations(kDisplayShowDuration, [display] { display->setAlpha(kDisplayAlpha); });
}
