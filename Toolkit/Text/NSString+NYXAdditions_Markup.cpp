// The marker comment, and the styled-text reader: the markup is read line by
// line into separate styled lines that are appended to the result, so no step
// moves the text already read.
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"
#include "Toolkit/Text/ZVMarkdownLine.hpp"


namespace NSString_NYXAdditions {

namespace {

struct MarkerKind {
    int kind;
    std::u16string_view opener;
    std::u16string_view closer;
};

// In the order the reader applies them: bold-italic before bold before italic,
// highlights before sub- and superscript (they share the closer "#}").
constexpr MarkerKind kMarkerKinds[] = {
    {ZVMarkdownKindBoldItalic, u"***", u"***"}, {ZVMarkdownKindBold, u"**", u"**"},
    {ZVMarkdownKindItalic, u"*", u"*"},         {ZVMarkdownKindUnderline, u"{_", u"_}"},
    {ZVMarkdownKindStrikethrough, u"{-", u"-}"}, {ZVMarkdownKindYellow, u"{#", u"#}"},
    {ZVMarkdownKindGreen, u"{green#", u"#}"},   {ZVMarkdownKindBlue, u"{blue#", u"#}"},
    {ZVMarkdownKindSubscript, u"{sub#", u"#}"}, {ZVMarkdownKindSuperscript, u"{sup#", u"#}"},
};

ns::String withoutTrailingWhitespace(const ns::String& text) {
    return substringToTrailingCharactersOfSet(text, ns::CharacterSet::whitespaceAndNewlineCharacterSet());
}

}  // namespace

bool isZVMarkdownByTag(const ns::String& self) { return withoutTrailingWhitespace(self).hasSuffix(cZVMarkdownTag); }

std::optional<ns::String> removeZVMarkdownTag(const ns::String& self) {
    const ns::String trimmed = withoutTrailingWhitespace(self);
    if (!trimmed.hasSuffix(cZVMarkdownTag)) return std::nullopt;
    std::u16string_view text = trimmed.view();
    text.remove_suffix(cZVMarkdownTag.view().size());
    if (text.ends_with(u"\n\n")) {
        text.remove_suffix(2);
    } else if (text.ends_with(u"\n")) {
        text.remove_suffix(1);
    }
    return ns::String(text);
}

ns::MutableAttributedString markdownToStyledTextWithAttributes(const ns::String& self, const ns::Dictionary& baseAttributes) {
    auto baseFont = NSAttributedString_NYXAdditions::fontAttribute(baseAttributes);
    if (!baseFont) baseFont = ui::Font::systemFontOfSize(0);
    ns::Id listStyle;
    {
        auto style = NSAttributedString_NYXAdditions::paragraphStyleAttribute(NSAttributedString_NYXAdditions::getParagraphListStyle());
        auto mutableStyle = style->mutableCopy();
        mutableStyle->setParagraphSpacing(0);
        listStyle = ns::Id(mutableStyle);
    }
    ZVMarkdownFonts fonts;
    ns::MutableAttributedString result;
    result.beginEditing();
    const std::u16string_view text = self.view();
    auto readLine = [&](ns::Range content, ns::Range terminator) {
        auto line = ZVMarkdownLine::fromMarkup(text.substr(static_cast<size_t>(content.location), static_cast<size_t>(content.length)),
                                               baseAttributes);
        line.removeHeadingPrefix(*baseFont);
        for (const auto& marker : kMarkerKinds) line.convert(marker.kind, marker.opener, marker.closer, fonts);
        line.dropBackslashes();
        line.applyListStyle(listStyle);
        result.appendAttributedString(line.text());
        if (terminator.length > 0) {
            const ns::String ending(text.substr(static_cast<size_t>(terminator.location), static_cast<size_t>(terminator.length)));
            result.appendAttributedString(ns::AttributedString(ending, baseAttributes));
        }
    };
    self.enumerateSubstringsInRange_options_usingBlock(
        ns::MakeRange(0, self.length()), ns::StringEnumerationByLines | ns::StringEnumerationSubstringNotRequired,
        [&](const std::optional<ns::String>&, ns::Range content, ns::Range enclosing, bool*) {
            readLine(content, ns::MakeRange(content.max(), enclosing.max() - content.max()));
        });
    result.endEditing();
    return result;
}

ns::Integer markdownToStyledTextConvert_StartTag_EndTag_InString_AndAtrributed_WithOffset_andBaseFont(
    int kind, const ns::String& opener, const ns::String& closer, ns::MutableString& line,
    ns::MutableAttributedString& styled, ns::Integer offset, const ui::Font& /*baseFont*/) {
    const ns::Range span = ns::MakeRange(offset, line.length());
    ZVMarkdownLine working(ns::MutableAttributedString(styled.attributedSubstringFromRange(span)));
    ZVMarkdownFonts fonts;
    const ns::Integer removed = working.convert(kind, opener.view(), closer.view(), fonts);
    if (removed > 0) {
        styled.replaceCharactersInRange_withAttributedString(span, working.text());
        line.setString(working.text().string());
    }
    return removed;
}

ns::Integer markdownToStyledTextReplace_With_InString_AndAtrributed_WithOffset(const ns::String& target,
                                                                               const ns::String& replacement,
                                                                               ns::MutableString& line,
                                                                               ns::MutableAttributedString& styled,
                                                                               ns::Integer offset) {
    if (target.isEmpty()) return 0;
    std::vector<ns::Integer> found;
    const std::u16string_view units = line.view();
    for (size_t at = units.find(target.view()); at != std::u16string_view::npos;
         at = units.find(target.view(), at + target.view().size())) {
        found.push_back(static_cast<ns::Integer>(at));
    }
    // From the last to the first, so earlier positions stay valid.
    for (auto at = found.rbegin(); at != found.rend(); ++at) {
        line.replaceCharactersInRange_withString(ns::MakeRange(*at, target.length()), replacement);
        styled.replaceCharactersInRange_withString(ns::MakeRange(offset + *at, target.length()), replacement);
    }
    return static_cast<ns::Integer>(found.size()) * (target.length() - replacement.length());
}

}  // namespace NSString_NYXAdditions
