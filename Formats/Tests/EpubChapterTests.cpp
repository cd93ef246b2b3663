// Chapter pages: XHTML made from the styled-text writer's real output,
// heading rules, splitting at headings and the normaliser's size mapping.
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/Printers.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include <expat.h>

#include <set>

namespace {

using namespace formats::testing;

// Whether the page is well-formed XML (expat, no entities loaded).
bool isWellFormed(const std::string& page, std::string* problem) {
    // With no encoding given, expat takes it from the page's own declaration.
    XML_Parser parser = XML_ParserCreate(nullptr);
    // XML_TRUE marks this as the final piece, so an element left open at the end is an error too.
    const bool ok = XML_Parse(parser, page.data(), static_cast<int>(page.size()), XML_TRUE) != XML_STATUS_ERROR;
    // The error code is held by the parser and has to be read before the parser is freed.
    if (!ok) *problem = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return ok;
}

// Fixture with the settings font at 12 points, the base from which the expected heading sizes in
// these tests are counted. A test may change the base before it builds a book.
class EpubChapters : public EpubTest {
protected:
    void SetUp() override {
        EpubTest::SetUp();
        setBaseSize(12);
    }
    void setBaseSize(ns::Integer size) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
        defaults->setInteger_forKey(size, VLN_Settings_FontSize);
    }
    // Picks out the chapters, so other items in the book do not disturb counts and indexes.
    static std::vector<VLNEpubItemPtr> chapters(const VLNEpub& book) { return book.itemWithType(VLNEpubItemTypeChapter); }
    static ui::FontPtr font(double size) { return ui::Font::fontWithName_size(u"HelveticaNeue", size); }
};

TEST_F(EpubChapters, WriterPageBecomesWellFormedXHTML) {
    // The text holds what XHTML must escape or rewrite: an ampersand, a less-than sign, a line
    // separator that has to become a break element, a tab and a double blank.
    ns::MutableAttributedString text(ns::String(u"Tom & Jerry <3\nline\u2028break\n\ttab  two blanks"),
                                     {{ns::FontAttributeName, font(12)}});
    VLNEpub book;
    auto item = book.addChapterWithName_andAttributedString_andCustomMetaString(u"Fish & <Chips>", text, ns::String());
    ASSERT_TRUE(item);
    // Missing content is read as an empty page, so the searches below fail with a message and
    // nothing empty is dereferenced.
    const std::string page = utf8(item->pContent().value_or(u""));
    // With the base at 12, the three heading levels are 18, 16 and 14 points, that is 6, 4 and 2
    // above it. The chapter name must appear escaped in the title element.
    for (const char* expected : {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\"",
                                 "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">",
                                 "<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; charset=utf-8\" />",
                                 "<meta name=\"EPB-UUID\" content=\"\" />", "<title>Fish &amp; &lt;Chips&gt;</title>", "<br/>",
                                 "span.h1 {font-family: 'Helvetica Neue'; font-weight: bold; font-style: normal; font-size: 18.00pt}",
                                 "p.h2 {margin: 0.0px 0.0px 0.0px 0.0px; font: 16.0px 'Helvetica Neue'}",
                                 "span.h3 {font-family: 'Copperplate'; font-weight: normal; font-style: normal; font-size: 14.00pt}"}) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
    // These belong to the HTML writer's own output. An unclosed break would also make the page
    // malformed XML.
    for (const char* gone : {"HTML 4.01", "Cocoa HTML Writer", "Content-Style-Type", "<br>"}) {
        EXPECT_EQ(page.find(gone), std::string::npos) << gone;
    }
    std::string problem;
    EXPECT_TRUE(isWellFormed(page, &problem)) << problem << "\n" << page;
    // The first chapter of a new book gets number 1.
    EXPECT_EQ(item->pID(), ns::String(u"Chapter-1"));
}

TEST_F(EpubChapters, HeadingRulesFollowTheBaseSize) {
    struct Case {
        ns::Integer baseSize;
        const char* rule;
    };
    // A fractional size is written in its shortest form before the unit text.
    const Case cases[] = {{12, "font-size: 18.00pt}"}, {14, "font: 16.0px 'Copperplate'}"}, {10, "font-size: 14.00pt}"}};
    // The levels add 6, 4 and 2 to the base, and each row looks for one of them: 12 + 6 = 18 for
    // the first, 14 + 2 = 16 for the third, 10 + 4 = 14 for the second. None of these sizes occurs
    // at another level of the same base.
    for (const Case& c : cases) {
        setBaseSize(c.baseSize);
        VLNEpub book;
        auto item = book.addChapterWithName_andString_andCustomMetaString(u"", u"x", std::nullopt);
        EXPECT_NE(utf8(item->pContent().value_or(u"")).find(c.rule), std::string::npos) << c.baseSize;
    }
    VLNEpub book;
    // The last argument turns the heading rules off. The books above show that they are present
    // otherwise.
    auto plain = book.addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(u"", u"<p>x</p>", std::nullopt, false);
    EXPECT_EQ(utf8(plain->pContent().value_or(u"")).find("span.h1"), std::string::npos);
}

