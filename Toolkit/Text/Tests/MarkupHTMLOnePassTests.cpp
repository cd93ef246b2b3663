// The one-pass HTML body against the replacement rules applied one after the
// other: the same page, character for character, over the example files,
// inputs made to make the rules meet, and many random ones.
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NYXMarkupHTMLBody.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/Tests/MarkupHTMLStepwise.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

std::u16string onePass(std::u16string_view markup, NYXTabBlockStyle tabs, size_t blockLength) {
    std::u16string body;
    if (blockLength == 0) NYXAppendMarkupHTMLBody(markup, tabs, body);
    else NYXAppendMarkupHTMLBodyInBlocks(markup, tabs, blockLength, body);
    return body;
}

// The input with control characters, line ends and non-ASCII as \uXXXX, so a
// failing case can be pasted back.
std::string shownText(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

// `blockLength` 0 walks the text in the writer's own blocks; short blocks
// put block edges inside markers, where each rule must still see what the
// rules before it took.
void expectSameBody(std::u16string_view markup, size_t blockLength = 0) {
    for (bool inlineTabs : {false, true}) {
        const std::u16string expected = markup_testing::stepwiseMarkupHTMLBody(markup, inlineTabs);
        const auto tabs = inlineTabs ? NYXTabBlockStyle::Inline : NYXTabBlockStyle::ByClass;
        ASSERT_EQ(ns::String(onePass(markup, tabs, blockLength)).UTF8String(), ns::String(expected).UTF8String())
            << "markup: " << shownText(markup) << (inlineTabs ? " (inline tabs)" : "") << ", blocks of " << blockLength;
    }
}

TEST(MarkupHTMLOnePass, MatchesTheRulesOnTheExampleFiles) {
    const auto examples = markup_testing::loadExamples(
        {"emphasis.txt", "headings.txt", "highlights.txt", "lists.txt", "escapes.txt", "regressions.txt"});
    ASSERT_FALSE(examples.empty());
    for (const auto& example : examples) {
        SCOPED_TRACE(example.file + ": " + example.name);
        expectSameBody(ns::String(example.markup).utf16());
    }
}

TEST(MarkupHTMLOnePass, MatchesTheRulesWhereMarkersMeet) {
    const char16_t* const cases[] = {
        // escapes: escaped backslashes, escapes next to markers, at the end
        u"\\\\**x**", u"\\**x**", u"*\\**", u"\\\\\\*a*", u"a\\", u"\\", u"\\x \\& \\\u0001", u"{\\#x#}", u"{#x\\#}#}",
        u"\\# a", u"#\\ a", u"{sub\\# x#}",
        // bold, italic and the asterisk that moves in front of a bold closer
        u"***x***", u"**a***", u"**a*****b**", u"**a**** b", u"*a **b", u"**a** *b* **c", u"****", u"**\t**", u"**x***\t",
        u"***", u"*", u"**", u"**a***b*", u"a**b**c**", u"**a\n**b***",
        // unclosed openers of every kind, and closers without openers
        u"{_a", u"{-a", u"{sub#a", u"{sup#a", u"{sup#}", u"{sup#}#}", u"{sub#}", u"{sub#}#}", u"{sup#}x{sup#",
        u"_} -} #} {_{-{sub#{sup#", u"{sup#a{#b", u"{_x_}{_y", u"*a\n*b\n*",
        // openers with a blank, hashes before them, headings inside markers
        u"{# x#} {sub# 2#}", u"{## x\ny", u"{sub## x\n#}", u"{green### a\nb#}", u"{blue# x", u"{{# x", u"{green#}",
        u"{#}", u"{#{#}#}", u"x{sub#{green#}y#}",
        // headings: nested, mid-line, unclosed at the end, several on a line
        u"### a ## b # c", u"### a ## b\nc # d\ne", u"#### x", u"# a\n# b\n", u"x # y # ", u"## \n## ", u"# \n",
        u"### ### x\ny", u"a\n### b\n## c\n# d",
        // lists: items around headings, empty lines, prefixes only, bullets mid-line
        u"\u2022 a\n\u2022 b", u"\u2022 a\n\n\u2022 b\n", u"\u2022", u"\u2022\n", u" \t\u25E6 \tx\n\u2043y", u"a \u2022 b",
        u"\u2022 # x\n\u2022 y", u"# \u2022 a\n\u2022 b", u"\u2022 **a\n\u2022 b**", u"\u2022 a\t\tb\n\u2022\tc",
        u"\u2022 a\n", u"\n\u2022 a", u"\u2022 a\nx\n\u2022 b\n\u2022 c\ny",
        // tabs, line ends other than the line feed, surrogate pairs, entities
        u"a\t\tb\tc", u"\t", u"\t\n\t", u"a\r\nb\rc\u2028d\u2029e", u"\U0001F600**\U0001F600**\U0001F600",
        u"& < > \" \u00A0 \u2011 \u0001\u0002\u0003\u0004\u0005", u"#\u00A0x", u"{sub#\u00A0x#}",
        u"", u"\n", u"\n\n",
    };
    for (const char16_t* markup : cases) {
        for (size_t blockLength : {0, 1, 2, 3, 5, 7}) expectSameBody(markup, blockLength);
    }
}

TEST(MarkupHTMLOnePass, MatchesTheRulesOnRandomInputs) {
    // Pieces of markers and the characters the rules treat apart, so that
    // short random texts make markers meet, nest and stay unclosed.
    const char16_t* const pieces[] = {
        u"*",      u"**",     u"***",    u"{",     u"}",      u"#",       u"# ",     u"## ",      u"### ",
        u"{_",     u"_}",     u"{-",     u"-}",    u"{sub#",  u"{sup#",   u"{green#", u"{blue#",  u"{#",
        u"#}",     u"\\",     u"\n",     u"\r",    u"\r\n",   u"\u2028",  u"\t",     u" ",        u"\u2022",
        u"\u25E6", u"\u2043", u"&",      u"<",     u"\"",     u"\u00A0",  u"\u2011", u"\u0001",   u"\u0005",
        u"a",      u"b",      u"sub",    u"\U0001F600", u"_",  u"-",
    };
    std::mt19937 random(74);
    for (int round = 0; round < 3000; ++round) {
        std::u16string markup;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) markup += pieces[random() % std::size(pieces)];
        expectSameBody(markup, round % 2 ? 0 : 1 + random() % 9);
        if (HasFatalFailure()) return;
    }
}

