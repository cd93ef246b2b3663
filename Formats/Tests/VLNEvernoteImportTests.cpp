// Note markup to styled text: which notes stay editable, how sizes map onto
// headings, colours onto highlights, check boxes and lists onto the editor's
// forms, and what hostile markup does.
#include "ConverterTestSupport.hpp"

#include "Platform/Text/Color.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {


// Gives the font at the first character of the first occurrence of the word. The word has to be in
// the text, because the location found is used as an index without a check.
ui::FontPtr fontAt(const ns::AttributedString& text, const std::string& word) {
    const auto at = text.string().rangeOfString(ns::String(word)).location;
    return NSAttributedString_NYXAdditions::fontAttribute(text.attributesAtIndex_effectiveRange(at, nullptr));
}

// States the body size explicitly, so the spans in a note have a known size to be larger or
// smaller than.
const char* kBody12 = "<en-note style=\"font-size: 12pt;\">";

// One note and the findings expected from its import. Rows without a message expect both flags to
// be false; each row with a message expects exactly one flag to be true.
struct LossCase {
    const char* name;
    std::string body;
    // The opening tag of the root element, which lets a row choose the note's base size.
    std::string root;
    bool styleIsLossy;
    bool contentIsLossy;
    const char* message;  // the one lossy line expected, or nullptr
};

// The sizes show both limits. Two sizes above the 12 point body (14 and 18) still fit, four of
// them (14, 18, 24 and 36) do not, and a single smaller one (10) is already lossy. Alignment is
// reported for an explicit "left" as well, in upper or lower case, and on a span as well as on a
// div.
const LossCase kLossCases[] = {
    {"OneFamilyOneSizeIsEditable", "<div>Hello world</div>", "<en-note>", false, false, nullptr},
    {"ThreeSizesAreEditable",
     "<div>Body</div><div><span style=\"font-size: 18pt;\">Big</span></div><div><span style=\"font-size: 14pt;\">Mid</span></div>",
     kBody12, false, false, nullptr},
    {"SmallerFootnoteIsLossy", "<div>Body</div><div><span style=\"font-size: 10pt;\">Note</span></div>", kBody12, true,
     false, "Styles are lossy: We must equalize smaller fonts to be plain text."},
    {"FiveSizesAreLossy",
     "<div>Body <span style=\"font-size: 14pt;\">a</span> <span style=\"font-size: 18pt;\">b</span> "
     "<span style=\"font-size: 24pt;\">c</span> <span style=\"font-size: 36pt;\">d</span></div>",
     kBody12, true, false, "Styles are lossy: We do not have enough headline styles to map the used sizes."},
    {"LeftAlignmentIsLossy", "<div style=\"text-align:left;\">x</div>", "<en-note>", true, false,
     "Styles are lossy: The document has right or middle alignment."},
    {"AlignmentInAnyOtherFormIsLossy", "<div><span style=\"TEXT-ALIGN: center\">x</span></div>", "<en-note>", true, false,
     "Styles are lossy: The document has right or middle alignment."},
    {"MediaIsLostContent", "<div>Photo:</div><en-media hash=\"00ff\" type=\"image/png\"/>", "<en-note>", false, true,
     "Content is lossy: Found a media tag in the note!"},
    {"ClosedMediaIsLostContent", "<en-media hash=\"00ff\" type=\"image/png\"></en-media>", "<en-note>", false, true,
     "Content is lossy: Found a media tag in the note!"},
    {"TableIsLostContent", "<table><tr><td>a</td><td>b</td></tr></table>", "<en-note>", false, true,
     "Content is lossy: Found a table in the note!"},
    {"SecondFamilyIsLossy", "<div>Plain <span style=\"font-family: Courier;\">code</span></div>", "<en-note>", true,
     false, "Styles are lossy: The document has more than one font faces."},
    {"NumberedListIsLossy", "<ol><li>one</li><li>two</li></ol>", "<en-note>", true, false,
     "Styles are lossy: List entries are no simple bullet points."},
    {"BulletListIsEditable", "<ul><li>one</li><li>two</li></ul>", "<en-note>", false, false, nullptr},
};