TEST_F(EpubChapters, SplittingAtHeadings) {
    struct Case {
        const char* body;
        std::vector<ns::String> tags;
        std::vector<std::string> names;
        std::vector<bool> centred;
    };
    const Case cases[] = {
        {"<h1>One</h1>\n<p>a</p>\n<h2>Two <em>words</em></h2>\n<p>b</p>\n", {u"h1", u"h2", u"h3"}, {"One", "Two words"}, {true, true}},
        {"<p>lead</p>\n<h1>One</h1>\n<p>a</p>\n", {u"h1", u"h2", u"h3"}, {"", "One"}, {false, true}},
        {"<h1>\n</h1>\n<p>a</p>\n<h2>\n</h2>\n", {u"h1", u"h2", u"h3"}, {""}, {false}},
        {"<h1>A</h1>\n<p>a</p>\n<h2>B</h2>\n<p>b</p>\n", {u"h1"}, {"A"}, {true}},
        {"<p>no headings</p>\n", {u"h1", u"h2", u"h3"}, {""}, {false}},
        {"<h3>Fish &amp; Chips&nbsp;&lt;3</h3>\n<p>x</p>\n", {u"h3"}, {"Fish & Chips <3"}, {true}},
    };
    // Text before the first heading becomes a chapter with an empty name. A heading that holds
    // only a line break does not split, and neither does a level missing from the tag list, so B
    // stays inside chapter A. Names lose their inner tags and have their entities decoded: "Two
    // <em>words</em>" gives "Two words".
    for (const Case& c : cases) {
        VLNEpub book;
        book.addChaptersWithHTML_andSplitByTags(ns::String(std::string("<html><body>") + c.body + "</body></html>"), c.tags);
        const auto items = chapters(book);
        // Stops on a wrong count, because the loop below uses one index for the chapters and the
        // expected lists.
        ASSERT_EQ(items.size(), c.names.size()) << c.body;
        for (std::size_t at = 0; at < items.size(); ++at) {
            EXPECT_EQ(utf8(items[at]->pName()), c.names[at]) << c.body;
            const std::string page = utf8(items[at]->pContent().value_or(u""));
            // Centring goes with the heading: in these rows exactly the chapters with a name are
            // centred.
            EXPECT_EQ(page.find("text-align:center;") != std::string::npos, c.centred[at]) << c.body << "\n" << page;
            // None of the bodies contains these letters, so finding them would mean that something
            // added during conversion was left in the page.
            EXPECT_EQ(page.find("ZV"), std::string::npos) << page;
            std::string problem;
            EXPECT_TRUE(isWellFormed(page, &problem)) << problem << "\n" << page;
        }
    }
}

TEST_F(EpubChapters, SplitChapterKeepsItsHeadingClassAndText) {
    VLNEpub book;
    book.addChaptersWithHTML_andSplitByTags(u"<html><body><h2>Title</h2>\n<p>Body text.</p>\n</body></html>", {u"h2"});
    const auto items = chapters(book);
    ASSERT_EQ(items.size(), 1u);
    const std::string page = utf8(items[0]->pContent().value_or(u""));
    // The heading keeps its level as a class, next to the class the writer gave the span. The same
    // text has to appear twice, here in the body and below as the page title.
    EXPECT_NE(page.find("<span class=\"h2 s1\">Title</span>"), std::string::npos) << page;
    EXPECT_NE(page.find("Body text."), std::string::npos) << page;
    EXPECT_NE(page.find("<title>Title</title>"), std::string::npos) << page;
}

