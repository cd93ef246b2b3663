// The word-processor import's text passes: DOC notes, fields, headers and
// lists; DOCX tables, lists, references and escapes; the one-pass steps
// against their literal rules; and hostile input.
#include "Formats/Converters/WordPostProcessing.hpp"

#include "Formats/Converters/MarkupRewriting.hpp"

#include "Formats/Extraction/TextParser.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

namespace {

using namespace VLNWordPostProcessing;

// The words hold none of the control codes that the passes act on, so a marker comes out as it was
// put in. The random DOC test changes some of them to get the opposite.
VLNWordMarkers testMarkers() {
    VLNWordMarkers m;
    m.pageFeed = u"Page break";
    m.image = u"Picture";
    m.header = u"Header";
    m.footer = u"Footer";
    m.textbox = u"Text box";
    m.table = u"Table";
    m.begin = u"Begin";
    m.end = u"End";
    return m;
}

// The cases and the regular expressions work on UTF-8, the passes on UTF-16. The patterns name
// only ASCII characters, so they can run over UTF-8 bytes without splitting a longer character.
std::string utf8OfUnits(const std::u16string& text) { return ns::String(text).UTF8String(); }
std::u16string utf16(const std::string& text) { return ns::String(text).utf16(); }

std::string doc(const std::string& text) {
    std::atomic<bool> cancel{false};
    auto out = processDOC(utf16(text), testMarkers(), cancel);
    EXPECT_TRUE(out);
    return out ? utf8OfUnits(*out) : "";
}

std::string docx(const std::string& text) {
    std::atomic<bool> cancel{false};
    auto out = processDOCX(utf16(text), testMarkers(), cancel);
    EXPECT_TRUE(out);
    return out ? utf8OfUnits(*out) : "";
}

std::string repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

struct PostProcessingCase {
    const char* name;
    std::string input;
    std::string expected;
};

// In "comment" two blanks follow the label, because the label brings one and the text keeps its
// own. In "pictureAndCells" the doubled \x07 gives one line feed, and \x08 takes the line feed
// after it along, which joins "y" and "z".
TEST(WordDocPostProcessing, NumbersNotesCommentsAndMarksBlocks) {
    // Some literals are split after a hex escape, since an escape takes all hex digits that
    // follow: "\x14" "7" is the code 0x14 and then a 7.
    const PostProcessingCase cases[] = {
        // Two footnotes and an endnote, then their marks in the notes area.
        {"notes", "A\x06 B\x06 C\x02.\rN\x02 one\x02 two\x02 three", "A(↦1) B(↦2) C(↠1).\n\nN(↦1) one(↦2) two(↠1) three"},
        {"comment", "Said\x05 so.\r\x05 Why?", "Said(✎1)  so.\n\n(✎1)  Why?"},
        {"emptyHeader", "Body\x0c\x1c \r \x1c", "Body\n\n<<<Page break>>>\n\n"},
        {"header", "Body\x1cRunning head\x1c", "Body\n<<<Header/Footer Begin>>>\nRunning head\n<<<Header/Footer End>>>\n"},
        {"fieldResult", "See page \x13 PAGEREF _Ref1 \\h \x14" "7\x15 here", "See page 7 here"},
        {"fieldWithoutResult", "A\x13 TOC \\o \x15" "B", "AB"},
        {"listBullets", "Intro\x1bOne\x1bTwo.", "Intro\n• One\n• Two."},
        {"pictureAndCells", "\x01\x07x\x07\x07y\x08\nz", "<<<Picture>>>\nx\ny" "z"},
        {"ellipsisAndHyphen", "Wait\u0085 co\x1eop", "Wait… coop"},
        {"blankLines", "a\r\r\r\r \t\rb", "a\n\n\nb"},
    };
    for (const PostProcessingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc(c.input), c.expected);
    }
}

