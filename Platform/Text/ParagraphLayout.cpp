// Greedy line filling of one paragraph over ICU's line break opportunities.
#include "Platform/Text/ParagraphLayout.hpp"

#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Widths are sums of fractions of point sizes; a line exactly full must fit.
constexpr double cEpsilon = 1e-9;
constexpr char16_t cLineSeparator = 0x2028;
constexpr char16_t cParagraphSeparator = 0x2029;

bool isParagraphSeparator(char16_t c) { return c == u'\n' || c == u'\r' || c == cParagraphSeparator; }

enum class BreakKind { Grapheme, Line };

// One of ICU's break iterators (one per thread and kind) set over units
// from text offset `start`, not over a copy of them: handed a string, ICU
// would copy it, and a word of megabytes would be copied for each of its
// lines. Without ICU's iterator there is none.
class BreaksOverUnits {
public:
    BreaksOverUnits(BreakKind kind, std::u16string_view units, ns::Integer start)
        : start_(start), end_(start + static_cast<ns::Integer>(units.size())) {
        thread_local std::unique_ptr<icu::BreakIterator> shared[2];
        auto& iterator = shared[kind == BreakKind::Line ? 1 : 0];
        if (!iterator) {
            UErrorCode status = U_ZERO_ERROR;
            iterator.reset(kind == BreakKind::Line ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                                                   : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            if (U_FAILURE(status)) iterator.reset();
        }
        UErrorCode status = U_ZERO_ERROR;
        utext_openUChars(&text_, units.data(), static_cast<int64_t>(units.size()), &status);
        if (iterator && U_SUCCESS(status)) {
            iterator->setText(&text_, status);
            if (U_SUCCESS(status)) iterator_ = iterator.get();
        }
    }
    ~BreaksOverUnits() {
        // The iterator must not keep units that go away.
        static const icu::UnicodeString nothing;
        if (iterator_) iterator_->setText(nothing);
        utext_close(&text_);
    }
    BreaksOverUnits(const BreaksOverUnits&) = delete;
    BreaksOverUnits& operator=(const BreaksOverUnits&) = delete;

protected:
    // An offset of ICU's as a text offset; the units' end for none.
    ns::Integer offset(int32_t found) const { return found == icu::BreakIterator::DONE ? end_ : std::min(end_, start_ + found); }

    ns::Integer start_;
    ns::Integer end_;
    UText text_ = UTEXT_INITIALIZER;
    icu::BreakIterator* iterator_ = nullptr;
};

// The grapheme boundaries of units, found one at a time: asking for the
// next costs only the units up to it, so a word of megabytes is looked at
// only as far as its lines reach. Without ICU's iterator the units are one
// grapheme.
class GraphemeBoundaries : BreaksOverUnits {
public:
    GraphemeBoundaries(std::u16string_view units, ns::Integer start) : BreaksOverUnits(BreakKind::Grapheme, units, start) {}
    // The next boundary; the units' end for the last and after it.
    ns::Integer next() { return iterator_ ? offset(iterator_->next()) : end_; }
};

// ICU's line break opportunities in units that start at their paragraph's
// start or at a break opportunity inside it: ICU finds each opportunity from
// the one before, so from there on they depend only on the text after it,
// and a few lines laid out in the middle of a long paragraph cost ICU the
// text from the line before them on. Without ICU's iterator the units are
// one piece.
class LineBreaks : BreaksOverUnits {
public:
    LineBreaks(std::u16string_view units, ns::Integer start) : BreaksOverUnits(BreakKind::Line, units, start) {}
    // The first opportunity after `position`; the units' end at the latest.
    ns::Integer following(ns::Integer position) {
        return iterator_ ? offset(iterator_->following(static_cast<int32_t>(position - start_))) : end_;
    }
    // Whether a line may break before `position`.
    bool isBreak(ns::Integer position) {
        if (position <= start_ || position >= end_) return true;
        return iterator_ && iterator_->isBoundary(static_cast<int32_t>(position - start_));
    }
};

}  // namespace