TEST(MarkupHTMLOnePass, PageBodyIsTheTextWithoutItsMarkerComment) {
    // The page reads its body off the end of the markup instead of copying
    // it: the same body for every ending the marker removal knows, however
    // many blanks follow the comment, and the whole text without one.
    const std::u16string tag = cZVMarkdownTag.utf16();
    const std::u16string blanks(300, u' ');
    const std::u16string texts[] = {
        u"**a**\n\n" + tag,         u"**a**\n" + tag,        u"**a**" + tag,          u"**a**\n\n\n" + tag,
        u"**a**\n\n" + tag + u"\n \t\n", u"**a**\n\n" + tag + blanks, u"x" + blanks + u"\n\n" + tag + blanks,
        u"\n\n" + tag,              u"\n" + tag,             u"a\n" + tag,           tag,
        u"# a\n\n" + tag + u" x",    u"no comment **here**",  u"",                     blanks,
        std::u16string(500, u'*') + u"\n\n" + tag,
    };
    auto base = markup_testing::baseFont();
    const std::u16string empty = NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(tag, "T", *base).utf16();
    const std::u16string tail = u"</body></html>";
    const std::u16string head = empty.substr(0, empty.size() - tail.size());
    for (const auto& text : texts) {
        const ns::String markup(text);
        const ns::String body = NSString_NYXAdditions::removeZVMarkdownTag(markup).value_or(markup);
        EXPECT_EQ(ns::String(NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(markup, "T", *base)).UTF8String(),
                  ns::String(head + markup_testing::stepwiseMarkupHTMLBody(body.view(), false) + tail).UTF8String())
            << shownText(text);
    }
}

}  // namespace