// The width follows the number of notes, not the number being written. Ten references and ten note
// marks are twenty marks, hence ten notes, and the first is already "01". The "." parts the main
// text from the notes, and rfind at position 0 tests how the text starts.
TEST(WordDocPostProcessing, NoteNumbersTakeTwoDigitsFromTenNotesAndThreeFromOneHundred) {
    const std::string ten = doc(repeat("w\x06", 10) + "." + repeat("\x02n", 10));
    EXPECT_EQ(ten.rfind("w(↦01)w(↦02)", 0), 0u) << ten;
    EXPECT_NE(ten.find(".(↦01)n(↦02)n"), std::string::npos) << ten;
    const std::string hundred = doc(repeat("w\x06", 100) + "." + repeat("\x02n", 100));
    EXPECT_EQ(hundred.rfind("w(↦001)", 0), 0u);
    EXPECT_NE(hundred.find("w(↦100)."), std::string::npos);
    EXPECT_NE(hundred.find(".(↦001)n"), std::string::npos);
}

// The field rule as written: replace the field by its result, then search
// again from the same place.
std::u16string literalFields(std::u16string t) {
    // Removed before any field is looked for, so these characters count neither in instructions
    // nor in results.
    std::erase(t, u'\x1e');
    std::size_t from = 0;
    for (;;) {
        const std::size_t start = t.find(u'\x13', from);
        if (start == std::u16string::npos) break;
        const std::size_t end = t.find(u'\x15', start + 1);
        // A start without an end closes the search: no later start can have one either.
        if (end == std::u16string::npos) break;
        // The search is not bounded by the field's end. A separator found beyond it belongs to
        // other text, and the field then vanishes without a result.
        const std::size_t separator = t.find(u'\x14', start);
        std::u16string result;
        // The count includes both marks, so 3 means one character of result: a separator at 5 and
        // an end at 7 keep the character at 6.
        if (separator != std::u16string::npos && separator < end && end - separator + 1 >= 3)
            result = t.substr(separator + 1, end - separator - 1);
        t.replace(start, end - start + 1, result);
        // The result may bring a start mark of its own, so the search does not skip it. In "\x13"
        // "a\x14\x13" "b\x15" the first end closes the outer start and leaves "\x13" "b", whose
        // start then has no end and stays. Every replacement removes at least the two outer marks,
        // so the loop ends.
        from = start;
    }
    return t;
}

// Blank lines and line-feed runs as the patterns, applied until they no longer match.
std::string literalBlankLines(std::string t) {
    const std::regex blank("\n[\t ]+\n");
    // One match at a time, because neighbouring matches share a line feed: "\n \n \n" becomes
    // "\n\n \n" and only the next round gives "\n\n\n". A single global replacement would use up
    // the middle line feed and miss the second blank line.
    for (std::string next; (next = std::regex_replace(t, blank, "\n\n", std::regex_constants::format_first_only)) != t;) t = next;
    return t;
}

// Very small alphabets and lengths of 0 to 13 make nested, unclosed and adjoining cases frequent.
// The fixed seed gives the same inputs on each run, so a failure can be repeated.
TEST(WordPostProcessingOnePass, MatchesTheLiteralRulesOnSmallInputs) {
    std::mt19937 random(7);
    const char16_t fieldAlphabet[] = {u'a', u'\x13', u'\x14', u'\x15', u'\x1e'};
    const char lineAlphabet[] = {'a', '\n', ' ', '\t'};
    for (int round = 0; round < 4000; ++round) {
        std::u16string fields;
        std::string lines;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) {
            fields.push_back(fieldAlphabet[random() % 5]);
            lines.push_back(lineAlphabet[random() % 4]);
        }
        ASSERT_EQ(cleanUpWordPLCFLDStructures(fields), literalFields(fields)) << utf8OfUnits(fields);
        ASSERT_EQ(utf8OfUnits(emptyBlankLines(utf16(lines))), literalBlankLines(lines)) << lines;
        std::string runs = std::regex_replace(lines, std::regex("\n\n\n\n+"), "\n\n\n");
        ASSERT_EQ(utf8OfUnits(shortenLineFeedRuns(utf16(lines), 3)), runs) << lines;
    }
}

// The DOC steps one after another, each over the whole text as the rule
// states it, for comparison with the passes that do them in one buffer.
std::u16string replaced(std::u16string t, std::u16string_view target, std::u16string_view replacement) {
    // The search goes on behind the replacement, so a replacement that contains the target is not
    // replaced again, and matches do not overlap: three \x07 under the pair rule give "\n" and one
    // \x07 left over.
    for (std::size_t at = t.find(target); at != std::u16string::npos; at = t.find(target, at + replacement.size()))
        t.replace(at, target.size(), replacement);
    return t;
}