struct ParagraphLayout::Line {
    ns::Integer start = 0;
    double y = 0;
    double left = 0;
    double right = 0;
    double x = 0;
    double visibleEnd = 0;
    bool firstOfParagraph = false;
    bool startsInsideWord = false;
};

ParagraphLayout::ParagraphLayout(const GlyphStorage& glyphs, const FontMetrics& metrics, double containerWidth, double padding)
    : glyphs_(glyphs), metrics_(metrics), containerWidth_(containerWidth), padding_(padding) {}

ns::Integer ParagraphLayout::paragraphEnd(std::u16string_view text, ns::Integer start) {
    const auto length = static_cast<ns::Integer>(text.size());
    for (ns::Integer i = start; i < length; ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (!isParagraphSeparator(c)) continue;
        if (c == u'\r' && i + 1 < length && text[static_cast<size_t>(i + 1)] == u'\n') return i + 2;
        return i + 1;
    }
    return length;
}

bool ParagraphLayout::endsWithLineBreak(std::u16string_view text) {
    return !text.empty() && (isParagraphSeparator(text.back()) || text.back() == cLineSeparator);
}

double ParagraphLayout::lineHeightForFont(const Font& font, const ParagraphStyle& style, const FontMetrics& metrics) {
    return metrics.lineHeight(font) + style.lineSpacing();
}

bool ParagraphLayout::isWhiteSpace(ns::Integer index) const {
    return (glyphs_.propertyAt(index) & (GlyphPropertyElastic | GlyphPropertyControlCharacter)) != 0;
}

double ParagraphLayout::tabAdvance(double x, const Font& font, const ParagraphStyle& style) const {
    // Stops count from the start of the text area, inside the padding.
    const double position = x - padding_;
    double next = HUGE_VAL;
    for (const auto& tab : style.tabStops()) {
        if (tab->location() > position + cEpsilon) next = std::min(next, tab->location());
    }
    if (next != HUGE_VAL) return next - position;
    const double interval = style.defaultTabInterval();
    if (interval > 0) return (std::floor(position / interval + cEpsilon) + 1) * interval - position;
    // No stop left and no interval: the tab is as wide as a space.
    return metrics_.advanceOfCodeUnit(u" ", 0, font);
}

double ParagraphLayout::advanceAt(ns::Integer index, double x, const ParagraphStyle& style) const {
    const Font& font = glyphs_.fontAt(index);
    if (unitAt(index) == u'\t') return tabAdvance(x, font, style);
    if (glyphs_.propertyAt(index) & (GlyphPropertyNull | GlyphPropertyNonBaseCharacter | GlyphPropertyControlCharacter)) return 0;
    return metrics_.advanceOfCodeUnit(text_, index - textStart_, font);
}

ParagraphLayout::Measure ParagraphLayout::measure(ns::Integer from, ns::Integer to, double x, double limit, const ParagraphStyle& style) {
    Measure m{x, x, to};
    measuredAdvances_.clear();
    for (ns::Integer i = from; i < to; ++i) {
        const double advance = advanceAt(i, m.endX, style);
        measuredAdvances_.push_back(advance);
        m.endX += advance;
        if (isWhiteSpace(i)) continue;
        m.visibleEnd = m.endX;
        // Past the line: the rest of the piece cannot change that.
        if (m.visibleEnd > limit + cEpsilon) {
            m.end = i + 1;
            break;
        }
    }
    return m;
}

void ParagraphLayout::placeMeasured(Line& line, ns::Integer from) {
    for (size_t k = 0; k < measuredAdvances_.size(); ++k) {
        const double advance = measuredAdvances_[k];
        lineX_.push_back(line.x);
        lineAdvances_.push_back(advance);
        line.x += advance;
        if (!isWhiteSpace(from + static_cast<ns::Integer>(k))) line.visibleEnd = line.x;
    }
}

