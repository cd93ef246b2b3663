// Recognised values of runs and the attributes set for values.
#include "Toolkit/Text/NYXStyleValues.hpp"

#include "Platform/Text/Color.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

using namespace NSAttributedString_NYXAdditions;

// Translates in both directions between attribute dictionaries and NYXStyleValues. Reading
// classifies the attributes of each run and joins neighbours that come out equal; building makes a
// fresh dictionary per run and lays it over text set in the base font. Details that NYXStyleValues
// has no field for, such as the particular underline style, are lost in reading. Heading levels
// are both judged and rebuilt relative to the base font, so the two directions need the same one.
NYXStyleValues NYXStyleValuesOfAttributes(const ns::Dictionary& attributes, const ui::Font& baseFont) {
    NYXStyleValues values;
    auto runFont = fontAttribute(attributes);
    // A run without a font attribute is judged as the base font itself, so under a bold base font
    // it reads as bold.
    const ui::Font& font = runFont ? *runFont : baseFont;
    values.bold = UIFont_NYXAdditions::isBold(font);
    values.italic = UIFont_NYXAdditions::isItalic(font);
    values.underline = attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0;
    values.strikethrough = attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0;
    ns::Id background = attributes.objectForKey(ns::BackgroundColorAttributeName);
    if (!background.isNil()) {
        auto color = background.objectAs<const ui::Color>();
        // A background object that is not a ui::Color still counts as a highlight and takes index
        // 1.
        values.highlight = color ? NYXHighlightIndexOfColor(*color) : 1;
    }
    const auto script = attributes.objectForKey(ns::SuperscriptAttributeName).integerValue();
    values.script = (script == -1 || script == 1) ? static_cast<int>(script) : 0;
    // Heading detection gets the script value as stored, not the narrowed one: a stored 2 gives
    // script 0 but reaches headingLevelsOfRun as 2.
    values.heading = lowestHeadingLevel(headingLevelsOfRun(font, baseFont, script));
    values.list = isParagraphListStyle(paragraphStyleAttribute(attributes).get());
    return values;
}

std::vector<NYXStyledRun> NYXStyledRunsOfText(const ns::AttributedString& text, const ui::Font& baseFont) {
    std::vector<NYXStyledRun> runs;
    text.runs().forEachRun(ns::MakeRange(0, text.length()), [&](const ns::AttributeRuns::Run& run) {
        NYXStyleValues values = NYXStyleValuesOfAttributes(*run.attributes, baseFont);
        // Compares values, not attributes: neighbours underlined with styles 1 and 2 merge.
        // Growing only the length relies on runs arriving in text order without gaps.
        if (!runs.empty() && runs.back().values == values) {
            runs.back().range.length += run.range.length;
        } else {
            runs.push_back({run.range, values});
        }
        return true;
    });
    return runs;
}

ns::Dictionary NYXAttributesForStyleValues(const NYXStyleValues& values, const ui::Font& baseFont) {
    // A level outside 1 to 3 falls back to the base font at its own size.
    ui::FontPtr font = values.heading >= 1 && values.heading <= 3 ? headingFontForLevel_baseFont(values.heading, baseFont)
                                                                  : baseFont.fontWithSize(baseFont.pointSize());
    // The faces the reader gives: the italic face drops bold, as in an italic heading.
    if (values.bold && values.italic) {
        font = UIFont_NYXAdditions::getBoldItalicsFont(*font);
    } else if (values.italic) {
        font = UIFont_NYXAdditions::getItalicsFont(*font);
    } else if (values.bold && !UIFont_NYXAdditions::isBold(*font)) {
        // Reached only when the font is not bold yet; a heading or base font that already is bold
        // stays as it is.
        font = UIFont_NYXAdditions::getBoldFont(*font);
    }
    ns::Dictionary attributes;
    if (values.script != 0) {
        // Derived from the face chosen above, so this has to follow the bold and italic choice and
        // come before the font is stored.
        font = scriptFontForFont(*font);
        attributes.setObject_forKey(values.script, ns::SuperscriptAttributeName);
    }
    attributes.setObject_forKey(font, ns::FontAttributeName);
    if (values.underline) attributes.setObject_forKey(1, ns::UnderlineStyleAttributeName);
    if (values.strikethrough) attributes.setObject_forKey(1, ns::StrikethroughStyleAttributeName);
    // Keeps the table index within 1 to 3; any other value sets no background.
    if (values.highlight >= 1 && values.highlight <= 3) {
        attributes.setObject_forKey(NYXHighlightColorTable()[static_cast<size_t>(values.highlight)],
                                    ns::BackgroundColorAttributeName);
    }
    if (values.list) {
        // The spacing is changed on a copy, so the style from getParagraphListStyle() keeps its
        // own.
        auto style = paragraphStyleAttribute(getParagraphListStyle())->mutableCopy();
        style->setParagraphSpacing(0);
        attributes.setObject_forKey(style, ns::ParagraphStyleAttributeName);
    }
    return attributes;
}

ns::MutableAttributedString NYXStyledTextFromRuns(const ns::String& text, const std::vector<NYXStyledRun>& runs,
                                                  const ui::Font& baseFont) {
    ns::MutableAttributedString styled(text, {{ns::FontAttributeName, baseFont.fontWithSize(baseFont.pointSize())}});
    // Setting attributes replaces those already in the range, the base font included, which is why
    // every dictionary carries a font. Where ranges overlap, the later run wins.
    for (const auto& run : runs) styled.setAttributes_range(NYXAttributesForStyleValues(run.values, baseFont), run.range);
    return styled;
}