// Pads with zeros to the width of the total: number 7 is "7" of 9 notes, "07" of 10 and "007" of
// 100.
std::u16string noteLabel(const char16_t* symbol, int number, int total, const char16_t* suffix) {
    std::string digits = std::to_string(number);
    const std::size_t width = total >= 100 ? 3 : total >= 10 ? 2 : 1;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return u"(" + std::u16string(symbol) + utf16(digits) + u")" + suffix;
}

// The order of the steps is part of the rule, as each one also sees what earlier ones inserted.
// Moving a step changes the result for markers that hold control codes, and for codes that stand
// inside fields.
std::u16string stepByStepDOC(std::u16string t, const VLNWordMarkers& m) {
    std::erase(t, u'\x04');
    std::replace(t.begin(), t.end(), u'\x85', u'\u2026');
    // A list mark gets a bullet only before this index; one in the last two places is dropped.
    // Five units give 3, so marks at 0 to 2 count. With one or two units only index 0 does.
    const std::size_t limit = t.size() > 2 ? t.size() - 2 : (t.empty() ? 0 : 1);
    std::u16string listed;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != u'\x1b') listed.push_back(t[i]);
        else if (i < limit) listed += u"\n\u2022 ";
    }
    t = replaced(listed, u"\r", u"\n\n");
    t = replaced(t, u"\x0c", u"\n\n<<<" + m.pageFeed + u">>>\n\n");
    t = literalFields(t);
    // Comes after the fields, so a picture code among a field's instructions disappears with them,
    // while one in a field's result still gets its marker.
    t = replaced(t, u"\x01", u"<<<" + m.image + u">>>");
    // The pair has to go before the single codes. In the other order the line feed after a \x08
    // would stay behind.
    t = replaced(t, u"\x08\n", u"");
    std::erase(t, u'\x08');
    // Pairs first, so that two cell marks in a row make one line feed; three make two.
    t = replaced(t, u"\x07\x07", u"\n");
    t = replaced(t, u"\x07", u"\n");
    int count = 0;
    for (char16_t c : t) count += c == u'\x02' || c == u'\x05' || c == u'\x06';
    // Each note counts twice, once where it is referred to and once in the notes area. With an odd
    // count such as 5, two notes are numbered and the mark left over stays in the text.
    const int total = count / 2;
    std::size_t notesStart = 0;
    int footnotes = 0;
    if (total > 0) {
        int numbered = 0, endnotes = 0, comments = 0;
        std::size_t i = 0;
        for (; i < t.size() && numbered < total; ++i) {
            std::u16string label;
            if (t[i] == u'\x06') label = noteLabel(u"\u21A6", ++footnotes, total, u"");
            else if (t[i] == u'\x02') label = noteLabel(u"\u21A0", ++endnotes, total, u"");
            else if (t[i] == u'\x05') label = noteLabel(u"\u270E", ++comments, total, u" ");
            else continue;
            t.replace(i, 1, label);
            // Together with the loop's own step this lands just behind the label: "(↦1)" has four
            // units, so i moves on by 3 and then 1.
            i += label.size() - 1;
            ++numbered;
        }
        // The position behind the last reference label, where the notes area is taken to begin.
        // Without notes it stays 0, and the header search and the line feed shortening below cover
        // the whole text.
        notesStart = i < t.size() ? i : 0;
        int marks = 0, notes = 0, notesComments = 0;
        for (std::size_t at = notesStart; at < t.size() && marks < total; ++at) {
            std::u16string label;
            // In the notes area footnotes and endnotes share the mark \x02, so only their order
            // tells them apart. After two footnote references, the first two marks become (↦1) and
            // (↦2) and the third (↠1), as 3 - 2 = 1.
            if (t[at] == u'\x02') {
                ++notes;
                label = notes <= footnotes ? noteLabel(u"\u21A6", notes, total, u"") : noteLabel(u"\u21A0", notes - footnotes, total, u"");
            } else if (t[at] == u'\x05') {
                label = noteLabel(u"\u270E", ++notesComments, total, u" ");
            } else {
                continue;
            }
            t.replace(at, 1, label);
            at += label.size() - 1;
            ++marks;
        }
    }
    const std::u16string head = u"\n<<<" + m.header + u"/" + m.footer + u" ";
    const std::size_t first = t.find(u'\x1c', notesStart);
    if (first != std::u16string::npos) {
        const std::u16string begin = head + m.begin + u">>>\n", end = head + m.end + u">>>\n";
        t.replace(first, 1, begin);
        // Starts again from the notes and not behind the inserted marker, so a header word that
        // itself holds \x1c is found here, inside the begin marker.
        const std::size_t second = t.find(u'\x1c', notesStart);
        if (second != std::u16string::npos) {
            t.replace(second, 1, end);
            const std::size_t inner = first + begin.size();
            // The first test matters when the second mark lay inside the begin marker: second -
            // inner would wrap around. If only blanks stand between the marks, both markers are
            // erased with the line feeds they brought.
            if (second >= inner && t.substr(inner, second - inner).find_first_not_of(u" \t\n\r\f\v") == std::u16string::npos)
                t.erase(first, second + end.size() - first);
        }
    }
    // Runs shrink to two line feeds here, before blank lines are emptied, and to three at the end.
    // "a\r\r\r\r \t\rb" has eight line feeds, the blanks, then two; the eight become two, emptying
    // the blank line joins all into four, and the last step leaves three.
    std::string tail = std::regex_replace(utf8OfUnits(t.substr(notesStart)), std::regex("\n\n\n+"), "\n\n");
    std::string all = literalBlankLines(utf8OfUnits(t.substr(0, notesStart)) + tail);
    return utf16(std::regex_replace(all, std::regex("\n\n\n\n+"), "\n\n\n"));
}