// A chapter reaches the HTML reader as UTF-8 made a slice at a time, and the
// last one after the rest of the document has gone: a character across a
// slice edge and the text of every chapter come out as they went in.
TEST_F(EpubChapters, LongChaptersKeepCharactersAcrossSliceEdges) {
    // The body's first 65535 units end with the first half of the smiley.
    const std::u16string opening = u"<h1>One</h1>\n<p>";
    // The opening has 16 units, so 65519 letters follow. Counted from 0, the smiley's two halves
    // are units 65535 and 65536 of this string, on either side of the 65536 mark.
    const std::u16string first = opening + std::u16string(65535 - opening.size(), u'a') + u"\U0001F600</p>\n";
    // A different smiley in the last chapter shows that its own text was read and not a remnant of
    // the first.
    const std::u16string last = u"<h1>Two</h1>\n<p>\U0001F601 end</p>\n";
    VLNEpub book;
    book.addChaptersWithHTML_andSplitByTags(ns::String(u"<html><body>" + first + last + u"</body></html>"), {u"h1"});
    const auto items = chapters(book);
    ASSERT_EQ(items.size(), 2u);
    const std::string one = utf8(items[0]->pContent().value_or(u""));
    const std::string two = utf8(items[1]->pContent().value_or(u""));
    // Searching for all the letters together with the smiley's four UTF-8 bytes proves that
    // nothing was lost or inserted where they meet.
    EXPECT_NE(one.find(std::string(65535 - opening.size(), 'a') + "\xF0\x9F\x98\x80"), std::string::npos);
    EXPECT_NE(two.find("\xF0\x9F\x98\x81 end"), std::string::npos) << two;
    for (const std::string& page : {one, two}) {
        // These bytes are U+FFFD, the replacement character that a decoder puts in place of half a
        // character.
        EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos);
        std::string problem;
        EXPECT_TRUE(isWellFormed(page, &problem)) << problem;
    }
}

// A page longer than the pieces it is made UTF-16 in, with characters of
// every UTF-8 length across the piece edges, and as many breaks as it has
// lines, which each grow in place when the page is made XHTML.
TEST_F(EpubChapters, LongPagesKeepEveryCharacterAndBreak) {
    struct Case {
        std::u16string character;
        const char* utf8;
    };
    const Case cases[] = {{u"a", "a"}, {u"\u00E9", "\xC3\xA9"}, {u"\u20AC", "\xE2\x82\xAC"}, {u"\U0001F600", "\xF0\x9F\x98\x80"}};
    constexpr int kLines = 3000;
    constexpr int kPerLine = 50;
    // The characters take 1, 2, 3 and 4 bytes in UTF-8, and the last one takes two UTF-16 units. A
    // page has 3000 * 50 = 150000 of them, which is 600000 bytes for the smiley.
    for (const Case& c : cases) {
        std::u16string line;
        for (int i = 0; i < kPerLine; ++i) line += c.character;
        std::u16string text;
        // U+2028 breaks the line without ending the paragraph, so all 3000 lines stay in one
        // paragraph and each ends in a break element.
        for (int i = 0; i < kLines; ++i) text += line + u"\u2028";
        VLNEpub book;
        auto item = book.addChapterWithName_andAttributedString_andCustomMetaString(
            u"", ns::MutableAttributedString(ns::String(text), {{ns::FontAttributeName, font(12)}}), ns::String());
        ASSERT_TRUE(item);
        const std::string page = utf8(item->pContent().value_or(u""));
        std::string expectedLine;
        for (int i = 0; i < kPerLine; ++i) expectedLine += c.utf8;
        std::size_t lines = 0, breaks = 0;
        // Counts only breaks that directly follow a complete line. The extra one at the end has no
        // text before it and is found by the second loop alone.
        for (std::size_t at = page.find(expectedLine + "<br/>"); at != std::string::npos; at = page.find(expectedLine + "<br/>", at + 1)) ++lines;
        for (std::size_t at = page.find("<br/>"); at != std::string::npos; at = page.find("<br/>", at + 1)) ++breaks;
        EXPECT_EQ(lines, static_cast<std::size_t>(kLines)) << c.utf8;
        // The last break ends the paragraph and is doubled to show.
        EXPECT_EQ(breaks, static_cast<std::size_t>(kLines + 1)) << c.utf8;
        EXPECT_EQ(page.find("<br>"), std::string::npos);
        EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos) << c.utf8;
        std::string problem;
        EXPECT_TRUE(isWellFormed(page, &problem)) << problem;
    }
}