class VLNEvernoteImportTest : public ConverterTest {};

TEST_F(VLNEvernoteImportTest, LossyFindingsDecideEditability) {
    for (const LossCase& c : kLossCases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the rows, so lines left from the row before would be counted here.
        log().clear();
        converter = VLNEvernote();  // a repeated message is written once only per converter
        auto text = import(note(c.body, c.root));
        ASSERT_TRUE(text);
        EXPECT_EQ(converter.pStyleIsLossy(), c.styleIsLossy);
        EXPECT_EQ(converter.pContentIsLossy(), c.contentIsLossy);
        int lossyLines = 0;
        for (const auto& line : log().lines())
            if (line.find(" lossy: ") != std::string::npos) {
                // The filter text occurs in both the "Styles are lossy: " and the "Content is
                // lossy: " messages, so a finding of the wrong kind is caught too. In a row
                // without a message the line is just counted, and the count below fails.
                ++lossyLines;
                if (c.message) {
                    EXPECT_EQ(line, c.message);
                }
            }
        // Exactly one line is expected even when a note has several offending places: the numbered
        // list has two entries but gives a single message.
        EXPECT_EQ(lossyLines, c.message ? 1 : 0);
        // The raw note and the intermediate text are working state. The import has to release
        // both, whether or not the note was lossy.
        EXPECT_FALSE(converter.pRaw());
        EXPECT_FALSE(converter.pAttr());
    }
}

TEST_F(VLNEvernoteImportTest, BodyTakesTheSettingsFontAndTheMarkerLetterGoes) {
    auto text = import(note("<div>Hello <b>bold</b> world</div>"));
    ASSERT_TRUE(text);
    // The comparison is exact, so a stray character left at either end by the conversion would
    // show. The closing div gives the line end.
    EXPECT_EQ(text->string(), u"Hello bold world\n");
    auto body = fontAt(*text, "Hello");
    EXPECT_EQ(body->familyName(), settingsFont()->familyName());
    EXPECT_EQ(body->pointSize(), 18);
    EXPECT_TRUE(UIFont_NYXAdditions::isBold(*fontAt(*text, "bold")));
    // The range {0, 6} is "Hello ", the six characters in front of the bold word. This run must
    // count as plain when measured against the settings font, otherwise an unformatted note would
    // seem styled.
    EXPECT_FALSE(NSAttributedString_NYXAdditions::isStyledText(text->attributedSubstringFromRange({0, 6}), *settingsFont()));
}

TEST_F(VLNEvernoteImportTest, LargerSizesBecomeHeadingsFromTheLargestDown) {
    // Headings go by rank and not by proportion. The largest size in the note, 18pt, becomes level
    // 1 and the next, 14pt, level 2, while the 12pt body takes 18 points. The heading sizes are
    // therefore 18 + 6 = 24 and 18 + 4 = 22, whatever the distance between the sizes in the note.
    auto text = import(note("<div>Body</div><div><span style=\"font-size: 18pt;\">Big</span></div>"
                            "<div><span style=\"font-size: 14pt;\">Mid</span></div>",
                            kBody12));
    ASSERT_TRUE(text);
    EXPECT_EQ(fontAt(*text, "Body")->pointSize(), 18);
    // Level 1: bold, 6 points larger; level 2: bold, 4 points larger.
    EXPECT_EQ(fontAt(*text, "Big")->pointSize(), 24);
    EXPECT_TRUE(UIFont_NYXAdditions::isBold(*fontAt(*text, "Big")));
    EXPECT_EQ(fontAt(*text, "Mid")->pointSize(), 22);
    EXPECT_TRUE(UIFont_NYXAdditions::isBold(*fontAt(*text, "Mid")));
    // The sizes are kept in pixels, 4/3 of the points, rounded and in ascending order: 12pt is 16,
    // 14pt is 18.67 and so 19, and 18pt is 24.
    EXPECT_EQ(converter.pFontSizesUsed(), (std::vector<double>{16, 19, 24}));
}