TEST(WordDocPostProcessing, OneBufferPassesMatchTheStepsOneAfterAnother) {
    std::mt19937 random(11);
    const char16_t alphabet[] = {u'a', u' ', u'\t', u'\n', u'\r', u'\x01', u'\x02', u'\x04', u'\x05', u'\x06', u'\x07',
                                 u'\x08', u'\x0c', u'\x13', u'\x14', u'\x15', u'\x1b', u'\x1c', u'\x1e', u'\x85'};
    // Markers that hold codes the steps act on take the slower way through the steps.
    VLNWordMarkers odd = testMarkers();
    // The image word goes in before the cell steps, so its \x07 must become a line feed and its
    // \x08 vanish. The page word loses its \x1e in the field step, and its \x02 counts as a note
    // mark. The header word puts a header mark into its own marker.
    odd.image = u"P\x07\x08";
    odd.pageFeed = u"F\x1e\x02";
    odd.header = u"\x1c";
    std::atomic<bool> cancel{false};
    for (int round = 0; round < 3000; ++round) {
        std::u16string input;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) input.push_back(alphabet[random() % std::size(alphabet)]);
        for (const VLNWordMarkers& markers : {testMarkers(), odd}) {
            auto out = processDOC(input, markers, cancel);
            ASSERT_TRUE(out);
            // Compared as UTF-8 so that a failure prints readable text next to the input that
            // caused it.
            ASSERT_EQ(utf8OfUnits(*out), utf8OfUnits(stepByStepDOC(input, markers))) << utf8OfUnits(input);
        }
    }
}

