// The text page's thumbnail, drawn from its styled text rather than from a
// picture of the screen, and the side margins of its text.
#include "Editor/Pages/VLNTextDocumentViewController.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/TextFrame.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include <algorithm>

namespace {

constexpr double kThumbSideTablet = 768;
constexpr double kThumbSidePhone = 320;
constexpr double kThumbInset = 30;
constexpr double kThumbBodySizeTablet = 40;
constexpr double kThumbBodySizePhone = 20;
constexpr double kMarginShare = 0.05;
// The characters of the text's start first restyled for the thumbnail: far
// more than it shows of any text in readable sizes.
constexpr ns::Integer kThumbTextStart = 16 * 1024;

}  // namespace

ui::Size VLNTextDocumentViewController::sizeForDrawingThumbImage() {
    const double side = UIDevice_NYXAdditions::isPadDevice() ? kThumbSideTablet : kThumbSidePhone;
    return ui::Size{side, side};
}

ui::Rect VLNTextDocumentViewController::rectForDrawingThumbImageText() {
    const ui::Size size = sizeForDrawingThumbImage();
    return ui::Rect{{kThumbInset, kThumbInset}, {size.width - 2 * kThumbInset, size.height - 2 * kThumbInset}};
}

ns::AttributedStringPtr VLNTextDocumentViewController::attributedTextForThumbImage(ns::Integer length) {
    const ns::AttributedString& shown = pTextView->attributedText();
    // Only the start is restyled: a copy of a long text's runs is large.
    auto text = std::make_shared<ns::MutableAttributedString>(
        shown.attributedSubstringFromRange(ns::MakeRange(0, std::clamp<ns::Integer>(length, 0, shown.length()))));
    auto baseFont = pTextView->getBaseFont();
    const double body = UIDevice_NYXAdditions::isPadDevice() ? kThumbBodySizeTablet : kThumbBodySizePhone;
    // Headings keep their distance from the body text.
    const double delta = static_cast<double>(static_cast<long>(body - (baseFont ? baseFont->pointSize() : body)));
    // Each distinct style once; its runs share the result.
    const ns::Id black = ui::Color::blackColor();
    text->transformAttributesInRange_usingBlock(ns::MakeRange(0, text->length()), [&](const ns::Dictionary& attributes) {
        ns::Dictionary replaced = attributes;
        auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<const ui::Font>();
        if (!font) font = baseFont;
        if (font) replaced[ns::FontAttributeName] = ui::Font::fontWithName_size(font->fontName(), font->pointSize() + delta);
        replaced[ns::ForegroundColorAttributeName] = black;
        return replaced;
    });
    return text;
}

std::shared_ptr<ui::Image> VLNTextDocumentViewController::createThumbImage() {
    const ui::Size size = sizeForDrawingThumbImage();
    const ui::Rect rect = rectForDrawingThumbImageText();
    // The thumbnail shows the text's start: a start that reaches a stretch of
    // layout past what the frame shows makes the frame the whole text makes,
    // so a long text is restyled and laid out only as far as that.
    const ns::Integer length = pTextView->attributedText().length();
    ns::AttributedStringPtr text;
    std::shared_ptr<ui::TextFrame> frame;
    for (ns::Integer taken = kThumbTextStart;; taken *= 4) {
        text = attributedTextForThumbImage(taken);
        frame.reset();
        if (text->length() == 0) break;
        frame = ui::TextFramesetter::framesetterWithAttributedString(text)->createFrameWithStartLocation_inRect(0, rect);
        if (text->length() == length || ns::MaxRange(frame->visibleStringRange()) + ui::TextFramesetter::cMaximumStretchLength <= taken) break;
    }
    ui::GraphicsBeginImageContextWithOptions(size, true, thumbImageScale());
    if (auto* context = ui::GraphicsGetCurrentContext()) {
        context->setFillColor(*ui::Color::whiteColor());
        context->fillRect(ui::Rect{{0, 0}, size});
        if (frame) {
            frame->drawRunBackgroundsInContext(*context);
            frame->drawInContext(*context);
        }
    }
    auto image = ui::GraphicsGetImageFromCurrentImageContext();
    ui::GraphicsEndImageContext();
    return image;
}

void VLNTextDocumentViewController::updateTextMarginWithUserSettings() {
    if (!pTextView) return;
    double margin = ns::UserDefaults::standardUserDefaults()->doubleForKey(u"VLN_Settings_TextMargin");
    const ui::Size frame = UIScreen_NYXAdditions::rotatedScreenSize(false);
    const ui::Size screen = UIScreen_NYXAdditions::rotatedScreenSize(true);
    // In split view the portrait width is not there to keep.
    if (margin > 1 && frame.width != screen.width) margin = 1;
    ui::EdgeInsets inset = pTextView->textContainerInset();
    const bool portrait = UIScreen_NYXAdditions::isPortraitOrientation();
    switch (static_cast<int>(margin)) {
    case 0:
        if (UIDevice_NYXAdditions::isPhoneInterface() && UIScreen_NYXAdditions::hasSafeArea() && !portrait) {
            const ui::EdgeInsets safe = pTextView->safeAreaInsets();
            inset.left = safe.left;
            inset.right = safe.right;
        } else {
            inset.left = inset.right = 0;
        }
        break;
    case 1: inset.left = inset.right = kMarginShare * frame.width; break;
    case 2:
        inset.left = inset.right = portrait ? kMarginShare * screen.width
                                            : kMarginShare * screen.height + (screen.width - screen.height) * 0.5;
        break;
    default: return;
    }
    pTextView->setTextContainerInset(inset);
    pTextView->setNeedsDisplay();
    pTextView->layoutIfNeeded();
}
