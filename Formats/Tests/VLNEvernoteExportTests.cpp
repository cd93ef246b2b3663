// Styled text to note markup: the ENML 2 frame, headings as size spans,
// highlights back to the note's colours, check boxes, and the round trip.
#include "ConverterTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

// Builds note text for the tests from a short markup notation: styled() makes the attributed text,
// and the converter inherited from ConverterTest turns it into ENML. A conversion without a result
// comes back as the text "<nil>", so a check for expected markup fails with readable output
// instead of dereferencing null.
class VLNEvernoteExportTest : public ConverterTest {
protected:
    std::string exported(const std::string& markup) {
        auto text = styled(markup);
        auto enml = converter.convertFromAttributed(text);
        return enml ? enml->UTF8String() : std::string("<nil>");
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(VLNEvernoteExportTest, WritesAnENML2Note) {
    const std::string enml = exported("Hello\nworld");
    // rfind with start position 0 can match at the very beginning or not at all, so a result of 0
    // means the note starts with this frame.
    EXPECT_EQ(enml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"" +
                             cVLNENML2SystemIdentifier.UTF8String() + "\"><en-note>",
                         0),
              0u)
        << enml;
    EXPECT_TRUE(contains(enml, "Hello<br clear=\"none\" />world")) << enml;
    // "</en-note>" is 10 characters long, so the comparison covers the exact end: even a trailing
    // line break would fail it.
    EXPECT_EQ(enml.substr(enml.size() - 10), "</en-note>");
    EXPECT_FALSE(contains(enml, "<html")) << enml;
    EXPECT_FALSE(contains(enml, "<style")) << enml;
    EXPECT_FALSE(contains(enml, "class=")) << enml;
    // The written note is itself a note by the format test.
    EXPECT_TRUE(NYXTextConverter::isENML2(ns::String(enml)));
}

struct ExportCase {
    const char* name;
    std::string markup;
    std::string expected;
};

TEST_F(VLNEvernoteExportTest, StylesBecomeNoteElements) {
    // Headings have no element of their own in the output: levels 1, 2 and 3 become spans of 24,
    // 18 and 14 points, and a line break ends the heading line.
    const ExportCase cases[] = {
        {"HeadingIsSizeSpanAndLineBreak", "# Title\nbody", "<span style=\"font-size: 24pt;\">Title</span><br clear=\"none\" />body"},
        {"SecondLevelHeading", "## Sub\nbody", "<span style=\"font-size: 18pt;\">Sub</span><br clear=\"none\" />"},
        {"ThirdLevelHeading", "### Small\nbody", "<span style=\"font-size: 14pt;\">Small</span><br clear=\"none\" />"},
        {"HighlightWithoutNoteColourKeepsItsOwn", "{blue#x#}", "<span style=\"color: #13E8EF;\">x</span>"},
        {"CheckedBox", "\u2611\uFE0F done", "<en-todo checked=\"true\"></en-todo> done"},
        {"OpenBox", "\u25FB\uFE0F open", "<en-todo></en-todo> open"},
        {"Bold", "**b**", "<strong>b</strong>"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string enml = exported(c.markup);
        EXPECT_TRUE(contains(enml, c.expected)) << enml;
        EXPECT_FALSE(contains(enml, "<h1>")) << enml;
    }
}

TEST_F(VLNEvernoteExportTest, NoteColoursRoundTrip) {
    // One converter does both the import and the export, because the colours it remembers while
    // importing are needed to turn the highlight back into #FF0000.
    auto text = import(note("<div>a <span style=\"color: #FF0000;\">red</span> word</div>"
                            "<div><en-todo checked=\"true\"/>done</div>"));
    ASSERT_TRUE(text);
    ASSERT_FALSE(converter.pStyleIsLossy());
    auto enml = converter.convertFromAttributed(text);
    ASSERT_TRUE(enml);
    const std::string out = enml->UTF8String();
    EXPECT_TRUE(contains(out, "<span style=\"color: #FF0000;\">red</span>")) << out;
    // The blank before "done" is not in the source note. The import puts it behind the box
    // character, and the export writes it out as ordinary text.
    EXPECT_TRUE(contains(out, "<en-todo checked=\"true\"></en-todo> done")) << out;

    // And the written note reads back to the same text.
    VLNEvernote again;
    // convertFromENML2 takes no argument and reads the raw note, so it has to be set first. A
    // second converter makes sure that nothing remembered by the first one helps the reading.
    again.setPRaw(ns::MutableString(*enml));
    auto back = again.convertFromENML2();
    ASSERT_TRUE(back);
    // Line ends come back as the line separators the HTML reader makes of line breaks.
    EXPECT_EQ(back->string().stringByReplacingOccurrencesOfString_withString(u"\u2028", u"\n"), text->string());
    EXPECT_FALSE(again.pStyleIsLossy());
    EXPECT_FALSE(again.pContentIsLossy());
}

TEST_F(VLNEvernoteExportTest, ExportLeavesTheTextAsItWas) {
    auto text = styled("# Title\n{#mark#} and \u2611\uFE0F box");
    // A copy by value, taken before the export. A second pointer to the same text would change
    // along with it and hide a modification.
    const ns::AttributedString before(*text);
    ASSERT_TRUE(converter.convertFromAttributed(text));
    EXPECT_TRUE(text->isEqualToAttributedString(before));
    // The exported text is not kept as working state, so the conversion that works without a text
    // argument has nothing to write.
    EXPECT_FALSE(converter.pAttr());
    EXPECT_FALSE(converter.convertFromAttributedWithBaseFont());
}

}  // namespace
