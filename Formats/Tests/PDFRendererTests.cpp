// PDF pages from styled text, read back with poppler: page counts and
// ranges, footers, margins and the scale of the text, the whole text in
// order, highlights and colours, and text that fits no page.
#include "Formats/Print/NSAttributedString+NYXAdditions_PDF.hpp"

#include "Formats/Print/PDFParameterKeys.hpp"
#include "Formats/Tests/PopplerTools.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Graphics/Testing/TestFonts.hpp"
#include "Platform/Graphics/TextFrame.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"

#include <cmath>

namespace {

namespace PDF = NSAttributedString_NYXAdditions;
using formats_testing::PdfReader;

// US Letter in points. The expected positions and line counts below are worked out from these two
// numbers, so they have to agree with the paper the renderer lays out on.
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;

class PDFRendererTests : public ns::testing::PlatformTest {
protected:
    static ns::Dictionary textAttributes(double size = 12) {
        return {{ns::FontAttributeName, ui::Font::fontWithName_size(u"Helvetica Neue", size)}};
    }
    // Line length from 60 characters, margin 25: the tests' usual page.
    static ns::Dictionary parameters(ns::Dictionary overrides = {}) {
        // The overrides go in after the defaults and replace a value of the same key.
        // AdaptToEditor is off here, so the width comes from the 60 characters and not from an
        // editor.
        ns::Dictionary result = {{cPDFPara_AdaptToEditor, false}, {cPDFPara_PageWidthKey, 60}, {cPDFPara_PageMargin, 25}};
        for (const auto& [key, value] : overrides) result.setObject_forKey(value, key);
        return result;
    }
    // Lines of the text's font that one page holds, measured by the layout itself.
    static int linesPerPage(const ns::Dictionary& parameters) {
        // The text is laid out in its own units and then scaled into the printable width. With
        // margin 25 each side takes 612 / 100 * 25 * 0.5 = 76.5 points, which leaves 612 - 153 =
        // 459, so the factor c / 459 turns points of the page into layout units.
        const double c = PDF::pdfTextWidthForParameters(parameters);
        const double margin = kPageWidth / 100 * static_cast<double>(PDF::pdfMarginForParameters(parameters)) * 0.5;
        const double factor = c / (kPageWidth - 2 * margin);
        // The bottom band keeps at least 15 points for the footer, while the top margin may shrink
        // to 0. With margin 25 the frame is 792 - 76.5 - 76.5 = 639 points high before scaling.
        const double frameHeight = (kPageHeight - std::max(margin, 15.0) - margin) * factor;
        // One laid-out line gives the real ascent and descent of the font. It is measured at the
        // default 12 points, so the result holds only for text that uses textAttributes()
        // unchanged.
        auto line = ui::TextFramesetter::framesetterWithAttributedString(
                        std::make_shared<const ns::AttributedString>(u"x", textAttributes()))
                        ->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, 1000, 1000))
                        ->lines()
                        .at(0);
        // The small addition keeps a quotient such as 39.9999999 from being rounded down to one
        // line too few.
        return static_cast<int>(std::floor(frameHeight / (line.ascent + line.descent) + 1e-6));
    }
    // Short numbered lines filling exactly `pages` pages, the last with one line.
    static ns::AttributedString pagesOfLines(int pages, const ns::Dictionary& parameters) {
        std::string text;
        // One line more than the full pages hold opens the last page. With 40 lines to a page, 5
        // pages need 4 * 40 + 1 = 161 lines. Each line has to stay short enough not to wrap, or
        // the count is off.
        const int lines = (pages - 1) * linesPerPage(parameters) + 1;
        // The last line gets no line break, since a trailing one could count as a further, empty
        // line.
        for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + (i < lines ? "\n" : "");
        return ns::AttributedString(ns::String(text), textAttributes());
    }
    // A null PDF is recorded as a failure, but the caller still gets a reader, on empty data, so
    // it can dereference the result. ASSERT_NE is no option in a function that returns a value.
    std::unique_ptr<PdfReader> read(const std::shared_ptr<ns::Data>& pdf) {
        EXPECT_NE(pdf, nullptr);
        return std::make_unique<PdfReader>(pdf ? *pdf : ns::Data(), sandboxHome());
    }
    static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// Ranges count pages from 1, and a length of 0 means no limit. The count handed back and the
