// Visual highlights: transient frames and dots laid over the text as
// sublayers of the view's own layer, so they scroll with it. Kept marks stay
// until cleared; fading marks lose opacity step by step on one timer chain
// shared by all of them.
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <algorithm>

namespace {

// Turns a range into marks and keeps them in two lists, one for marks that stay and one for marks
// that fade. Each mark is a layer of its own, styled by one of two helpers and filed by addMark; a
// fading one also starts the shared timer. The clearing methods touch only the staying marks,
// since fading ones remove themselves. The scroll callbacks at the end use this to hold a caret
// dot during a drag and let it fade once the text rests.
const ns::String kFadeSelector = u"fadeHighlights";
// A last line taller than this many times the first makes no bigger dot.
constexpr double kTallLastLineFactor = 1.9;
// The caret dot reaches this far above and below the caret.
constexpr double kCaretDotMargin = 5.0;

bool isLineBreak(char16_t character) { return ns::CharacterSet::newlineCharacterSet().characterIsMember(character); }

ui::ColorPtr orange() { return ui::Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 1); }

}  // namespace

// Clearing comes before any check, so a call with a missing colour or an unusable range still
// removes the old marks.
void VLNTextView::showHighlight_withColor_atRange_clear_fadeOut_ID(ns::UInteger type, const ui::ColorPtr& color,
                                                                   ns::Range range, bool clear, bool fadeOut,
                                                                   const std::optional<ns::String>& ID) {
    if (clear) clearHighlights();
    if (range.location == ns::NotFound || !color) return;
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    // A location equal to the length is accepted, because the caret can stand after the last
    // character.
    if (range.location < 0 || range.location > length) return;
    range.length = std::clamp<ns::Integer>(range.length, 0, length - range.location);
    ns::Integer shown = range.length;
    // One final line break is left out: "ab" plus a break shows 2 characters. A lone break shows
    // 0, and the frame and range-end types then draw nothing.
    if (shown > 0 && isLineBreak(text.characterAtIndex(range.location + shown - 1))) shown -= 1;
    // Each mark needs its own layer, and all marks of one call carry the same ID, so
    // clearHighlight can remove them together.
    auto makeLayer = [&ID] {
        auto layer = std::make_shared<VLNTextViewHighlightLayer>();
        layer->pID = ID;
        return layer;
    };

    switch (type) {
    case VLNTextViewHighlightTypeFrame:
        if (shown == 0) return;
        for (const auto& rect : rectsOfRange({range.location, shown}))
            addFrameHighlight_toLayer_withColor_fadeOut(ns::RectFromString(rect), makeLayer(), color, fadeOut);
        return;
    case VLNTextViewHighlightTypeCursor: {
        // The live caret and a position elsewhere are both the offset here.
        const ui::Rect caret = caretRectForPosition(std::make_shared<ui::TextPosition>(range.location));
        // A caret 20 high and 2 wide gives a circle of 30, moved 14 to the left and 5 up so that
        // the caret sits in its middle.
        const double d = caret.height() + 2 * kCaretDotMargin;
        addBulletHighlight_toLayer_withColor_fadeOut(
            ui::MakeRect(caret.minX() - (d - caret.width()) / 2, caret.minY() - kCaretDotMargin, d, d), makeLayer(), color,
            fadeOut);
        return;
    }
    case VLNTextViewHighlightTypeRangeEnds: {
        if (shown == 0) return;
        const double leftInset = textContainerInset().left;
        const ui::Rect r1 = rectOfRange({range.location, 1});
        const double d1 = r1.height();
        // Centres the dot on the character: height 20 and width 8 put it 6 to the left. A line
        // break has no visible glyph to centre on, so the dot goes to the left inset.
        const double x1 = isLineBreak(text.characterAtIndex(range.location)) ? leftInset : r1.minX() - (d1 - r1.width()) / 2;
        addBulletHighlight_toLayer_withColor_fadeOut(ui::MakeRect(x1, r1.minY(), d1, d1), makeLayer(), color, fadeOut);

        ns::Integer last = range.location + shown - 1;
        // One final break is already gone, so a break here means the range ended in at least two.
        // The next character therefore exists, and the dot goes to the left inset instead of onto
        // a glyph.
        const bool lastIsBreak = isLineBreak(text.characterAtIndex(last));
        if (lastIsBreak) last += 1;
        const ui::Rect r2 = rectOfRange({last, 1});
        // With a first line of 20, a last line of 30 gets a dot of 30, but one of 50 exceeds 38
        // and falls back to 20.
        const double d2 = r2.height() > kTallLastLineFactor * d1 ? d1 : r2.height();
        const ui::Rect second = lastIsBreak ? ui::MakeRect(leftInset, r2.minY() + d2, d2, d2)
                                            : ui::MakeRect(r2.minX() - (d2 - r2.width()) / 2, r2.minY(), d2, d2);
        addBulletHighlight_toLayer_withColor_fadeOut(second, makeLayer(), color, fadeOut);
        return;
    }
    default: return;
    }
}

