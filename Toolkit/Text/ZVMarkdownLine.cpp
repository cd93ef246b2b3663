// Reading one line of markup into styled text, and the table of styles the
// lines of one text share.
#include "Toolkit/Text/ZVMarkdownLine.hpp"

#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Turns one line of markup into styled text by editing three parallel buffers: the characters, a
// flag for each saying whether it was escaped, and a style id for each. Loading resolves the
// backslashes; later steps find markers, cut them out of all three buffers and replace the ids of
// the text they enclosed. The ids index a style table shared between lines, which stores equal
// attributes once and remembers the result of each change. Attributes are put on real text only at
// the end, one run of equal ids at a time.
bool isEscapable(char16_t c) { return c == u'*' || c == u'{' || c == u'}' || c == u'#' || c == u'\\'; }

// A bit for each character that markers are made of other than letters.
constexpr std::u16string_view kMarkerCharacters = u"*{}_-#";
// Bits follow the order of the string: "*" is 1, "{" is 2, and so on up to "#" with 32. A byte has
// room for eight characters; further ones would get no bit and so could not be ruled out.
constexpr std::array<std::uint8_t, 128> kMarkerCharacterBits = [] {
    std::array<std::uint8_t, 128> bits{};
    std::uint8_t next = 1;
    for (char16_t c : kMarkerCharacters) {
        bits[c] = next;
        next = static_cast<std::uint8_t>(next << 1);
    }
    return bits;
}();

// The first `c` in [at, end), or end: eight characters at a time where the
// processor offers it, since every marker kind looks through its line.
const char16_t* firstOf(const char16_t* at, const char16_t* end, char16_t c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    // A block is loaded only while eight units remain, so nothing past end is read; the plain loop
    // below takes the rest.
    for (; end - at >= 8; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
        // The mask has two bits per unit, hence the shift: a match in unit 3 sets bits 6 and 7,
        // and 6 >> 1 is 3.
        if (mask != 0) return at + (__builtin_ctz(mask) >> 1);
    }
#endif
    while (at < end && *at != c) ++at;
    return at;
}

// Operations of the style table beside the marker kinds (all positive).
constexpr int cHeadingOperation = -1;  // minus the level
// Heading keys are -1 minus the level, so levels 1 to 3 use -2 to -4. This value must stay clear
// of them, or a list change would answer a cached heading.
constexpr int cListOperation = -10;

}  // namespace

ui::FontPtr ZVMarkdownFonts::derived(const ui::Font& font, int kind) {
    // Name and size stand for the whole font here: two fonts that agree in both share one derived
    // face.
    auto key = std::make_pair(kind, std::make_pair(font.fontName().utf16(), font.pointSize()));
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    ui::FontPtr result;
    switch (kind) {
    case ZVMarkdownKindBold: result = UIFont_NYXAdditions::getBoldFont(font); break;
    case ZVMarkdownKindItalic: result = UIFont_NYXAdditions::getItalicsFont(font); break;
    case ZVMarkdownKindBoldItalic: result = UIFont_NYXAdditions::getBoldItalicsFont(font); break;
    default: result = NSAttributedString_NYXAdditions::scriptFontForFont(font); break;
    }
    cache_.emplace(std::move(key), result);
    return result;
}

// ---------------------------------------------------------------------------
// Styles

ZVMarkdownStyles::ZVMarkdownStyles(const ns::Dictionary& baseAttributes, ui::FontPtr baseFont)
    : baseFont_(std::move(baseFont)) {
    // The base attributes take id 0, which makes 0 a valid style from the start.
    table_.push_back(std::make_shared<const ns::Dictionary>(baseAttributes));
    auto style = NSAttributedString_NYXAdditions::paragraphStyleAttribute(NSAttributedString_NYXAdditions::getParagraphListStyle());
    auto mutableStyle = style->mutableCopy();
    mutableStyle->setParagraphSpacing(0);
    listStyle_ = ns::Id(mutableStyle);
}

// Gives equal attributes the same id, so the rest of the code can compare styles by number.
// Entries are only appended, so an id handed out earlier keeps its meaning.
ZVMarkdownStyles::StyleId ZVMarkdownStyles::intern(const Attributes& attributes) {
    // Distinct styles are few (a text combines a handful of faces and
    // marks), and each is looked for once per change that makes it.
    for (size_t index = 0; index < table_.size(); ++index) {
        if (ns::AttributeRuns::equalAttributes(table_[index], attributes)) return static_cast<StyleId>(index);
    }
    table_.push_back(attributes);
    return static_cast<StyleId>(table_.size() - 1);
}

ui::FontPtr ZVMarkdownStyles::fontOf(StyleId style) const {
    auto font = NSAttributedString_NYXAdditions::fontAttribute(*table_[style]);
    return font ? font : ui::Font::systemFontOfSize(0);
}