std::string paragraph(const std::string& text) { return "<w:p w:rsidR=\"1\"><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// The property tags begin with the same letters as the tags around them, "<w:tcPr" like "<w:tc"
// and "<w:trPr" like "<w:tr". The expected row and column numbers hold only if they are not
// counted as cells or rows.
std::string cell(const std::string& content) { return "<w:tc><w:tcPr/>" + content + "</w:tc>"; }
std::string row(const std::string& cells) { return "<w:tr w:rsidR=\"2\"><w:trPr><w:jc/></w:trPr>" + cells + "</w:tr>"; }
std::string table(const std::string& rows) { return "<w:tbl><w:tblPr/>" + rows + "</w:tbl>"; }
// Levels count from 0, and each one indents the item by a tab in the expected texts. Here list 1
// comes out with bullets and list 2 with numbers.
std::string listItem(int level, int list, const std::string& text) {
    return "<w:p w:rsidR=\"3\"><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
           std::to_string(list) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A cell label gives table, row and column: (#1|2|1) is the first cell of the second row. The
// nested table takes the next table number and starts its rows and columns at 1. Note labels do
// not show the w:id: footnote 2 and comment 0 both read as 1.
TEST(WordDocxPostProcessing, MarksTablesListsNotesAndBlocks) {
    const PostProcessingCase cases[] = {
        {"table", table(row(cell(paragraph("a")) + cell(paragraph("b"))) + row(cell(paragraph("c")) + cell(paragraph("d")))) +
                      paragraph("after"),
         "<<<Table #1 Begin>>>\n(#1|1|1): a\n(#1|1|2): b\n(#1|2|1): c\n(#1|2|2): d\n<<<Table #1 End>>>\nafter\n\n"},
        // Word ends a cell holding a table with an empty paragraph.
        {"nestedTable", table(row(cell(paragraph("out") + table(row(cell(paragraph("in")))) + "<w:p w:rsidR=\"5\"/>"))),
         "<<<Table #1 Begin>>>\n(#1|1|1): out\n\n<<<Table #2 Begin>>>\n(#2|1|1): in\n<<<Table #2 End>>>\n<<<Table #1 End>>>\n"},
        {"bullets", listItem(0, 1, "one") + listItem(0, 1, "two") + paragraph("end"), "• one\n• two\n\nend\n\n"},
        {"numbered", listItem(0, 2, "one") + listItem(1, 2, "sub") + listItem(1, 2, "sub2") + listItem(0, 2, "two"),
         "1. one\n\t1. sub\n\t2. sub2\n2. two\n\n"},
        {"comment", "<w:p><w:r><w:t>Said</w:t></w:r><w:commentReference w:id=\"0\"/></w:p>"
                    "<w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:t>Why?</w:t></w:r></w:p></w:comment>",
         "Said(✎1) \n\n(✎1) Why?\n\n"},
        {"footnote", paragraph("Text") + "<w:footnoteReference w:id=\"2\"/><w:footnote w:id=\"2\"><w:p><w:r><w:t>Note</w:t></w:r></w:p></w:footnote>",
         "Text\n\n(↦1)(↦1)Note\n\n"},
        {"header", "<w:hdr xmlns:w=\"x\"><w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>" + paragraph("Body"),
         "<<<Header Begin>>>\nHead\n<<<Header End>>>\nBody\n\n"},
        {"breaksAndPictures", "<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r><w:r><w:drawing>x</w:drawing></w:r>"
                              "<w:r><w:br w:type=\"page\"/></w:r></w:p>",
         "a\nb\tc<<<Picture>>>x\n\n<<<Page break>>>\n\n\n"},
        {"escapes", paragraph("\x02tag\x03 &quot;q&quot; &apos;s&apos; caf&#233; &#x1F600; &amp;"), "<tag> \"q\" 's' café 😀 &amp;\n\n"},
        {"fieldInstructions", "<w:p><w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:t>3</w:t></w:r></w:p>", "3\n\n"},
    };
    for (const PostProcessingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docx(c.input), c.expected);
    }
}

// XML lets an empty element close with blanks before "/>" (and any tag before
// ">"), as some writers put every one: the lists, notes, breaks and tabs read
// as they do closed tightly, and no note reference takes text with it.
TEST(WordDocxPostProcessing, TagsClosedAfterABlankReadAsClosedTightly) {
    auto blankClosed = [](std::string xml) {
        for (std::size_t at = 0; (at = xml.find("/>", at)) != std::string::npos; at += 4) xml.replace(at, 2, " />");
        return xml;
    };
    const std::string inputs[] = {
        listItem(0, 2, "one") + listItem(1, 2, "sub") + listItem(0, 2, "two") + listItem(0, 1, "dot") + paragraph("end"),
        paragraph("Text") + "<w:p><w:r><w:t>See</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r><w:r><w:t>here.</w:t></w:r>"
                            "<w:r><w:endnoteReference w:id=\"3\"/></w:r><w:commentReference w:id=\"0\"/></w:p>"
                            "<w:footnote w:id=\"2\"><w:p><w:r><w:t>Note</w:t></w:r></w:p></w:footnote>",
        "<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t><w:br w:type=\"page\"/></w:r></w:p>",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const std::string tight = docx(input);
        EXPECT_EQ(docx(blankClosed(input)), tight);
        // The added paragraph has a blank before the ">" of its opening tag and a tab before that
        // of its end tag; both must read like "<w:p></w:p>".
        EXPECT_EQ(docx(blankClosed(input + "<w:p >") + "</w:p\t>"), docx(input + "<w:p></w:p>"));
    }
    // Fixed texts, because the comparisons above would also hold if both spellings were read
    // wrongly in the same way. The outer list goes on with 2 after its sub-item.
    EXPECT_EQ(docx(blankClosed(inputs[0])), "1. one\n\t1. sub\n2. two\n\t• dot\n\nend\n\n");
    EXPECT_EQ(docx(blankClosed(inputs[1])), "Text\n\nSee(↦1)here.(↠1)(✎1) \n\n(↦1)Note\n\n");
    // A ">" of the text is left as it is.
    EXPECT_EQ(docx("<w:p><w:r><w:t>a > b</w:t></w:r></w:p>"), "a > b\n\n");
}

// The DOCX steps one after another, each a rewrite of the whole text into a
// new one as the rule states it, for comparison with the pass that fuses
// steps and rewrites in one buffer.
std::string stepByStepDOCX(const std::u16string& input, const VLNWordMarkers& m) {
    using MarkupRewriting::replaceAll;
    // \x02 and \x03 stand for "<" and ">" until the tags are gone. A marker written with real
    // brackets would be taken out together with them.
    auto marker = [](const std::u16string& words) { return u"\x02\x02\x02" + words + u"\x03\x03\x03"; };
    auto replaceFirst = [](std::u16string t, std::u16string_view target, const std::u16string& replacement) {
        if (const std::size_t at = t.find(target); at != std::u16string::npos) t.replace(at, target.size(), replacement);
        return t;
    };
    // Does nothing without an end tag. Only the start of the opening tag is replaced, and the
    // added "<" turns its remaining attributes into a tag again, which the general tag removal
    // then takes away.
    auto markFirst = [&](std::u16string t, std::u16string_view tag, std::u16string_view endTag, std::u16string_view paragraphEnd,
                         const std::u16string& word) {
        if (t.find(endTag) == std::u16string::npos) return t;
        t = replaceFirst(t, tag, marker(word + u" " + m.begin) + u"\n<");
        // The end marker also swallows the last paragraph end, which would otherwise put an empty
        // line between the header text and its end marker.
        if (t.find(paragraphEnd) != std::u16string::npos) return replaceFirst(t, paragraphEnd, u"\n" + marker(word + u" " + m.end) + u"\n");
        return replaceFirst(t, endTag, marker(word + u" " + m.end) + u"\n");
    };
    auto drop = [](std::u16string_view, std::u16string&) {};
    std::u16string t = input;
    std::erase_if(t, [](char16_t c) { return c == u'\n' || c == u'\r'; });
    // Turns "<w:br />" into "<w:br/>". It has to run before the steps below, which look for the
    // tightly closed spelling letter by letter.
    t = utf16(std::regex_replace(utf8OfUnits(t), std::regex("<([^>]*?[^>])[ \t]+(/?)>"), "<$1$2>"));
    // Gives back a missing "<". Without it the tag would not be recognised as one, and its name
    // would stay in the text.
    t = replaceAll(t, u">w:proofErr w:type=\"gramEnd\"/>", u"><w:proofErr w:type=\"gramEnd\"/>");
    // Choice and Fallback are alternatives for the same content; dropping one of them keeps that
    // content from being imported twice.
    t = MarkupRewriting::rewriteElements(t, u"<mc:Choice", u"</mc:Choice>", drop);
    t = markFirst(t, u"<w:hdr", u"</w:hdr>", u"</w:p></w:hdr>", m.header);
    t = markFirst(t, u"<w:ftr", u"</w:ftr>", u"</w:p></w:ftr>", m.footer);
    // Takes out the first paragraph end of each text box; 6 is the length of "</w:p>". It must
    // come before the box tags are turned into markers, as it finds the box by them.
    t = MarkupRewriting::rewriteElements(t, u"<w:txbxContent", u"</w:txbxContent>", [](std::u16string_view element, std::u16string& into) {
        const std::size_t at = element.find(u"</w:p>");
        into.append(element.substr(0, at));
        if (at != std::u16string_view::npos) into.append(element.substr(at + 6));
    });
    t = replaceAll(t, u"<w:txbxContent>", u"\n" + marker(m.textbox + u" " + m.begin) + u"\n");
    t = replaceAll(t, u"</w:txbxContent>", u"\n" + marker(m.textbox + u" " + m.end) + u"\n\n");
    std::atomic<bool> cancel{false};
    // Tables and lists go through the same functions that the import offers, so this comparison
    // checks the steps around them and their order. Their own results are checked by the cases
    // with fixed texts.
    t = replaceListsIn(*replaceTablesIn(t, m, cancel));
    // An empty paragraph with attributes counts as a paragraph end, in either letter case. This
    // comes before the general tag removal, which would leave nothing in its place.
    std::string bytes = std::regex_replace(utf8OfUnits(t), std::regex("(<w:p )([^>]+)(/>)", std::regex::icase), "\n\n");
    t = utf16(bytes);
    t = replaceAll(t, u"</w:p>", u"\n\n");
    t = replaceAll(t, u"<w:br/>", u"\n");
    t = replaceAll(t, u"<w:br w:type=\"page\"/>", u"\n\n" + marker(m.pageFeed) + u"\n\n");
    t = replaceAll(t, u"<w:tab/>", u"\t");
    // Removed with their content, otherwise instructions such as " PAGE " would remain as text
    // beside the field's result.
    t = MarkupRewriting::rewriteElements(t, u"<w:instrText", u"</w:instrText>", drop);
    t = replaceAll(t, u"<w:drawing>", marker(m.image));
    t = replaceAll(t, u"<w:pict>", marker(m.image));
    // Each row holds the element name, what closes its id, the symbol and what follows the label.
    // A comment has more attributes after its id, so the match ends at the quote and the "<" in
    // the last column makes the rest a tag that is removed later.
    const char16_t* references[][4] = {
        {u"commentReference", u"\"/>", u"\u270E", u" "}, {u"comment", u"\"", u"\u270E", u" <"},
        {u"footnoteReference", u"\"/>", u"\u21A6", u""}, {u"footnote", u"\">", u"\u21A6", u""},
        {u"endnoteReference", u"\"/>", u"\u21A0", u""},  {u"endnote", u"\">", u"\u21A0", u""},
    };
    for (const auto& r : references) t = replaceReferences(t, r[0], r[1], r[2], r[3]);
    t = replaceAll(t, u"><", u"");
    // Character references are decoded only after the tags are gone, so a "<" written as "&#60;"
    // cannot start a tag and take text with it.
    t = decodeCharacterReferences(utf16(std::regex_replace(utf8OfUnits(t), std::regex("<[^>]+>"), "")));
    // Runs last, when no step looks for tags any more. The same codes in the input turn into
    // brackets as well, which the "escapes" case expects.
    std::replace(t.begin(), t.end(), u'\x02', u'<');
    std::replace(t.begin(), t.end(), u'\x03', u'>');
    // Blank lines are emptied first because that can lengthen a run: "\n\n \n\n" has no four line
    // feeds in a row until its blank is gone.
    return std::regex_replace(literalBlankLines(utf8OfUnits(t)), std::regex("\n\n\n\n+"), "\n\n\n");
}

// Most of these inputs are not valid XML. The pass and the steps must still agree on them, so a
// shortcut may not assume balanced tags.
TEST(WordDocxPostProcessing, OneBufferPassesMatchTheStepsOneAfterAnother) {
    std::mt19937 random(13);
    // Pieces of tags and text whose combinations overlap, nest, split and
    // join the tags the steps look for.
    const char* const pieces[] = {
        "<w:p ", "<W:P ", "x", "/>", ">", "<", "</w:p>", "<w:br/>", "<w:br w:type=\"page\"/>", "<w:tab/>", "<w:instrText>",
        "</w:instrText>", "<w:drawing>", "<w:pict>", "<w:tbl>", "</w:tbl>", "<w:tr>", "</w:tr>", "<w:tc>", "</w:tc>", "<w:pPr>",
        "<w:ilvl w:val=\"1\"/>", "<w:numId w:val=\"2\"/>", "<w:commentReference w:id=\"", "\"/>", "<w:comment w:id=\"", "\"",
        "<w:footnote w:id=\"", "\">", "><", "&quot;", "&#65;", "&#x1F600;", "&", ";", "\x02", "\x03", "\n", " ", "\t",
        "<mc:Choice>", "</mc:Choice>", "<w:hdr>", "</w:hdr>", "<w:txbxContent>", "</w:txbxContent>",
        ">w:proofErr w:type=\"gramEnd\"/>", "<w:t>", "<w:r>", "w:p", "<w:"};
    std::atomic<bool> cancel{false};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) input += pieces[random() % std::size(pieces)];
        auto out = processDOCX(utf16(input), testMarkers(), cancel);
        ASSERT_TRUE(out);
        ASSERT_EQ(utf8OfUnits(*out), stepByStepDOCX(utf16(input), testMarkers())) << input;
    }
}

