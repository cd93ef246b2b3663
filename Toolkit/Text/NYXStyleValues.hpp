// Styled text described by the values its runs stand for (bold, italic,
// underline, strike-through, highlight, sub- or superscript, heading level,
// list item) and built back from them. Reading gives what each run's
// attributes are recognised as against the base font; building sets the
// attributes the system itself sets for those values.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Font.hpp"

#include <vector>

struct NYXStyleValues {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int highlight = 0;  // 0 none, else the highlight table index: 1 yellow, 2 green, 3 blue
    int script = 0;     // -1 subscript, 1 superscript, 0 neither
    int heading = 0;    // 0 none, 1 to 3
    bool list = false;

    friend bool operator==(const NYXStyleValues&, const NYXStyleValues&) = default;
};

struct NYXStyledRun {
    ns::Range range;
    NYXStyleValues values;
};

NYXStyleValues NYXStyleValuesOfAttributes(const ns::Dictionary& attributes, const ui::Font& baseFont);
// The runs of the text by their values; neighbours with equal values are one run.
std::vector<NYXStyledRun> NYXStyledRunsOfText(const ns::AttributedString& text, const ui::Font& baseFont);
// The attributes the system sets for the values, over the base font.
ns::Dictionary NYXAttributesForStyleValues(const NYXStyleValues& values, const ui::Font& baseFont);
// Styled text whose runs carry those attributes; characters outside every run keep the base font.
ns::MutableAttributedString NYXStyledTextFromRuns(const ns::String& text, const std::vector<NYXStyledRun>& runs,
                                                  const ui::Font& baseFont);
