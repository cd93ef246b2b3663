// Laying one paragraph (or a stretch of a long one) out with pango, and the
// mapping between pango's UTF-8 byte indexes and UTF-16 positions.
#include "Platform/Graphics/TextBlock.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/InstalledFonts.hpp"
#include "Platform/Graphics/Private/PangoLibrary.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace ui {

using graphics_detail::cairoFunctions;

using graphics_detail::pango;

namespace {

// Pango counts lengths in integer units of 1/PANGO_SCALE. As a double, the constant keeps the
// fraction when integer extents are divided by it.
constexpr double kScale = PANGO_SCALE;
// Sizes outside these bounds give no useful glyphs and upset the
// rasteriser; 0 and below take the platform's default size instead.
constexpr double kLargestPointSize = 8192;
// How far sub- and superscript leave the baseline, in parts of their size.
constexpr double kSuperscriptRise = 0.33;
constexpr double kSubscriptDrop = 0.2;

bool isParagraphTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

// NaN and both infinities fail the first test, so they take the default size rather than the upper
// bound; a finite 10000 becomes 8192.
double usablePointSize(double size) {
    if (!std::isfinite(size) || size <= 0) return Font::cDefaultPointSize;
    return std::min(size, kLargestPointSize);
}

// The caller owns the result and has to release it with pango_font_description_free. Pango copies
// the family string, so the temporary behind c_str() may die at the end of the statement.
PangoFontDescription* newFontDescription(const Font& font) {
    PangoFontDescription* description = pango().pango_font_description_new();
    pango().pango_font_description_set_family(description, installedFamiliesForFamily(font.familyName()).c_str());
    const auto traits = font.symbolicTraits();
    pango().pango_font_description_set_weight(description,
                                              (traits & FontDescriptorTraitBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango().pango_font_description_set_style(description,
                                             (traits & FontDescriptorTraitItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is not scaled by the context's resolution. With PANGO_SCALE at 1024, a 12
    // point font gives 12288.
    pango().pango_font_description_set_absolute_size(description, usablePointSize(font.pointSize()) * kScale);
    return description;
}

// Maps 0..1 to pango's 16-bit channels. Clamping comes first so the cast can't wrap, and adding
// 0.5 rounds to nearest: 0.5 gives 32768.
guint16 colourChannel(double value) { return static_cast<guint16>(std::clamp(value, 0.0, 1.0) * 65535.0 + 0.5); }

// The indexes are UTF-8 bytes with an exclusive end. The list takes ownership of the attribute, so
// callers must not free it or insert it twice.
void insertAttribute(PangoAttrList* list, PangoAttribute* attribute, int start, int end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango().pango_attr_list_insert(list, attribute);
}

// A missing attribute, or a value that is not a Font, falls back to the system font, so callers
// can use the result without a null check.
FontPtr fontOf(const ns::Dictionary& attributes) {
    auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<Font>();
    return font ? FontPtr(font) : Font::systemFontOfSize(Font::cDefaultPointSize);
}

// The pango attributes of one attribute run over the bytes [start, end).
void addRunAttributes(PangoAttrList* list, const ns::Dictionary& attributes, int start, int end,
                      std::map<const Font*, PangoFontDescription*>& descriptions) {
    const FontPtr font = fontOf(attributes);
    // Runs that share a Font object share one description. The attribute made below holds its own
    // copy, so the map's descriptions remain for layOut to free once the runs are done.
    auto& description = descriptions[font.get()];
    if (!description) description = newFontDescription(*font);
    insertAttribute(list, pango().pango_attr_font_desc_new(description), start, end);

    if (auto color = attributes.objectForKey(ns::ForegroundColorAttributeName).objectAs<Color>()) {
        double red = 0, green = 0, blue = 0, alpha = 1;
        // A colour that can't be given as RGB adds no attribute, which leaves the run to be drawn
        // in cairo's current source colour.
        if (color->getRed_green_blue_alpha(&red, &green, &blue, &alpha)) {
            insertAttribute(list,
                            pango().pango_attr_foreground_new(colourChannel(red), colourChannel(green), colourChannel(blue)),
                            start, end);
            // Pango's alpha runs from 1 (fully transparent) to 65535.
            if (alpha < 1)
                insertAttribute(list, pango().pango_attr_foreground_alpha_new(std::max<guint16>(1, colourChannel(alpha))),
                                start, end);
        }
    }
    // Zero or a missing value means no underline. Any other value without bit 3 draws a single
    // line, so 1 and 2 look alike here.
    if (const ns::Integer underline = attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue()) {
        // The platform's double style has bit 3 set (0x09).
        const auto style = (underline & 0x08) ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE;
        insertAttribute(list, pango().pango_attr_underline_new(style), start, end);
    }
    if (attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0) {
        insertAttribute(list, pango().pango_attr_strikethrough_new(TRUE), start, end);
    }
    // Just the sign counts: 2 rises no further than 1, and the glyphs keep their size. At 10
    // points a positive value rises 3.3 points, 3379 pango units, and a negative one drops 2
    // points, 2048 units.
    if (const ns::Integer script = attributes.objectForKey(ns::SuperscriptAttributeName).integerValue()) {
        const double size = usablePointSize(font->pointSize());
        const double rise = script > 0 ? kSuperscriptRise * size : -kSubscriptDrop * size;
        insertAttribute(list, pango().pango_attr_rise_new(static_cast<int>(std::lround(rise * kScale))), start, end);
    }
}

}  // namespace

// The pointer is borrowed, so callers must not unref it. Pango has to be loaded before the first
// call on a thread, because that call builds the holder; layOut checks this before it gets here.
PangoContext* measuringPangoContext() {
    struct Holder {
        PangoContext* context = nullptr;
        Holder() {
            // The default font map belongs to pango and is not released here; the created context
            // is a new reference that the destructor gives back.
            context = pango().pango_font_map_create_context(pango().pango_cairo_font_map_get_default());
            pango().pango_cairo_context_set_resolution(context, 72.0);
            cairo_font_options_t* options = cairoFunctions().cairo_font_options_create();
            cairoFunctions().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairoFunctions().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            // The context copies the options, so they can be destroyed straight away.
            pango().pango_cairo_context_set_font_options(context, options);
            cairoFunctions().cairo_font_options_destroy(options);
            // Pango rounds glyph positions to whole device units by default, which would undo the
            // fractional widths that the options above ask for.
            pango().pango_context_set_round_glyph_positions(context, FALSE);
        }
        ~Holder() { pango().g_object_unref(context); }
    };
    // Pango's font maps belong to one thread each.
    thread_local Holder holder;
    return holder.context;
}

// Works in order: find the range to lay out, convert it to UTF-8 with an offset table, set up the
// pango layout, then read its lines back as UTF-16 ranges. A caller can walk a text by passing the
// end of one block's stringRange() as the next location.
std::shared_ptr<TextBlock> TextBlock::layOut(std::shared_ptr<const ns::AttributedString> textPointer,
                                             ns::Integer location, double width) {
    std::shared_ptr<TextBlock> block(new TextBlock);
    // The reference outlives the move of textPointer below, because block->text_ then keeps the
    // same string alive.
    const ns::AttributedString& text = *textPointer;
    const std::u16string_view units = text.string().view();
    const auto length = static_cast<ns::Integer>(units.size());
    // A location outside the text is pulled to its nearest end. At the very end the block is empty
    // but still gets one line, with the height of the fallback font.
    location = std::clamp<ns::Integer>(location, 0, length);
    block->text_ = std::move(textPointer);
    block->width_ = width;

    // The paragraph: up to its terminator ("\r\n" counts as one).
    ns::Integer end = location;
    while (end < length && !isParagraphTerminator(units[end])) ++end;
    // Stays 0 when the text ends without a terminator. For "a\r\nb" from 0, end is 1 and
    // terminator is 2, so the next block starts at 3.
    ns::Integer terminator = 0;
    if (end < length) terminator = (units[end] == u'\r' && end + 1 < length && units[end + 1] == u'\n') ? 2 : 1;
    // False when the location lies inside a paragraph, as for the second stretch of a long one;
    // the first-line indent and the spacing before are then left out.
    const bool startsParagraph = location == 0 || isParagraphTerminator(units[location - 1]);
    bool stretch = false;
    if (end - location > cMaximumStretchLength) {
        end = location + cMaximumStretchLength;
        // The first condition keeps at least one unit in the stretch, so the block can't become
        // empty and stall a caller that advances by its range.
        if (end > location + 1 && (units[end - 1] & 0xFC00) == 0xD800) --end;  // keep surrogate pairs whole
        terminator = 0;
        stretch = true;
    }
    // Set before any byte conversion, since byteOfPosition and positionOfByte both count from this
    // range's start.
    block->laidRange_ = {location, end - location};
    if (std::string error; !graphics_detail::loadPangoLibrary(error)) {
        // Without pango the text keeps its lines, one a paragraph, but they
        // take no room and draw nothing; the log says why, once.
        static std::once_flag logged;
        std::call_once(logged, [&] { ns::Log(u"cannot lay text out: %@", ns::String(error)); });
        Line line;
        // The range covers the terminator as in a normal layout, so walking the text still
        // advances. pangoLines_ stays empty, which makes runsOfLine and drawLine return at once.
        line.stringRange = {location, (stretch ? end : end + terminator) - location};
        block->lines_.push_back(line);
        block->range_ = line.stringRange;
        block->endsParagraph_ = !stretch;
        return block;
    }

    // Paragraph attributes come from the block's first character.
    const ns::Dictionary firstAttributes =
        location < length ? text.attributesAtIndex_effectiveRange(location, nullptr) : ns::Dictionary();
    auto style = firstAttributes.objectForKey(ns::ParagraphStyleAttributeName).objectAs<ParagraphStyle>();
    ParagraphStylePtr paragraphStyle = style ? ParagraphStylePtr(style) : ParagraphStyle::defaultParagraphStyle();

    // UTF-8 text with the byte offset of every code unit.
    std::string utf8;
    utf8.reserve(static_cast<std::size_t>(end - location) * 3 / 2 + 1);
    // One entry per code unit plus one for the end, so the end position can be looked up like the
    // others.
    block->byteOffsets_.reserve(static_cast<std::size_t>(end - location) + 1);
    for (ns::Integer i = location; i < end; ++i) {
        const char16_t unit = units[i];
        block->byteOffsets_.push_back(static_cast<int>(utf8.size()));
        // For the pair D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600, four bytes in
        // UTF-8. If it starts at byte n, the table gets n and n + 1, and the next character gets n
        // + 4.
        if ((unit & 0xFC00) == 0xD800 && i + 1 < end && (units[i + 1] & 0xFC00) == 0xDC00) {
            const char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            block->byteOffsets_.push_back(static_cast<int>(utf8.size()) + 1);
            ns::utf8::append(utf8, c);
            ++i;
        } else if ((unit & 0xF800) == 0xD800 || unit == 0) {
            // Lone surrogates are no text, and pango cuts at a NUL.
            ns::utf8::append(utf8, 0xFFFD);
        } else {
            ns::utf8::append(utf8, unit);
        }
    }
    block->byteOffsets_.push_back(static_cast<int>(utf8.size()));

    // The block owns this layout and its destructor releases it. The layout holds its own
    // reference to the thread's context.
    PangoLayout* layout = pango().pango_layout_new(measuringPangoContext());
    block->layout_ = layout;
    // Pango copies the text, so utf8 may go out of scope. The byte indexes it reports match
    // byteOffsets_ as long as this text is not replaced.
    pango().pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));

    std::map<const Font*, PangoFontDescription*> descriptions;
    {
        PangoFontDescription* base = newFontDescription(*fontOf(firstAttributes));
        pango().pango_layout_set_font_description(layout, base);  // the height of an empty paragraph
        pango().pango_font_description_free(base);
    }
    PangoAttrList* list = pango().pango_attr_list_new();
    if (end > location) {
        text.runs().forEachRun(block->laidRange_, [&](const ns::AttributeRuns::Run& run) {
            // An attribute run can reach past the block on either side, so it is clipped to the
            // laid range before its ends become byte offsets.
            const ns::Integer runStart = std::max(run.range.location, location);
            const ns::Integer runEnd = std::min(run.range.max(), end);
            addRunAttributes(list, run.attributes ? *run.attributes : ns::Dictionary(), block->byteOfPosition(runStart),
                             block->byteOfPosition(runEnd), descriptions);
            return true;
        });
    }
    // The layout takes its own reference to the list, so ours is dropped next. The descriptions
    // are freed last, after the final run has used the map.
    pango().pango_layout_set_attributes(layout, list);
    pango().pango_attr_list_unref(list);
    for (auto& [font, description] : descriptions) pango().pango_font_description_free(description);

    // Indents: lines start at the head indent; the first line of a paragraph
    // at the first-line indent; the tail indent counts from the left edge
    // when positive and from the right edge otherwise.
    // Pango indents the first line by a positive indent and the other lines
    // by a negative one, so the layout starts at the smaller of the two.
    const double head = paragraphStyle->headIndent();
    // A block that continues a paragraph takes the head indent for its first line too, so no
    // indent shows up where two stretches meet.
    const double firstLine = startsParagraph ? paragraphStyle->firstLineHeadIndent() : head;
    const double tail = paragraphStyle->tailIndent();
    // With a width of 300, a tail of 200 ends lines at 200, a tail of -20 at 280, and 0 at 300.
    const double lineEnd = tail > 0 ? tail : width + tail;
    block->indent_ = std::min(head, firstLine);
    // The width is kept to at least one pango unit because pango reads -1 as "do not wrap". A line
    // end left of the indent, or one that is not finite, gets this minimum.
    const double layoutWidth =
        std::isfinite(lineEnd - block->indent_) ? std::max(lineEnd - block->indent_, 1.0 / kScale) : 1.0 / kScale;
    // Clamped while still a double, since converting a value beyond int's range is undefined.
    pango().pango_layout_set_width(layout,
                                   static_cast<int>(std::clamp(layoutWidth * kScale, 1.0, double(G_MAXINT / 2))));
    // Breaks between words where possible and inside a word that is wider than the line.
    pango().pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango().pango_layout_set_indent(layout, static_cast<int>(std::lround((firstLine - head) * kScale)));
    pango().pango_layout_set_spacing(layout,
                                     static_cast<int>(std::lround(std::max(0.0, paragraphStyle->lineSpacing()) * kScale)));
    switch (paragraphStyle->alignment()) {
    case TextAlignmentCenter: pango().pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignmentRight: pango().pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    // Justification is a separate switch in pango, not an alignment value; the alignment itself
    // stays at pango's default, as it does for the cases not listed.
    case TextAlignmentJustified: pango().pango_layout_set_justify(layout, TRUE); break;
    default: break;
    }
    // Pango repeats the last tab interval, so this single stop at 28 points also gives stops at
    // 56, 84 and so on.
    PangoTabArray* tabs = pango().pango_tab_array_new_with_positions(1, FALSE, PANGO_TAB_LEFT, 28 * PANGO_SCALE);
    pango().pango_layout_set_tabs(layout, tabs);
    pango().pango_tab_array_free(tabs);

    // The lines, as UTF-16 ranges with their geometry.
    PangoLayoutIter* iter = pango().pango_layout_get_iter(layout);
    do {
        // The line belongs to the layout. Its pointer is stored in pangoLines_ without a
        // reference, so the layout must not be changed afterwards, or pango would drop its lines
        // and leave those pointers dangling.
        PangoLayoutLine* pangoLine = pango().pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango().pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        Line line;
        const ns::Integer first = block->positionOfByte(pangoLine->start_index);
        // Start plus length is the line's exclusive end in bytes; the table turns it into a UTF-16
        // position, the end entry included.
        const ns::Integer last = block->positionOfByte(pangoLine->start_index + pangoLine->length);
        line.stringRange = {first, last - first};
        // Pango measures from the layout's left edge, which lies indent_ to the right of the
        // block's.
        line.x = block->indent_ + logical.x / kScale;
        line.top = logical.y / kScale;
        line.height = logical.height / kScale;
        line.baseline = pango().pango_layout_iter_get_baseline(iter) / kScale;
        line.width = logical.width / kScale;
        block->lines_.push_back(line);
        block->pangoLines_.push_back(pangoLine);
    } while (pango().pango_layout_iter_next_line(iter));
    pango().pango_layout_iter_free(iter);

    // A stretch's last line may have been cut by the stretch's end: the next
    // block lays it out again from its start.
    if (stretch && block->lines_.size() > 1) {
        // Both vectors shrink together because one index serves both. A stretch with a single line
        // keeps it, otherwise the block would have no range to advance by.
        block->lines_.pop_back();
        block->pangoLines_.pop_back();
    }
    // The block's lines cover it without gaps: the last one takes the
    // paragraph's terminator, which pango never saw.
    block->lines_.back().stringRange.length = (stretch ? block->lines_.back().stringRange.max() : end + terminator) -
                                              block->lines_.back().stringRange.location;
    // Moves the first line's start back to the block's location while its end stays put. This also
    // works when first and last are the same line, since the length set above is only added to.
    block->lines_.front().stringRange.length += block->lines_.front().stringRange.location - location;
    block->lines_.front().stringRange.location = location;
    // Taken from the lines, not from laidRange_: it is longer by a terminator, or shorter when a
    // stretch gave up its last line.
    block->range_ = {location, block->lines_.back().stringRange.max() - location};
    block->endsParagraph_ = !stretch;
    // Spacing goes to the true ends of a paragraph; where two stretches meet both values are 0, so
    // no gap opens inside it. Negative spacing counts as 0.
    block->spacingBefore_ = startsParagraph ? std::max(0.0, paragraphStyle->paragraphSpacingBefore()) : 0;
    block->spacingAfter_ = block->endsParagraph_ ? std::max(0.0, paragraphStyle->paragraphSpacing()) : 0;
    return block;
}

TextBlock::~TextBlock() {
    // layout_ is null when pango could not be loaded. The pointers in pangoLines_ belong to the
    // layout and need no release of their own.
    if (layout_) pango().g_object_unref(layout_);
}

int TextBlock::lineStartingAt(ns::Integer location) const {
    // The binary search relies on lines_ being in text order. A location in the middle of a line
    // finds the following line or the end, and so gives -1.
    auto it = std::lower_bound(lines_.begin(), lines_.end(), location,
                               [](const Line& line, ns::Integer value) { return line.stringRange.location < value; });
    if (it == lines_.end() || it->stringRange.location != location) return -1;
    return static_cast<int>(it - lines_.begin());
}

ns::Integer TextBlock::positionOfByte(int byteIndex) const {
    // The last code unit whose character starts at or before the byte.
    auto it = std::upper_bound(byteOffsets_.begin(), byteOffsets_.end(), byteIndex);
    const auto index = std::max<std::ptrdiff_t>(0, (it - byteOffsets_.begin()) - 1);
    return laidRange_.location + index;
}

int TextBlock::byteOfPosition(ns::Integer position) const {
    // Positions in the terminator map to the end of the UTF-8 text, since pango's text stops
    // before it.
    const auto index = std::clamp<ns::Integer>(position - laidRange_.location, 0, laidRange_.length);
    return byteOffsets_[static_cast<std::size_t>(index)];
}

// Cuts the line at attribute changes and measures each piece. Offsets include frameX, the block's
// left edge in the caller's coordinates. An index out of range gives no runs, and neither does a
// line that holds just its terminator.
std::vector<TextRun> TextBlock::runsOfLine(int index, double frameX) const {
    std::vector<TextRun> runs;
    if (index < 0 || index >= static_cast<int>(pangoLines_.size())) return runs;
    PangoLayoutLine* pangoLine = pangoLines_[static_cast<std::size_t>(index)];
    // Drops the terminator from the range. For "ab\n" the line's range has length 3 and the
    // measured one has length 2.
    const ns::Range laid = {lines_[index].stringRange.location,
                            std::min(lines_[index].stringRange.max(), laidRange_.max()) - lines_[index].stringRange.location};
    if (laid.length <= 0) return runs;
    text_->runs().forEachRun(laid, [&](const ns::AttributeRuns::Run& run) {
        const ns::Integer start = std::max(run.range.location, laid.location);
        const ns::Integer stop = std::min(run.range.max(), laid.max());
        const int startByte = byteOfPosition(start);
        const int stopByte = byteOfPosition(stop);
        TextRun piece;
        piece.stringRange = {start, stop - start};
        piece.attributes = run.attributes;
        int* ranges = nullptr;
        int count = 0;
        // Text of mixed direction can put one logical range in several places, so pango returns
        // count pairs of left and right edges, in an array that must be freed with g_free.
        pango().pango_layout_line_get_x_ranges(pangoLine, startByte, stopByte, &ranges, &count);
        double left = 0, right = 0;
        for (int i = 0; i < count; ++i) {
            const double a = ranges[2 * i] / kScale, b = ranges[2 * i + 1] / kScale;
            // The piece spans all its ranges: 10 to 20 and 30 to 40 give left 10 and width 30. The
            // first pair sets both edges, so the initial zeros don't take part.
            if (i == 0 || a < left) left = a;
            if (i == 0 || b > right) right = b;
        }
        pango().g_free(ranges);
        // The ranges count from the layout's left edge, not the line's, so indent_ is added here
        // and not the line's x, which already contains the alignment shift.
        piece.offset = frameX + indent_ + left;
        piece.width = right - left;
        // The extents of the fonts of the pango runs the piece lies in.
        for (GSList* item = pangoLine->runs; item; item = item->next) {
            auto* glyphItem = static_cast<PangoGlyphItem*>(item->data);
            // Item offsets are bytes in the layout's whole text, the same scale as startByte and
            // stopByte. Both ranges exclude their end, so items that merely touch the piece are
            // skipped.
            const int itemStart = glyphItem->item->offset;
            const int itemEnd = itemStart + glyphItem->item->length;
            if (itemEnd <= startByte || itemStart >= stopByte) continue;
            PangoRectangle logical;
            pango().pango_glyph_string_extents(glyphItem->glyphs, glyphItem->item->analysis.font, nullptr, &logical);
            // y runs downwards from the baseline, so the top is negative: y of -12288 and height
            // 15360 give ascent 12 and descent 3. The maximum covers pieces that pango split over
            // several fonts.
            piece.ascent = std::max(piece.ascent, -logical.y / kScale);
            piece.descent = std::max(piece.descent, (logical.y + logical.height) / kScale);
        }
        runs.push_back(std::move(piece));
        return true;
    });
    return runs;
}

void TextBlock::drawLine(cairo_t* cairo, int index) const {
    // Covers blocks made without pango too, where lines() has an entry but pangoLines_ is empty;
    // nothing is drawn for them.
    if (index < 0 || index >= static_cast<int>(pangoLines_.size())) return;
    pango().pango_cairo_show_layout_line(cairo, pangoLines_[static_cast<std::size_t>(index)]);
}

}  // namespace ui