ns::Integer ParagraphLayout::graphemeCut(ns::Integer from, ns::Integer overflow, ns::Integer to) const {
    // The units before `overflow` fit, the one before it does not: the cut is
    // the last grapheme boundary up to it, and at least one grapheme goes on
    // the line, or nothing would ever be placed.
    GraphemeBoundaries boundaries(text_.substr(static_cast<size_t>(from - textStart_), static_cast<size_t>(to - from)), from);
    ns::Integer best = boundaries.next();
    if (best >= overflow) return best;
    for (ns::Integer cut = boundaries.next(); cut < overflow; cut = boundaries.next()) best = cut;
    return best;
}

void ParagraphLayout::place(Line& line, ns::Integer from, ns::Integer to, const ParagraphStyle& style) {
    for (ns::Integer i = from; i < to; ++i) {
        const double advance = advanceAt(i, line.x, style);
        lineX_.push_back(line.x);
        lineAdvances_.push_back(advance);
        line.x += advance;
        if (!isWhiteSpace(i)) line.visibleEnd = line.x;
    }
}

double ParagraphLayout::alignLine(const Line& line, const ParagraphStyle& style) {
    // White space at the end of a line hangs: it is kept at the right edge.
    double offset = 0;
    if (style.alignment() == TextAlignmentCenter) offset = (line.right - line.visibleEnd) / 2;
    if (style.alignment() == TextAlignmentRight) offset = line.right - line.visibleEnd;
    for (size_t slot = 0; slot < lineX_.size(); ++slot) {
        if (isWhiteSpace(line.start + static_cast<ns::Integer>(slot)) && lineX_[slot] + lineAdvances_[slot] > line.right) {
            lineX_[slot] = std::min(lineX_[slot], line.right);
            lineAdvances_[slot] = line.right - lineX_[slot];
        }
        lineX_[slot] += offset;
    }
    return offset;
}

void ParagraphLayout::placeLine(std::u16string_view units, ns::Integer unitsStart, const LineFragment& fragment) {
    text_ = units;
    textStart_ = unitsStart;
    const ParagraphStyle& style = *fragment.style;
    Line line = newLine(fragment.glyphRange.location, fragment.rect.minY(), fragment.startsParagraph, style);
    lineX_.clear();
    lineAdvances_.clear();
    place(line, fragment.glyphRange.location, fragment.glyphRange.max(), style);
    alignLine(line, style);
}

void ParagraphLayout::finishLine(Line& line, ns::Integer end, bool lastOfParagraph, const ParagraphStyle& style,
                                 std::vector<LineFragment>& out) {
    double height = 0;
    double ascent = 0;
    // Runs of one font give one height.
    std::uint32_t measuredFont = UINT32_MAX;
    for (ns::Integer i = line.start; i < end; ++i) {
        const auto fontIndex = glyphs_.fontIndexAt(i);
        if (fontIndex == measuredFont) continue;
        measuredFont = fontIndex;
        const Font& font = glyphs_.fontAt(i);
        height = std::max(height, metrics_.lineHeight(font));
        ascent = std::max(ascent, metrics_.ascender(font));
    }
    height += style.lineSpacing();
    const double offset = alignLine(line, style);
    lineX_.clear();
    lineAdvances_.clear();

    LineFragment fragment;
    fragment.glyphRange = ns::MakeRange(line.start, end - line.start);
    fragment.rect = ns::MakeRect(0, line.y, containerWidth_, height + (lastOfParagraph ? style.paragraphSpacing() : 0));
    const double usedWidth = std::max(std::min(line.x, line.right), line.left) - line.left + 2 * padding_;
    fragment.usedRect = ns::MakeRect(line.left - padding_ + offset, line.y, usedWidth, height);
    fragment.baselineOffset = ascent;
    fragment.startsParagraph = line.firstOfParagraph;
    fragment.startsInsideWord = line.startsInsideWord;
    fragment.style = lineStyle_;
    out.push_back(fragment);
}