// The edit works on a copy and runs only the first time a change is asked for; the table entry of
// the old style stays untouched, since other characters may still use it. Different changes may
// end in the same id.
template <typename Edit>
ZVMarkdownStyles::StyleId ZVMarkdownStyles::changed(const Change& change, Edit&& edit) {
    auto found = changes_.find(change);
    if (found != changes_.end()) return found->second;
    ns::Dictionary attributes = *table_[change.style];
    edit(attributes);
    const StyleId result = intern(std::make_shared<const ns::Dictionary>(std::move(attributes)));
    changes_.emplace(change, result);
    return result;
}

ZVMarkdownStyles::StyleId ZVMarkdownStyles::applying(StyleId style, int kind, StyleId fontSource) {
    const bool usesFont = kind == ZVMarkdownKindBold || kind == ZVMarkdownKindItalic || kind == ZVMarkdownKindBoldItalic ||
                          kind == ZVMarkdownKindSubscript || kind == ZVMarkdownKindSuperscript;
    // Kinds that ignore the font use 0 in the key, so that one underline of a style is not cached
    // again for each font source.
    const StyleId source = usesFont ? fontSource : 0;
    return changed({style, kind, source}, [&](ns::Dictionary& attributes) {
        const auto& table = NYXHighlightColorTable();
        switch (kind) {
        case ZVMarkdownKindBold:
        case ZVMarkdownKindItalic:
        case ZVMarkdownKindBoldItalic:
            // The face comes from the source style, not from the one being changed, so a stretch
            // of mixed fonts gets a single face and size.
            attributes.insert_or_assign(ns::FontAttributeName, fonts_.derived(*fontOf(source), kind));
            break;
        case ZVMarkdownKindUnderline: attributes.insert_or_assign(ns::UnderlineStyleAttributeName, 1); break;
        case ZVMarkdownKindStrikethrough: attributes.insert_or_assign(ns::StrikethroughStyleAttributeName, 1); break;
        case ZVMarkdownKindYellow: attributes.insert_or_assign(ns::BackgroundColorAttributeName, table[1]); break;
        case ZVMarkdownKindGreen: attributes.insert_or_assign(ns::BackgroundColorAttributeName, table[2]); break;
        case ZVMarkdownKindBlue: attributes.insert_or_assign(ns::BackgroundColorAttributeName, table[3]); break;
        case ZVMarkdownKindSubscript:
        case ZVMarkdownKindSuperscript:
            attributes.insert_or_assign(ns::SuperscriptAttributeName, kind == ZVMarkdownKindSubscript ? -1 : 1);
            attributes.insert_or_assign(ns::FontAttributeName, fonts_.derived(*fontOf(source), kind));
            break;
        default: break;
        }
    });
}

// The font is replaced by one built from the base font, whatever the style had before. A bold or
// italic face set earlier would be lost, so headings belong before the marker kinds.
ZVMarkdownStyles::StyleId ZVMarkdownStyles::withHeading(StyleId style, int level) {
    return changed({style, cHeadingOperation - level, 0}, [&](ns::Dictionary& attributes) {
        attributes.insert_or_assign(ns::FontAttributeName,
                                    NSAttributedString_NYXAdditions::headingFontForLevel_baseFont(level, *baseFont_));
    });
}

ZVMarkdownStyles::StyleId ZVMarkdownStyles::withListStyle(StyleId style) {
    return changed({style, cListOperation, 0},
                   [&](ns::Dictionary& attributes) { attributes.insert_or_assign(ns::ParagraphStyleAttributeName, listStyle_); });
}

// ---------------------------------------------------------------------------
// Lines

ZVMarkdownLine::ZVMarkdownLine(const ns::AttributedString& text, ZVMarkdownStyles& styles)
    : units_(text.string().utf16()), flags_(units_.size(), Plain) {
    styles_.reserve(units_.size());
    // Each run adds its id once per character, which keeps the styles as long as the other two
    // buffers.
    text.runs().forEachRun(ns::MakeRange(0, text.length()), [&](const ns::AttributeRuns::Run& run) {
        styles_.insert(styles_.end(), static_cast<size_t>(run.range.length), styles.intern(run.attributes));
        return true;
    });
}

