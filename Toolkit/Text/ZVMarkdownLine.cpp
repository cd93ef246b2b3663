// Reading one line of markup into styled text.
#include "Toolkit/Text/ZVMarkdownLine.hpp"

#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

namespace {

bool isEscapable(char16_t c) { return c == u'*' || c == u'{' || c == u'}' || c == u'#' || c == u'\\'; }

}  // namespace

ui::FontPtr ZVMarkdownFonts::derived(const ui::Font& font, int kind) {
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

ZVMarkdownLine ZVMarkdownLine::fromMarkup(std::u16string_view markup, const ns::Dictionary& baseAttributes) {
    std::u16string units;
    std::vector<std::uint8_t> flags;
    units.reserve(markup.size());
    flags.reserve(markup.size());
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == u'\\' && i + 1 < markup.size() && isEscapable(markup[i + 1])) {
            units += markup[++i];
            flags.push_back(Escaped);
        } else {
            units += markup[i];
            flags.push_back(markup[i] == u'\\' ? StrayBackslash : Plain);
        }
    }
    return ZVMarkdownLine(ns::MutableAttributedString(ns::String(std::move(units)), baseAttributes), std::move(flags));
}

ZVMarkdownLine::ZVMarkdownLine(ns::MutableAttributedString text)
    : text_(std::move(text)), flags_(static_cast<size_t>(text_.length()), Plain) {}

ns::Integer ZVMarkdownLine::find(std::u16string_view needle, ns::Integer from) const {
    const std::u16string_view units = text_.string().view();
    for (size_t at = static_cast<size_t>(from);; ++at) {
        at = units.find(needle, at);
        if (at == std::u16string_view::npos) return -1;
        bool plain = true;
        for (size_t k = 0; k < needle.size() && plain; ++k) plain = flags_[at + k] != Escaped;
        if (plain) return static_cast<ns::Integer>(at);
    }
}

void ZVMarkdownLine::removeRanges(const std::vector<ns::Range>& ranges) {
    if (ranges.empty()) return;
    ns::MutableAttributedString kept;
    std::vector<std::uint8_t> keptFlags;
    ns::Integer position = 0;
    auto keep = [&](ns::Integer end) {
        if (end <= position) return;
        kept.appendAttributedString(text_.attributedSubstringFromRange(ns::MakeRange(position, end - position)));
        keptFlags.insert(keptFlags.end(), flags_.begin() + position, flags_.begin() + end);
    };
    for (const auto& range : ranges) {
        keep(range.location);
        position = range.max();
    }
    keep(text_.length());
    text_ = std::move(kept);
    flags_ = std::move(keptFlags);
}

ns::Integer ZVMarkdownLine::removeHeadingPrefix(const ui::Font& baseFont) {
    const std::u16string_view units = text_.string().view();
    if (units.empty() || units[0] != u'#' || flags_[0] != Plain) return 0;
    for (int level = 1; level <= 3; ++level) {
        const std::u16string prefix = std::u16string(static_cast<size_t>(level), u'#') + u" ";
        if (find(prefix, 0) != 0) continue;
        removeRanges({ns::MakeRange(0, static_cast<ns::Integer>(prefix.size()))});
        if (text_.length() > 0) {
            auto font = NSAttributedString_NYXAdditions::headingFontForLevel_baseFont(level, baseFont);
            text_.addAttribute_value_range(ns::FontAttributeName, font, ns::MakeRange(0, text_.length()));
        }
        return static_cast<ns::Integer>(prefix.size());
    }
    return 0;
}

ns::Integer ZVMarkdownLine::convert(int kind, std::u16string_view opener, std::u16string_view closer,
                                    ZVMarkdownFonts& fonts) {
    const auto openerLength = static_cast<ns::Integer>(opener.size());
    const auto closerLength = static_cast<ns::Integer>(closer.size());
    std::vector<ns::Range> markers;
    for (ns::Integer from = 0;;) {
        const ns::Integer open = find(opener, from);
        if (open < 0) break;
        const ns::Integer close = find(closer, open + openerLength);
        if (close < 0) break;
        markers.push_back(ns::MakeRange(open, openerLength));
        markers.push_back(ns::MakeRange(close, closerLength));
        from = close + closerLength;
    }
    if (markers.empty()) return 0;
    removeRanges(markers);

    const auto& table = NYXHighlightColorTable();
    ns::Integer removedBefore = 0;
    for (size_t pair = 0; pair < markers.size(); pair += 2) {
        removedBefore += openerLength;
        const ns::Range enclosed = ns::MakeRange(markers[pair].max() - removedBefore,
                                                 markers[pair + 1].location - markers[pair].max());
        removedBefore += closerLength;
        if (enclosed.length == 0) continue;
        auto fontHere = [&] {
            auto font = NSAttributedString_NYXAdditions::fontAttribute(text_.attributesAtIndex_effectiveRange(enclosed.location, nullptr));
            return font ? font : ui::Font::systemFontOfSize(0);
        };
        switch (kind) {
        case ZVMarkdownKindBold:
        case ZVMarkdownKindItalic:
        case ZVMarkdownKindBoldItalic:
            text_.addAttribute_value_range(ns::FontAttributeName, fonts.derived(*fontHere(), kind), enclosed);
            break;
        case ZVMarkdownKindUnderline: text_.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, enclosed); break;
        case ZVMarkdownKindStrikethrough:
            text_.addAttribute_value_range(ns::StrikethroughStyleAttributeName, 1, enclosed);
            break;
        case ZVMarkdownKindYellow: text_.addAttribute_value_range(ns::BackgroundColorAttributeName, table[1], enclosed); break;
        case ZVMarkdownKindGreen: text_.addAttribute_value_range(ns::BackgroundColorAttributeName, table[2], enclosed); break;
        case ZVMarkdownKindBlue: text_.addAttribute_value_range(ns::BackgroundColorAttributeName, table[3], enclosed); break;
        case ZVMarkdownKindSubscript:
        case ZVMarkdownKindSuperscript: {
            auto font = fonts.derived(*fontHere(), kind);
            text_.addAttributes_range({{ns::SuperscriptAttributeName, kind == ZVMarkdownKindSubscript ? -1 : 1},
                                       {ns::FontAttributeName, font}},
                                      enclosed);
            break;
        }
        default: break;
        }
    }
    return static_cast<ns::Integer>(markers.size() / 2) * (openerLength + closerLength);
}

ns::Integer ZVMarkdownLine::dropBackslashes() {
    std::vector<ns::Range> stray;
    for (size_t i = 0; i < flags_.size(); ++i) {
        if (flags_[i] == StrayBackslash) stray.push_back(ns::MakeRange(static_cast<ns::Integer>(i), 1));
    }
    removeRanges(stray);
    return static_cast<ns::Integer>(stray.size());
}

void ZVMarkdownLine::applyListStyle(const ns::Id& listStyle) {
    if (text_.length() == 0) return;
    if (NSAttributedString_NYXAdditions::listLinePrefixLength(text_.string().view()) < 0) return;
    text_.addAttribute_value_range(ns::ParagraphStyleAttributeName, listStyle, ns::MakeRange(0, text_.length()));
}