ParagraphLayout::Line ParagraphLayout::newLine(ns::Integer start, double y, bool first, const ParagraphStyle& style) const {
    Line line;
    line.start = start;
    line.y = y;
    line.firstOfParagraph = first;
    line.left = padding_ + (first ? style.firstLineHeadIndent() : style.headIndent());
    line.right = containerWidth_ - padding_;
    // A positive tail indent counts from the leading margin, a negative one from the trailing.
    if (style.tailIndent() > 0) line.right = std::min(line.right, padding_ + style.tailIndent());
    if (style.tailIndent() < 0) line.right += style.tailIndent();
    line.right = std::max(line.right, line.left);
    line.x = line.visibleEnd = line.left;
    return line;
}

ns::Integer ParagraphLayout::layoutParagraph(std::u16string_view paragraph, ns::Integer start, double y,
                                             const std::shared_ptr<const ParagraphStyle>& usedStyle, std::vector<LineFragment>& out) {
    return layoutLines({paragraph, start, true}, start, true, y, usedStyle, out, nullptr).stop;
}

ParagraphLayout::Lines ParagraphLayout::layoutLines(const Units& units, ns::Integer from, bool fromStartsParagraph, double y,
                                                    const std::shared_ptr<const ParagraphStyle>& usedStyle,
                                                    std::vector<LineFragment>& out, const ResumeTest& resumesAt) {
    text_ = units.text;
    textStart_ = units.start;
    const ParagraphStyle& style = *usedStyle;
    const ns::Integer end = units.start + static_cast<ns::Integer>(units.text.size());
    // Opportunities this near the end of units that stop short of the
    // paragraph's end may change with the text after them.
    const ns::Integer trusted = units.endParagraph ? end : end - cBreakLookahead;
    LineBreaks breaks(units.text, units.start);
    lineStyle_ = usedStyle;
    auto finish = [&](Lines lines) {
        lineX_.clear();
        lineAdvances_.clear();
        return lines;
    };
    // Ends the line at `at`; true when the lines from there on are known
    // already (a line starting at a break opportunity depends only on the
    // text after it).
    auto breakLine = [&](Line& line, ns::Integer at, bool insideWord) {
        finishLine(line, at, false, style, out);
        if (!insideWord && resumesAt && resumesAt(at)) return true;
        line = newLine(at, out.back().rect.maxY(), false, style);
        line.startsInsideWord = insideWord;
        // A word cut over millions of lines would hold them all here, at
        // twice the size they are kept in, before they are taken.
        if (linesReady_ && out.size() >= cLinesHandedOnAtOnce) linesReady_();
        return false;
    };

    lineX_.clear();
    lineAdvances_.clear();
    Line line = newLine(from, y, fromStartsParagraph, style);
    line.startsInsideWord = !fromStartsParagraph && !breaks.isBreak(from);
    ns::Integer position = from;
    while (position < end) {
        const ns::Integer pieceEnd = breaks.following(position);
        // The line waits for more text; the lines before it are final.
        if (pieceEnd > trusted) return finish({line.start, true, line.startsInsideWord});
        const Measure m = measure(position, pieceEnd, line.x, line.right, style);
        const bool fits = m.visibleEnd <= line.right + cEpsilon;
        if (!fits && line.start != position) {
            if (breakLine(line, position, false)) return finish({position, false, false});
            continue;
        }
        if (!fits) {
            // A word wider than an empty line is cut between graphemes.
            const ns::Integer cut = graphemeCut(position, m.end, pieceEnd);
            place(line, position, cut, style);
            position = cut;
            if (position < end && breakLine(line, position, position != pieceEnd)) return finish({position, false, false});
            continue;
        }
        // Measured from the same x, so the advances are the ones placing would find.
        placeMeasured(line, position);
        position = pieceEnd;
        if (position < end && unitAt(position - 1) == cLineSeparator && breakLine(line, position, false))
            return finish({position, false, false});
    }
    if (!units.endParagraph) return finish({line.start, true, line.startsInsideWord});
    finishLine(line, end, true, style, out);
    return finish({end, false, false});
}

}  // namespace ui