TEST_F(VLNEvernoteImportTest, TextColoursBecomeHighlightsAndAreRemembered) {
    auto text = import(note("<div>plain <span style=\"color: #FF0000;\">red</span> "
                            "<span style=\"color: rgb(19, 239, 19);\">green</span></div>"));
    ASSERT_TRUE(text);
    const auto& table = NYXHighlightColorTable();
    // Looks up the highlight behind the first character of a word. Text without a background
    // colour gives a null pointer, which the check on "plain" relies on.
    auto background = [&](const char* word) {
        const auto at = text->string().rangeOfString(ns::String(word)).location;
        return text->attribute_atIndex_effectiveRange(ns::BackgroundColorAttributeName, at, nullptr).objectAs<ui::Color>();
    };
    ASSERT_TRUE(background("red"));
    EXPECT_TRUE(UIColor_NYXAdditions::isEqualToColor(*background("red"), *table[3]));  // no highlight matches red
    ASSERT_TRUE(background("green"));
    // This green is matched to a highlight of its own, entry 2, in contrast to the red, which ends
    // up at entry 3.
    EXPECT_TRUE(UIColor_NYXAdditions::isEqualToColor(*background("green"), *table[2]));
    EXPECT_FALSE(background("plain"));
    ASSERT_TRUE(converter.pMarkerColors());
    // The remembered value is the index into the highlight table, the same entries 3 and 2 that
    // the backgrounds were compared with above. The key is the note's own colour, which is what an
    // export needs to restore it.
    EXPECT_EQ(converter.pMarkerColors()->at(u"#FF0000").integerValue(), 3);
    // The key is in hex form although the note wrote rgb(19, 239, 19): 19 is 13 and 239 is EF in
    // hex. Both notations thus share one form of key.
    EXPECT_EQ(converter.pMarkerColors()->at(u"#13EF13").integerValue(), 2);
    const auto at = text->string().rangeOfString(u"red").location;
    auto foreground = text->attribute_atIndex_effectiveRange(ns::ForegroundColorAttributeName, at, nullptr).objectAs<ui::Color>();
    ASSERT_TRUE(foreground);
    // The colour moves from the letters to the background. The letters themselves become black, so
    // red text does not stay red on top of its highlight.
    EXPECT_EQ(UIColor_NYXAdditions::hexColor(*foreground), u"#000000");
}

TEST_F(VLNEvernoteImportTest, CheckBoxesBecomeBoxCharacters) {
    auto text = import(note("<div><en-todo checked=\"true\"/>done</div><div><en-todo checked=\"false\"></en-todo>open</div>"
                            "<div><en-todo/>bare</div>"));
    ASSERT_TRUE(text);
    // A box with checked="false" and one without the attribute both read as open, in the
    // self-closed form as well as in the form with an end tag. A blank is added behind each box,
    // since the note has none there.
    EXPECT_EQ(text->string(), u"\u2611\uFE0F done\n\u25FB\uFE0F open\n\u25FB\uFE0F bare\n");
}

TEST_F(VLNEvernoteImportTest, BulletsAndIndentedBlocksBecomeListLines) {
    // The inner list sits inside the first entry, so its line gets one more leading tab than
    // "one". The indented div is no list in the note at all, but its left padding is enough to
    // make it a bullet line.
    auto text = import(note("<ul><li>one<ul><li>inner</li></ul></li></ul><div style=\"padding-left: 40px;\">indented</div>"));
    ASSERT_TRUE(text);
    const ns::String& s = text->string();
    EXPECT_NE(s.rangeOfString(u"\u2022\tone").location, ns::NotFound) << s.UTF8String();
    EXPECT_NE(s.rangeOfString(u"\t\u2022\tinner").location, ns::NotFound) << s.UTF8String();
    EXPECT_NE(s.rangeOfString(u"\u2022\tindented").location, ns::NotFound) << s.UTF8String();
    const auto at = s.rangeOfString(u"one").location;
    // The bullet and tab characters alone are not enough: the paragraph itself must also carry the
    // list style.
    EXPECT_TRUE(NSAttributedString_NYXAdditions::isParagraphListStyle(
        NSAttributedString_NYXAdditions::paragraphStyleAttribute(text->attributesAtIndex_effectiveRange(at, nullptr)).get()));
    EXPECT_FALSE(converter.pStyleIsLossy());
}