void ZVMarkdownLine::loadMarkup(std::u16string_view markup, StyleId style) {
    // The stretches between backslashes are copied whole; only backslashes
    // are looked at one by one.
    const size_t length = markup.size();
    // Resolving escapes never lengthens the text, so the full markup length is enough for the
    // direct writes below.
    units_.resize(length);
    // Copied stretches need no flag of their own: everything starts as Plain and only backslash
    // cases are overwritten.
    flags_.assign(length, Plain);
    const char16_t* const in = markup.data();
    const char16_t* const end = in + length;
    char16_t* const units = units_.data();
    std::uint8_t* const flags = flags_.data();
    bool strayBackslashes = false;
    size_t kept = 0;
    // The markup a\*b\c becomes a*b\c: the star is kept as Escaped, while the second backslash,
    // before a character that needs no escape, is kept as StrayBackslash. A backslash at the very
    // end is stray too.
    for (const char16_t* at = in; at < end;) {
        const char16_t* const backslash = firstOf(at, end, u'\\');
        std::copy(at, backslash, units + kept);
        kept += static_cast<size_t>(backslash - at);
        if (backslash == end) break;
        if (backslash + 1 < end && isEscapable(backslash[1])) {
            units[kept] = backslash[1];
            flags[kept++] = Escaped;
            at = backslash + 2;
        } else {
            units[kept] = u'\\';
            flags[kept++] = StrayBackslash;
            strayBackslashes = true;
            at = backslash + 1;
        }
    }
    units_.resize(kept);
    flags_.resize(kept);
    styles_.assign(kept, style);
    strayBackslashes_ = strayBackslashes;
    present_ = 0;
    for (char16_t c : kMarkerCharacters) {
        // Escaped characters set their bit as well, so a bit tells that a marker is possible, not
        // that there is one.
        if (firstOf(units, units + kept, c) != units + kept) present_ |= kMarkerCharacterBits[c];
    }
}

// False rules the marker out; true only means that a search is worthwhile. Removing characters
// leaves the bits as they are, which can cost a needless search but cannot hide a marker.
bool ZVMarkdownLine::mayHold(std::u16string_view marker) const {
    // Letters have no bit: they count as present.
    for (char16_t c : marker) {
        const std::uint8_t bit = c < 0x80 ? kMarkerCharacterBits[c] : 0;
        if ((present_ & bit) != bit) return false;
    }
    return true;
}

// Answers the first match at or after from, or -1. The needle must not be empty, as its length
// less one is used as a size.
ns::Integer ZVMarkdownLine::find(std::u16string_view needle, ns::Integer from) const {
    const char16_t* const begin = units_.data();
    const char16_t* const end = begin + units_.size();
    const size_t rest = needle.size() - 1;
    for (const char16_t* at = begin + from; end - at > static_cast<std::ptrdiff_t>(rest); ++at) {
        // The first character is looked for only where the whole needle still fits: with two
        // characters in a line of five, at positions 0 to 3. The comparison below thus stays
        // inside the buffers.
        at = firstOf(at, end - rest, needle[0]);
        if (at == end - rest) return -1;
        // Markers are a few characters long: compared here, not by a call.
        const std::uint8_t* flags = flags_.data() + (at - begin);
        // One escaped character is enough to refuse a match, so \** is not read as a double star.
        bool found = flags[0] != Escaped;
        for (size_t k = 1; k < needle.size() && found; ++k) found = at[k] == needle[k] && flags[k] != Escaped;
        if (found) return static_cast<ns::Integer>(at - begin);
    }
    return -1;
}

// The ranges must be in ascending order and must not overlap. Removing {0, 2} and {3, 2} from
// "**b** c" moves "b" to 0 and " c" to 1, leaving "b c". Text only moves towards the front, so
// copying within the same buffer works.
void ZVMarkdownLine::removeRanges(const std::vector<ns::Range>& ranges) {
    if (ranges.empty()) return;
    // Each stretch between two ranges moves down in one copy per buffer.
    size_t kept = static_cast<size_t>(ranges.front().location);
    for (size_t index = 0; index < ranges.size(); ++index) {
        const auto from = static_cast<size_t>(ranges[index].max());
        const size_t to = index + 1 < ranges.size() ? static_cast<size_t>(ranges[index + 1].location) : units_.size();
        std::copy(units_.begin() + from, units_.begin() + to, units_.begin() + kept);
        std::copy(flags_.begin() + from, flags_.begin() + to, flags_.begin() + kept);
        std::copy(styles_.begin() + from, styles_.begin() + to, styles_.begin() + kept);
        kept += to - from;
    }
    units_.resize(kept);
    flags_.resize(kept);
    styles_.resize(kept);
}

template <typename Change>
void ZVMarkdownLine::restyle(ns::Range range, Change&& change) {
    StyleId from = 0, to = 0;
    bool known = false;
    for (auto i = static_cast<size_t>(range.location); i < static_cast<size_t>(range.max()); ++i) {
        // The old id is compared before it is overwritten, so the change is looked up once per
        // stretch of equal styles, not once per character.
        if (!known || styles_[i] != from) {
            from = styles_[i];
            to = change(from);
            known = true;
        }
        styles_[i] = to;
    }
}