namespace {

// The list chosen here decides the mark's life: only the fading list is visited by the timer, and
// only the other one by the clearing methods.
void addMark(VLNTextView& view, const VLNTextViewHighlightLayerPtr& layer, bool fadeOut) {
    view.layer()->addSublayer(layer);
    if (fadeOut) {
        view.pFadingHighlightLayers.push_back(layer);
    } else {
        view.pHighlightLayers.push_back(layer);
    }
}

}  // namespace

void VLNTextView::addFrameHighlight_toLayer_withColor_fadeOut(const ui::Rect& rect, const VLNTextViewHighlightLayerPtr& layer,
                                                              const ui::ColorPtr& color, bool fadeOut) {
    // The colour's alpha becomes the starting opacity, so a paler mark needs fewer steps to fade
    // out.
    layer->setOpacity(static_cast<float>(color->alpha()));
    // Leaves room around the text: a rectangle of 100 by 20 gets a frame of 104 by 21.
    const ui::Rect frame = ui::MakeRect(rect.minX() - 2, rect.minY() - 0.5, rect.width() + 4, rect.height() + 1);
    layer->setFrame(frame);
    layer->setBounds(frame);
    layer->setBackgroundColor(ui::Color::clearColor());
    layer->setCornerRadius(1);
    layer->setBorderColor(color);
    layer->setBorderWidth(1);
    addMark(*this, layer, fadeOut);
    if (fadeOut) scheduleFadeHighlights();
}

void VLNTextView::addBulletHighlight_toLayer_withColor_fadeOut(const ui::Rect& rect, const VLNTextViewHighlightLayerPtr& layer,
                                                               const ui::ColorPtr& color, bool fadeOut) {
    layer->setOpacity(static_cast<float>(color->alpha()));
    layer->setFrame(rect);
    layer->setBounds(rect);
    layer->setBackgroundColor(color);
    // Half the height as radius makes a circle only if the rectangle is square, as the callers
    // here pass it.
    layer->setCornerRadius(rect.height() / 2);
    addMark(*this, layer, fadeOut);
    if (fadeOut) scheduleFadeHighlights();
}

void VLNTextView::scheduleFadeHighlights() {
    auto me = self();
    auto& loop = ns::RunLoop::main();
    // A mark added while others fade restarts the wait instead of opening a second chain, which
    // would make all marks fade faster.
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, kFadeSelector, ns::Id());
    std::weak_ptr<VLNTextView> weak = me;
    loop.performAfterDelay(me, kFadeSelector, ns::Id(), cHighlightFadeInterval, [weak] {
        if (auto view = weak.lock()) view->fadeHighlights();
    });
}

void VLNTextView::fadeHighlights() {
    // Runs backwards because erasing an entry shifts those after it, which have been handled by
    // then.
    for (auto i = static_cast<ns::Integer>(pFadingHighlightLayers.size()) - 1; i >= 0; --i) {
        auto& layer = pFadingHighlightLayers[static_cast<size_t>(i)];
        // Opacity must not fall below zero, so a mark with less than one step left is removed
        // instead.
        if (layer->opacity() >= cHighlightFadeStep) {
            layer->setOpacity(layer->opacity() - cHighlightFadeStep);
        } else {
            layer->setOpacity(0);
            layer->removeFromSuperlayer();
            pFadingHighlightLayers.erase(pFadingHighlightLayers.begin() + i);
        }
    }
    // The chain ends with the last fading mark; the next one added starts it again.
    if (!pFadingHighlightLayers.empty()) scheduleFadeHighlights();
}

void VLNTextView::clearHighlights() {
    for (auto& layer : pHighlightLayers) layer->removeFromSuperlayer();
    pHighlightLayers.clear();
}

// Removes all staying marks with this ID, going backwards because of the erasing. Marks without an
// ID never match.
void VLNTextView::clearHighlight(const ns::String& ID) {
    for (auto i = static_cast<ns::Integer>(pHighlightLayers.size()) - 1; i >= 0; --i) {
        auto& layer = pHighlightLayers[static_cast<size_t>(i)];
        if (!layer->pID || *layer->pID != ID) continue;
        layer->removeFromSuperlayer();
        pHighlightLayers.erase(pHighlightLayers.begin() + i);
    }
}

// The dot stays during the drag to show where the caret is; the end callbacks replace it with a
// fading one.
void VLNTextView::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (isFirstResponder())
        showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor, orange(), selectedRange(), true, false);
}

// If the text still glides after the finger lifts, the dot is left alone until
// scrollViewDidEndDecelerating.
void VLNTextView::scrollViewDidEndDragging_willDecelerate(ui::ScrollView&, bool decelerate) {
    if (isFirstResponder() && !decelerate)
        showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor, orange(), selectedRange(), true, true);
}

void VLNTextView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (isFirstResponder()) {
        showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor, orange(), selectedRange(), true, true);
    } else {
        // Focus may have been lost while the text was gliding; no caret is left to mark, so the
        // staying dot is removed without a fade.
        clearHighlights();
    }
}