TEST_F(VLNEvernoteImportTest, SuccessiveScriptsShrinkDownToTheSmallestSize) {
    // Each script that directly follows another starts from the size already reduced. From the
    // body's 18 points the first goes to 11 and the second to 4, steps of 7. A third step would
    // give -3, so "c" stays at 4.
    auto text = import(note("<div>x<sup>a</sup><sub>b</sub><sup>c</sup></div>"));
    ASSERT_TRUE(text);
    EXPECT_EQ(fontAt(*text, "a")->pointSize(), 11);
    EXPECT_EQ(fontAt(*text, "b")->pointSize(), 4);
    EXPECT_EQ(fontAt(*text, "c")->pointSize(), 4);
}

// Holds the complete input, unlike LossCase, because some rows have to leave out or break the root
// element that note() supplies.
struct HostileCase {
    const char* name;
    ns::String enml;
};

TEST_F(VLNEvernoteImportTest, HostileMarkupReadsWithoutLosingText) {
    std::string boxes, nested;
    // One box takes 25 characters, so this makes a note of 2.5 million. An import that searched
    // again from the start for each box would become very slow here.
    for (int i = 0; i < 100000; ++i) boxes += "<en-todo checked=\"true\"/>";
    // These divs are never closed, so the reader has to cope with 5000 open levels at the end of
    // the note.
    for (int i = 0; i < 5000; ++i) nested += "<div>";
    const HostileCase cases[] = {
        {"NoRootElementKeepsFirstCharacter", u"<div>Keep me</div>"},
        {"RootNeverClosed", u"<en-note"},
        {"SizeWithoutUnit", note("<div><span style=\"font-size: 12\">x</span></div>")},
        {"UnclosedCheckBox", note("<div>before<en-todo checked=\"true\"")},
        {"UnclosedCheckBoxKeepsFollowingText", note("<div><en-todo checked=\"true\">after</div><div><en-todo></en-todo>x</div>")},
        {"HundredThousandCheckBoxes", note("<div>" + boxes + "</div>")},
        {"DeeplyNestedDivs", note(nested + "deep")},
        {"Empty", u""},
    };
    // The converter is not replaced between rows, so each import also has to work after the broken
    // input before it. Rows without a check of their own pass when the import returns, with or
    // without a text.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = import(c.enml);
        // Compared as std::string, because == on two char pointers would compare addresses and not
        // the names.
        if (std::string(c.name) == "NoRootElementKeepsFirstCharacter") {
            ASSERT_TRUE(text);
            EXPECT_EQ(text->string(), u"Keep me\n");
        }
        if (std::string(c.name) == "UnclosedCheckBoxKeepsFollowingText") {
            ASSERT_TRUE(text);
            // The end tag of the box is missing, and the next one belongs to another box further
            // on. The text in between must stay, directly behind its own checked box.
            EXPECT_NE(text->string().rangeOfString(u"\u2611\uFE0F after").location, ns::NotFound);
        }
        if (std::string(c.name) == "HundredThousandCheckBoxes") {
            ASSERT_TRUE(text);
            // Each box is three UTF-16 units: U+2611, U+FE0F and a blank. That makes 300000, plus
            // 1 for the line end and minus 1 for the last blank.
            EXPECT_EQ(text->length(), 100000 * 3);  // the blank before the line end goes
        }
        if (std::string(c.name) == "DeeplyNestedDivs") {
            ASSERT_TRUE(text);
            EXPECT_NE(text->string().rangeOfString(u"deep").location, ns::NotFound);
        }
    }
}

}  // namespace