TEST(WordDocxPostProcessing, HostileStructuresStayBounded) {
    std::atomic<bool> cancel{false};
    // 10 000 nested tables: the deep ones stay unmarked, their text kept.
    std::string nested = repeat("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p>", 10000) +
                         repeat("</w:tc></w:tr></w:tbl>", 10000);
    auto out = processDOCX(utf16(nested), testMarkers(), cancel);
    ASSERT_TRUE(out);
    EXPECT_NE(utf8OfUnits(*out).find("<<<Table #1 Begin>>>"), std::string::npos);
    // None of the table marker's words contains an "x", so the count is that of the cell texts,
    // and none may be lost.
    EXPECT_EQ(std::count(out->begin(), out->end(), u'x'), 10000);
    // Unbalanced tables and rows, fields without end, huge list levels.
    for (const std::string& input : {std::string("<w:tbl><w:tbl></w:tbl><w:tr><w:tc>"), std::string("</w:tbl></w:tr><w:tbl>"),
                                     listItem(2000000000, 3, "deep"), std::string("<w:ilvl w:val=\"9\"/><w:pPr>")}) {
        SCOPED_TRACE(input);
        // Only an answer is asked for, not a certain text. A level of 2000000000 written out as
        // one tab each would alone need that many characters.
        EXPECT_TRUE(processDOCX(utf16(input), testMarkers(), cancel));
    }
    // Each of the three ends closes the first start and takes one start and separator away, which
    // leaves 4997 starts without an end.
    EXPECT_TRUE(processDOC(utf16(repeat("\x13\x14", 5000) + repeat("\x15", 3)), testMarkers(), cancel));
}