ns::Integer ZVMarkdownLine::removeHeadingPrefix(ZVMarkdownStyles& styles) {
    // An escaped "#" is ordinary text and starts no heading.
    if (units_.empty() || units_[0] != u'#' || flags_[0] != Plain) return 0;
    for (int level = 1; level <= 3; ++level) {
        const std::u16string prefix = std::u16string(static_cast<size_t>(level), u'#') + u" ";
        // The match has to be at the start. In "## Title" the prefix "# " is found at 1 and passed
        // over, then "## " matches at 0 and 3 is answered. "#### x" and "#x" match no level and
        // stay as they are.
        if (find(prefix, 0) != 0) continue;
        removeRanges({ns::MakeRange(0, static_cast<ns::Integer>(prefix.size()))});
        restyle(ns::MakeRange(0, static_cast<ns::Integer>(units_.size())),
                [&](StyleId style) { return styles.withHeading(style, level); });
        return static_cast<ns::Integer>(prefix.size());
    }
    return 0;
}

// Pairs are taken from left to right, each opener with the next closer after it, and the answer is
// the number of characters removed. For "a **b** c" the markers are {2, 2} and {5, 2}, the text
// becomes "a b c", the enclosed range is {2, 1} and the answer is 4.
ns::Integer ZVMarkdownLine::convert(int kind, std::u16string_view opener, std::u16string_view closer,
                                    ZVMarkdownStyles& styles) {
    if (!mayHold(opener) || !mayHold(closer)) return 0;
    const auto openerLength = static_cast<ns::Integer>(opener.size());
    const auto closerLength = static_cast<ns::Integer>(closer.size());
    markers_.clear();
    for (ns::Integer from = 0;;) {
        const ns::Integer open = find(opener, from);
        if (open < 0) break;
        const ns::Integer close = find(closer, open + openerLength);
        // With no closer after this opener there is none for a later one either; the opener stays
        // in the text.
        if (close < 0) break;
        markers_.push_back(ns::MakeRange(open, openerLength));
        markers_.push_back(ns::MakeRange(close, closerLength));
        // Searching on behind the closer keeps it from opening the next pair when both markers are
        // the same.
        from = close + closerLength;
    }
    if (markers_.empty()) return 0;
    removeRanges(markers_);

    // The stored markers still hold positions from before the removal; this running total shifts
    // them to the shortened line.
    ns::Integer removedBefore = 0;
    for (size_t pair = 0; pair < markers_.size(); pair += 2) {
        removedBefore += openerLength;
        const ns::Range enclosed = ns::MakeRange(markers_[pair].max() - removedBefore,
                                                 markers_[pair + 1].location - markers_[pair].max());
        removedBefore += closerLength;
        // An empty pair such as "****" loses its markers but has nothing to style, and its
        // position may lie at the end of the line, where there is no first character to read.
        if (enclosed.length == 0) continue;
        // The faces derive from the font of the first enclosed character,
        // as it was before this pair changed anything.
        const StyleId fontSource = styles_[static_cast<size_t>(enclosed.location)];
        restyle(enclosed, [&](StyleId style) { return styles.applying(style, kind, fontSource); });
    }
    return static_cast<ns::Integer>(markers_.size() / 2) * (openerLength + closerLength);
}

// Removes only backslashes that escaped nothing; one written as an escaped backslash stays. Until
// this runs, a stray backslash keeps its neighbours apart: dropped before the markers are read, it
// would turn _\_ into two adjacent underscores.
ns::Integer ZVMarkdownLine::dropBackslashes() {
    if (!strayBackslashes_) return 0;
    markers_.clear();
    for (size_t i = 0; i < flags_.size(); ++i) {
        if (flags_[i] == StrayBackslash) markers_.push_back(ns::MakeRange(static_cast<ns::Integer>(i), 1));
    }
    removeRanges(markers_);
    return static_cast<ns::Integer>(markers_.size());
}

void ZVMarkdownLine::applyListStyle(ZVMarkdownStyles& styles) {
    if (units_.empty()) return;
    // A negative length leaves the line's style alone. The test reads the characters as they are
    // now, after any removals, and the prefix itself stays in the text.
    if (NSAttributedString_NYXAdditions::listLinePrefixLength(units_) < 0) return;
    restyle(ns::MakeRange(0, static_cast<ns::Integer>(units_.size())), [&](StyleId style) { return styles.withListStyle(style); });
}

// The styles must be the table that issued this line's ids, since an id is just an index into it.
ns::MutableAttributedString ZVMarkdownLine::text(const ZVMarkdownStyles& styles) const {
    ns::MutableAttributedString text{ns::String(units_)};
    ns::Integer at = 0;
    forEachRun([&](ns::Integer length, StyleId style) {
        text.setAttributes_range(*styles.attributes(style), ns::MakeRange(at, length));
        // Runs come as lengths without positions, so the start of each is the sum of those before
        // it.
        at += length;
    });
    return text;
}