// footer both follow the whole text: page 2 printed alone is page 1 of its PDF, yet shows "- 2 / 5
// -" and still reports 5 pages.
TEST_F(PDFRendererTests, PageRangesCountsAndFooters) {
    const ns::Dictionary five = parameters();
    const ns::AttributedString text = pagesOfLines(5, five);
    struct Case {
        const char* name;
        ns::Range range;
        ns::Dictionary overrides;
        int pages;                       // of the PDF
        int footerPage;                  // a page of the PDF and the footer it shows ("" for none)
        const char* footer;
    };
    const Case cases[] = {
        {"range (0, 0): every page", {0, 0}, {}, 5, 5, "- 5 / 5 -"},
        {"range (1, 0): every page", {1, 0}, {}, 5, 1, "- 1 / 5 -"},
        {"range (2, 1): page 2 alone", {2, 1}, {}, 1, 1, "- 2 / 5 -"},
        {"range (4, 9): to the last page", {4, 9}, {}, 2, 2, "- 5 / 5 -"},
        {"totals off", {0, 0}, {{cPDFPara_ShowTotalNumberOfPagesKey, false}}, 5, 3, "- 3 -"},
        {"numbers off", {0, 0}, {{cPDFPara_ShowPageNumberKey, false}}, 5, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::UInteger count = 0;
        // A fresh copy for each case, so that a footer switched off in one does not carry over to
        // the next.
        ns::Dictionary options = five;
        for (const auto& [key, value] : c.overrides) options.setObject_forKey(value, key);
        auto pdf = PDF::createPDFDataWithPageRange_andParameters_pageCount(text, c.range, options, &count);
        auto reader = read(pdf);
        EXPECT_EQ(count, 5u);
        EXPECT_EQ(reader->pageCount(), c.pages);
        const std::string page = reader->text(c.footerPage);
        // An empty footer asks for absence instead. That case looks at page 1, where a footer with
        // or without the total would begin with "- 1"; the numbered lines of the text hold no such
        // string.
        if (*c.footer) {
            EXPECT_TRUE(contains(page, c.footer)) << page;
        } else {
            EXPECT_FALSE(contains(page, "- 1")) << page;
        }
    }
}

TEST_F(PDFRendererTests, EmptyTextMakesOnePageAndARangePastTheEndMakesNone) {
    ns::UInteger count = 0;
    // With no parameters at all the defaults apply, and the footer expected below shows that they
    // print both the page number and the total.
    auto pdf = PDF::createPDFDataWithPageRange_andParameters_pageCount(ns::AttributedString(), {0, 0}, {}, &count);
    EXPECT_EQ(count, 1u);
    auto reader = read(pdf);
    EXPECT_EQ(reader->pageCount(), 1);
    EXPECT_TRUE(contains(reader->text(), "- 1 / 1 -"));

    // A PDF without pages opens nowhere: nil, but the count still comes back.
    const ns::AttributedString three = pagesOfLines(3, parameters());
    // Cleared so that the 3 expected below must have been written by the second call, even though
    // that call returns nil.
    count = 0;
    EXPECT_EQ(PDF::createPDFDataWithPageRange_andParameters_pageCount(three, {4, 0}, parameters(), &count), nullptr);
    EXPECT_EQ(count, 3u);
}

TEST_F(PDFRendererTests, ParametersAreClampedAndReadThroughNumberConversions) {
    // The overrides land on top of the usual page, so two widths differ only by the keys a check
    // names.
    auto width = [](ns::Dictionary overrides) { return PDF::pdfTextWidthForParameters(parameters(std::move(overrides))); };
    // The line length is held between 10 and 140 characters, and a negative number ends at the
    // lower bound.
    EXPECT_EQ(width({{cPDFPara_PageWidthKey, 5}}), width({{cPDFPara_PageWidthKey, 10}}));
    EXPECT_EQ(width({{cPDFPara_PageWidthKey, 200}}), width({{cPDFPara_PageWidthKey, 140}}));
    EXPECT_EQ(width({{cPDFPara_PageWidthKey, -3}}), width({{cPDFPara_PageWidthKey, 10}}));
    // Strings are read as numbers and booleans: "30" gives 30 and "NO" gives false, so the
    // character count stays in charge.
    EXPECT_EQ(width({{cPDFPara_PageWidthKey, "30"}, {cPDFPara_AdaptToEditor, "NO"}}), width({{cPDFPara_PageWidthKey, 30}}));
    // The width is measured text plus a fixed point, so twice the characters give slightly less
    // than twice the width; hence 1.9 and not 2.
    EXPECT_GT(width({{cPDFPara_PageWidthKey, 120}}), 1.9 * width({{cPDFPara_PageWidthKey, 60}}));
    // The editor's width less 10; without one the 60-character line.
    EXPECT_FLOAT_EQ(width({{cPDFPara_AdaptToEditor, true}, {cPDFPara_TextContentWidth, 330.5}}), 320.5);
    EXPECT_EQ(width({{cPDFPara_AdaptToEditor, true}}), width({}));
    // The empty dictionary has the default margin of 20 where the usual page has 25, so equal
    // widths also show that the margin does not enter the layout width.
    EXPECT_EQ(PDF::pdfTextWidthForParameters({}), width({}));

    EXPECT_EQ(PDF::pdfMarginForParameters({}), 20);
    EXPECT_EQ(PDF::pdfMarginForParameters({{cPDFPara_PageMargin, 80}}), 50);
    // Unlike the line length, a negative margin ends at the upper bound of 50, not at the lowest
    // value.
    EXPECT_EQ(PDF::pdfMarginForParameters({{cPDFPara_PageMargin, -1}}), 50);
    EXPECT_EQ(PDF::pdfMarginForParameters({{cPDFPara_PageMargin, "4"}}), 4);
}

TEST_F(PDFRendererTests, MarginsPlaceTheTextAndTheSampleLineFillsThePrintableWidth) {
    // The sample line itself, in the font it is measured in: it spans the
    // printable width less the one point added to its measure.
    const ns::String sample = u"123456789 123456789 123456789 123456789 123456789 123456789.";
    // The font has to be the system font at 12 points rather than textAttributes(), because the
    // expected right edge rests on the measure of this very line.
    const ns::AttributedString text(sample, {{ns::FontAttributeName, ui::Font::systemFontOfSize(12)}});
    struct Case {
        ns::Integer margin;
        double side;  // side and top margin
    };
    // The side is 612 / 100 * margin * 0.5, or 3.06 points for each unit: 25 gives 76.5 and 4
    // gives 12.24. Margin 80 is first cut to 50 and so gives the same 153 as 50 itself.
    for (const Case& c : {Case{25, 76.5}, Case{4, 12.24}, Case{0, 0}, Case{80, 153}, Case{50, 153}}) {
        SCOPED_TRACE(c.margin);
        auto reader = read(PDF::createPDFDataWithPageRange_andParameters_pageCount(
            text, {0, 0}, parameters({{cPDFPara_PageMargin, c.margin}}), nullptr));
        const auto words = reader->words();
        // The sample is six groups of ten characters, so words[5] is its last group. An ASSERT is
        // needed because the indexing below would read past a shorter list.
        ASSERT_GE(words.size(), 6u);
        const double printable = kPageWidth - 2 * c.side;
        const double c60 = PDF::pdfTextWidthForParameters(parameters());
        EXPECT_NEAR(words.front().xMin, c.side, 0.5);
        // The line is one unit narrower than the layout width c60, so after scaling its right edge
        // falls short of the margin by printable / c60.
        EXPECT_NEAR(words[5].xMax, c.side + printable * (c60 - 1) / c60, 1.0);
        // Vertical positions grow downwards from the top of the page. The first line starts just
        // below the margin, by less than a third of its own height.
        EXPECT_GT(words.front().yMin, c.side);
        EXPECT_LT(words.front().yMin, c.side + 0.3 * (words.front().yMax - words.front().yMin));
        // The footer sits in the bottom band, which is never lower than 15.
        const auto& footer = words.back();
        EXPECT_EQ(footer.text, "-");
        // For margin 4 the side is 12.24 but the band stays at 15, so the footer must lie below
        // 792 - 15 = 777.
        const double bottom = std::max(c.side, 15.0);
        EXPECT_GT(footer.yMin, kPageHeight - bottom);
        EXPECT_LT(footer.yMax, kPageHeight);
    }
}

// A longer line is laid out wider but scaled into the same printable width, so 120 characters
// print at about half the size of 60.
TEST_F(PDFRendererTests, DoublingTheLineLengthHalvesThePrintedFontSize) {
    const ns::AttributedString text(u"Some words to measure", textAttributes());
    auto height = [&](int characters) {
        auto reader = read(PDF::createPDFDataWithPageRange_andParameters_pageCount(
            text, {0, 0}, parameters({{cPDFPara_PageWidthKey, characters}}), nullptr));
        const auto words = reader->words();
        // A height of 0 for a page without words makes the ratio 0, infinite or not a number, and
        // each of these fails the comparison.
        return words.empty() ? 0.0 : words.front().yMax - words.front().yMin;
    };
    EXPECT_NEAR(height(120) / height(60), 0.5, 0.03);
}

TEST_F(PDFRendererTests, TheWholeTextComesBackInOrderAcrossPages) {
    std::string plain;
    // The number in each paragraph makes a lost, repeated or swapped one visible in the
    // comparison.
    for (int i = 0; i < 400; ++i) plain += "Paragraph " + std::to_string(i) + " holds a few words that wrap over the line.\n";
    ns::UInteger count = 0;
    // Footers are switched off because their text would be mixed into the text read back.
    auto reader = read(PDF::createPDFDataWithPageRange_andParameters_pageCount(
        ns::AttributedString(ns::String(plain), textAttributes()), {0, 0},
        parameters({{cPDFPara_ShowPageNumberKey, false}}), &count));
    // Makes sure the text really crosses several page breaks, which is where lines could be lost
    // or doubled.
    EXPECT_GT(count, 3u);
    EXPECT_EQ(reader->pageCount(), static_cast<int>(count));
    // Wrapping and page breaks turn spaces into line ends, so only the words and their order are
    // compared.
    EXPECT_EQ(formats_testing::collapseWhiteSpace(reader->text()), formats_testing::collapseWhiteSpace(plain));
}

TEST_F(PDFRendererTests, HighlightsKeepTheirColourAndTextPrintsBlack) {
    ns::MutableAttributedString text(u"plain marked coloured", textAttributes(12));
    const auto blue = ui::Color::colorWithRed_green_blue_alpha(0.075, 0.91, 0.941, 1);
    // Units 6 to 11 are "marked" and 13 to 20 are "coloured"; the spaces around them stay plain.
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, blue, {6, 6});
    text.addAttribute_value_range(ns::ForegroundColorAttributeName, ui::Color::redColor(), {13, 8});
    auto pdf = PDF::createPDFDataWithPageRange_andParameters_pageCount(text, {0, 0}, parameters(), nullptr);
    auto reader = read(pdf);
    const auto words = reader->words();
    ASSERT_GE(words.size(), 3u);  // three words, then the footer's
    auto image = reader->pageImage(1);
    ASSERT_NE(image, nullptr);

    // Every pixel of the box of a word: how many are the highlight's colour,
    // how many red, how many dark.
    struct Count { int highlight = 0, red = 0, dark = 0, total = 0; };
    auto count = [&](const formats_testing::PdfWord& word) {
        Count n;
        // Word boxes are used directly as pixel positions, one pixel to a point. The outermost
        // pixels are left out, since smoothing mixes them with what lies outside the box.
        for (int y = static_cast<int>(word.yMin) + 1; y < static_cast<int>(word.yMax); ++y) {
            for (int x = static_cast<int>(word.xMin) + 1; x < static_cast<int>(word.xMax); ++x) {
                const ui::Pixel p = image->pixelAt(x, y);
                ++n.total;
                // The highlight in bytes: 0.075 * 255 is about 19, 0.91 * 255 about 232 and 0.941
                // * 255 about 240. The tolerance of 12 allows for rounding in the PDF and in
                // drawing.
                if (std::abs(p.red - 19) < 12 && std::abs(p.green - 232) < 12 && std::abs(p.blue - 240) < 12) ++n.highlight;
                if (p.red > 128 && p.green < 100 && p.blue < 100) ++n.red;
                if (p.red < 64 && p.green < 64 && p.blue < 64) ++n.dark;
            }
        }
        return n;
    };
    const Count plain = count(words[0]), marked = count(words[1]), coloured = count(words[2]);
    EXPECT_EQ(plain.highlight, 0);
    // Glyphs and their smoothed edges cover part of the box, so a third of it in the pure colour
    // is enough.
    EXPECT_GT(marked.highlight, marked.total / 3);
    EXPECT_GT(marked.dark, 0);
    // The red foreground is dropped in print: no red pixel may be left, and dark ones must show
    // that the word was drawn at all.
    EXPECT_EQ(coloured.red, 0);
    EXPECT_GT(coloured.dark, 0);
}