// The flag is set before the call, so even a short text that needs no rewriting must give no
// result rather than a partial or unchanged one.
TEST(WordPostProcessing, CancelledPassesAnswerNothing) {
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(processDOC(u"text", testMarkers(), cancel));
    EXPECT_FALSE(processDOCX(utf16(paragraph("text")), testMarkers(), cancel));
}

// Files written by LibreOffice keep their structure through extraction and post-processing.
TEST(WordPostProcessing, LibreOfficeFilesImportWithTheirMarkers) {
    formats::TextParser parser;
    std::atomic<bool> cancel{false};
    const std::string data = std::string(TEST_DATA_DIR) + "/extraction/";
    auto docText = processDOC(parser.getPlainTextOfDOCFile(ns::String(data + "typical.doc")).utf16(), testMarkers(), cancel);
    ASSERT_TRUE(docText);
    auto docxText = processDOCX(parser.getPlainTextOfDOCXFile(ns::String(data + "typical.docx")).utf16(), testMarkers(), cancel);
    ASSERT_TRUE(docxText);
    for (const std::string& text : {utf8OfUnits(*docText), utf8OfUnits(*docxText)}) {
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("Plain first paragraph."), std::string::npos);
        EXPECT_NE(text.find("<<<"), std::string::npos);
        // No end tag may survive the passes; the DOC text, which never had any, meets this too.
        EXPECT_EQ(text.find("</w:"), std::string::npos);
    }
    // Asked of the DOCX text only: the DOC pass turns cell marks into line feeds and writes no
    // numbered table marker.
    EXPECT_NE(utf8OfUnits(*docxText).find("<<<Table #1 Begin>>>"), std::string::npos);
}

}  // namespace