TEST_F(EpubChapters, NormaliserMapsSizesToHeadingLevels) {
    struct Case {
        std::vector<std::pair<double, int>> runs;  // size, characters
        std::vector<double> expected;              // size after, per run
    };
    const Case cases[] = {
        // Body 12, three larger sizes: 18 level 1 (18), 16 level 2 (16), 14 level 3 (14).
        {{{12, 40}, {14, 3}, {16, 3}, {18, 3}}, {12, 14, 16, 18}},
        // 13 is neither the body size nor among the three largest: level 1.
        {{{12, 40}, {13, 2}, {14, 3}, {16, 3}, {18, 3}}, {12, 18, 14, 16, 18}},
        // Smaller than the body: the base font.
        {{{9, 2}, {12, 40}, {14, 1}, {16, 1}, {18, 1}}, {12, 12, 14, 16, 18}},
        // Four sizes above the body: the three largest are the levels, the smallest level 1.
        {{{12, 40}, {20, 3}, {14, 1}, {16, 1}, {18, 1}}, {12, 18, 18, 14, 16}},
    };
    // In the last row 20, 18 and 16 are the three largest sizes and become 18, 16 and 14. The
    // remaining 14 is above the body but not among them, so it is treated as level 1 and grows to
    // 18.
    for (const Case& c : cases) {
        ns::MutableAttributedString text;
        for (const auto& [size, count] : c.runs) {
            text.appendAttributedString(ns::AttributedString(ns::String(std::string(static_cast<std::size_t>(count), 'x')),
                                                             {{ns::FontAttributeName, font(size)}}));
        }
        const ns::MutableAttributedString cleaned = VLNEpub::cleanupAttributedStringForEPUB(text);
        ns::Integer at = 0;
        for (std::size_t run = 0; run < c.runs.size(); ++run) {
            // `at` is the first character of the run. It moves on by the original run length,
            // which works because the normaliser changes attributes here and not the number of
            // characters.
            auto converted = NSAttributedString_NYXAdditions::fontAttribute(cleaned.attributesAtIndex_effectiveRange(at, nullptr));
            ASSERT_TRUE(converted);
            EXPECT_DOUBLE_EQ(converted->pointSize(), c.expected[run]) << "run " << run << " of size " << c.runs[run].first;
            at += c.runs[run].second;
        }
    }
}

TEST_F(EpubChapters, NormaliserKeepsNearHighlightsAndShrinksScripts) {
    // The words start at 0, 5, 9 and 13. The ranges below are pairs of start and length, and each
    // gives one word its own attribute.
    ns::MutableAttributedString text(ns::String(u"near far sup plain"), {{ns::FontAttributeName, font(12)}});
    // The two highlight colours differ only in green, 0.93 against 0.1. The first highlight is
    // kept and the second removed.
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(0.9, 0.93, 0.1, 1), {0, 4});
    text.addAttribute_value_range(ns::BackgroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(0.9, 0.1, 0.1, 1), {5, 3});
    text.addAttribute_value_range(ns::SuperscriptAttributeName, ns::Integer{1}, {9, 3});
    text.addAttribute_value_range(ns::LinkAttributeName, ns::String(u"https://example.org"), {13, 5});
    const ns::MutableAttributedString cleaned = VLNEpub::cleanupAttributedStringForEPUB(text);
    auto at = [&](ns::Integer index) { return cleaned.attributesAtIndex_effectiveRange(index, nullptr); };
    EXPECT_FALSE(at(0).objectForKey(ns::BackgroundColorAttributeName).isNil());
    EXPECT_TRUE(at(5).objectForKey(ns::BackgroundColorAttributeName).isNil());
    EXPECT_EQ(at(9).objectForKey(ns::SuperscriptAttributeName).integerValue(), 1);
    // A superscript run keeps its attribute but drops from 12 points to 5.
    EXPECT_DOUBLE_EQ(NSAttributedString_NYXAdditions::fontAttribute(at(9))->pointSize(), 5);
    // The link attribute is removed, while the word itself stays in the text.
    EXPECT_TRUE(at(13).objectForKey(ns::LinkAttributeName).isNil());
}

// A chapter of many runs in two styles comes out with two dictionaries:
// each run made its own before, with its own paragraph style.
TEST_F(EpubChapters, NormaliserSharesTheAttributesOfRunsInOneStyle) {
    ns::MutableAttributedString text;
    for (int pair = 0; pair < 500; ++pair) {
        // Underlined and plain runs alternate, so no two neighbours are equal and could merge.
        // That gives 500 * 2 = 1000 runs.
        text.appendAttributedString(ns::AttributedString(u"b", {{ns::FontAttributeName, font(12)}, {ns::UnderlineStyleAttributeName, 1}}));
        text.appendAttributedString(ns::AttributedString(u"i", {{ns::FontAttributeName, font(12)}}));
    }
    const ns::MutableAttributedString cleaned = VLNEpub::cleanupAttributedStringForEPUB(text);
    // The set holds addresses, so it counts separate objects: two dictionaries with equal contents
    // would still count as two.
    std::set<const ns::Dictionary*> dictionaries;
    cleaned.runs().forEachRun(ns::MakeRange(0, cleaned.length()), [&](const ns::AttributeRuns::Run& run) {
        dictionaries.insert(run.attributes.get());
        // Returning true continues the walk to the next run.
        return true;
    });
    EXPECT_EQ(cleaned.runs().count(), 1000);
    EXPECT_EQ(dictionaries.size(), 2u);
}

}  // namespace