TEST_F(PDFRendererTests, TextThatFitsNoPageStillRendersToTheEnd) {
    struct Case {
        const char* name;
        std::u16string text;
        double fontSize;
    };
    // These texts could keep a page loop from moving forward: a run with nowhere to wrap, a line
    // taller than the page, a line without height, and units that are no drawable character. The
    // surrogate literal is split because a hex escape would take the following b or c as another
    // digit, and its length of 5 is given explicitly.
    const Case cases[] = {
        {"100 000 characters without a break", std::u16string(100000, u'x'), 12},
        {"1638-point font", u"Huge letters here", 1638},
        {"0-point font", u"Tiny letters here", 0},
        {"characters no font has", u"\uE000\U000F0000\u0378 text", 12},
        {"lone surrogates", std::u16string(u"a\xD800" u"b\xDC00" u"c", 5), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::UInteger count = 0;
        auto pdf = PDF::createPDFDataWithPageRange_andParameters_pageCount(
            ns::AttributedString(ns::String(c.text), textAttributes(c.fontSize)), {0, 0}, parameters(), &count);
        auto reader = read(pdf);
        EXPECT_GE(count, 1u);
        // Only the end of the run and the agreement of both counts are checked, not how such pages
        // look.
        EXPECT_EQ(reader->pageCount(), static_cast<int>(count));
    }
}

}  // namespace
