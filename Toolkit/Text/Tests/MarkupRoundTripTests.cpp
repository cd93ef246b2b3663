// Writer then reader over generated styled texts gives back the same text and
// the same runs: markup characters and backslashes next to every marker,
// headings, lists, tabs, highlights, sub- and superscript and nested styles,
// over every kind of line end, with styles that run across it.
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

class StyledTextGenerator {
public:
    explicit StyledTextGenerator(unsigned seed, ui::FontPtr base = markup_testing::baseFont())
        : random_(seed), base_(std::move(base)) {}

    struct Sample {
        ns::MutableAttributedString original;
        // What the reader gives back: line ends carry no styles of their own.
        ns::MutableAttributedString expected;
    };

    Sample next() {
        std::u16string text;
        std::vector<NYXStyledRun> runs;
        std::vector<ns::Range> lineEnds;
        const int lines = pick(1, 5);
        for (int line = 0; line < lines; ++line) {
            if (line > 0) {
                // Every terminator the reader splits lines on; a styled one
                // makes a run that spans two lines.
                static const std::u16string terminators[] = {u"\n", u"\r", u"\r\n", u"\u0085", u"\u2028", u"\u2029"};
                const std::u16string& terminator = terminators[pick(0, std::size(terminators) - 1)];
                lineEnds.push_back(ns::MakeRange(static_cast<ns::Integer>(text.size()), static_cast<ns::Integer>(terminator.size())));
                append(text, runs, terminator, chance(2) ? styleValues(0) : NYXStyleValues{});
            }
            const int heading = chance(4) ? pick(1, 3) : 0;
            std::u16string content = lineText();
            const bool list = NSAttributedString_NYXAdditions::listLinePrefixLength(content) >= 0;
            // Split the line into runs of their own styles (never inside a surrogate pair).
            size_t start = 0;
            while (start < content.size()) {
                size_t end = std::min(content.size(), start + static_cast<size_t>(pick(1, 6)));
                if (end < content.size() && (content[end] & 0xFC00) == 0xDC00) ++end;
                NYXStyleValues values = styleValues(heading);
                values.list = list;
                append(text, runs, content.substr(start, end - start), values);
                start = end;
            }
        }
        Sample sample{NYXStyledTextFromRuns(ns::String(text), runs, *base_), {}};
        sample.expected = sample.original;
        for (const ns::Range& end : lineEnds) sample.expected.setAttributes_range({{ns::FontAttributeName, base_}}, end);
        return sample;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    std::u16string lineText() {
        // Markup characters, escapes and blanks are frequent on purpose.
        static const std::u16string alphabet[] = {u"a", u"b", u"Z", u"1", u" ",  u"\t", u"*",  u"**", u"{",  u"}",
                                                  u"\\", u"#", u"_", u"-", u"é", u"ß",  u"\u00A0", u"😀", u"{#", u"#}",
                                                  u"{_", u"_}", u"sub#", u"\\\\"};
        std::u16string line;
        if (chance(3)) line += chance(2) ? u"#" : u"# ";
        if (chance(4)) line += std::u16string(static_cast<size_t>(pick(0, 2)), u'\t') + (chance(2) ? u"• " : u"◦\t");
        const int length = pick(1, 12);
        for (int i = 0; i < length; ++i) line += alphabet[pick(0, std::size(alphabet) - 1)];
        return line;
    }

    NYXStyleValues styleValues(int heading) {
        NYXStyleValues values;
        values.heading = heading;
        if (heading == 0) {
            values.bold = chance(3);
            values.italic = chance(3);
        } else if (heading < 3) {
            // A heading's face is bold; italic there replaces bold.
            values.italic = chance(3);
            values.bold = !values.italic;
        }
        values.underline = chance(5);
        values.strikethrough = chance(6);
        values.highlight = chance(4) ? pick(1, 3) : 0;
        values.script = chance(5) ? (chance(2) ? -1 : 1) : 0;
        return values;
    }

    static void append(std::u16string& text, std::vector<NYXStyledRun>& runs, const std::u16string& part,
                       const NYXStyleValues& values) {
        runs.push_back({ns::MakeRange(static_cast<ns::Integer>(text.size()), static_cast<ns::Integer>(part.size())), values});
        text += part;
    }

    std::mt19937 random_;
    ui::FontPtr base_;
};

// What the writer then the reader make of a styled text over a base font.
ns::MutableAttributedString writtenAndReadBack(const ns::AttributedString& original, const ui::FontPtr& base, std::string* markup) {
    const ns::String written = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(original, *base);
    if (markup) *markup = written.UTF8String();
    return NSString_NYXAdditions::markdownToStyledTextWithAttributes(*NSString_NYXAdditions::removeZVMarkdownTag(written),
                                                                     {{ns::FontAttributeName, base}});
}

// The body sizes from the smallest the editor offers to a large one: headings
// and scripts are judged against the body size at each of them.
constexpr double cBodySizes[] = {6, 9, 12, 24, 48};

TEST(MarkupRoundTrip, WriterThenReaderGivesBackTextAndRuns) {
    StyledTextGenerator generator(20261214);
    for (int i = 0; i < 500; ++i) {
        const auto [original, expected] = generator.next();
        const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(original, *markup_testing::baseFont());
        ASSERT_TRUE(NSString_NYXAdditions::isZVMarkdownByTag(markup));
        const auto read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(
            *NSString_NYXAdditions::removeZVMarkdownTag(markup), markup_testing::baseAttributes());
        ASSERT_EQ(markup_testing::dumpRuns(read), markup_testing::dumpRuns(expected))
            << "case " << i << ", markup:\n" << markup.UTF8String();
        ASSERT_TRUE(read.isEqualToAttributedString(expected)) << "case " << i;
    }
}

TEST(MarkupRoundTrip, GeneratedTextsSurviveAtEveryBodySize) {
    for (double size : cBodySizes) {
        SCOPED_TRACE("body size " + std::to_string(size));
        auto base = ui::Font::fontWithName_size("HelveticaNeue", size);
        StyledTextGenerator generator(20261216 + static_cast<unsigned>(size), base);
        for (int i = 0; i < 200; ++i) {
            const auto [original, expected] = generator.next();
            std::string markup;
            const auto read = writtenAndReadBack(original, base, &markup);
            ASSERT_EQ(markup_testing::dumpRuns(read, *base), markup_testing::dumpRuns(expected, *base))
                << "case " << i << ", markup:\n" << markup;
            ASSERT_TRUE(read.isEqualToAttributedString(expected)) << "case " << i << ", markup:\n" << markup;
        }
    }
}

// Every style once as a whole paragraph and once as a part of one, between
// plain words, at every body size: same text, same runs.
TEST(MarkupRoundTrip, EveryStyleAtEveryBodySize) {
    struct Style {
        const char* name;
        NYXStyleValues values;
    };
    auto with = [](auto set) {
        NYXStyleValues values;
        set(values);
        return values;
    };
    const Style styles[] = {
        {"bold", with([](NYXStyleValues& v) { v.bold = true; })},
        {"italic", with([](NYXStyleValues& v) { v.italic = true; })},
        {"bold italic", with([](NYXStyleValues& v) { v.bold = v.italic = true; })},
        {"underline", with([](NYXStyleValues& v) { v.underline = true; })},
        {"strike", with([](NYXStyleValues& v) { v.strikethrough = true; })},
        {"yellow", with([](NYXStyleValues& v) { v.highlight = 1; })},
        {"green", with([](NYXStyleValues& v) { v.highlight = 2; })},
        {"blue", with([](NYXStyleValues& v) { v.highlight = 3; })},
        {"sub", with([](NYXStyleValues& v) { v.script = -1; })},
        {"sup", with([](NYXStyleValues& v) { v.script = 1; })},
        {"h1", with([](NYXStyleValues& v) { v.heading = 1; })},
        {"h2", with([](NYXStyleValues& v) { v.heading = 2; })},
        {"h3", with([](NYXStyleValues& v) { v.heading = 3; })},
        {"h1 sub", with([](NYXStyleValues& v) { v.heading = 1; v.script = -1; })},
        {"h2 sup", with([](NYXStyleValues& v) { v.heading = 2; v.script = 1; })},
        {"list", with([](NYXStyleValues& v) { v.list = true; })},
    };
    for (double size : cBodySizes) {
        auto base = ui::Font::fontWithName_size("HelveticaNeue", size);
        for (const Style& style : styles) {
            SCOPED_TRACE(std::string(style.name) + " at " + std::to_string(size) + " pt");
            const bool wholeLineOnly = style.values.heading != 0 || style.values.list;
            // The styled line alone, then (for inline styles) inside a line of plain words.
            const std::u16string line = style.values.list ? u"\u2022 item" : u"styled";
            std::vector<std::pair<std::u16string, std::vector<NYXStyledRun>>> cases;
            cases.push_back({u"before\n" + line + u"\nafter", {{ns::MakeRange(7, static_cast<ns::Integer>(line.size())), style.values}}});
            if (!wholeLineOnly) cases.push_back({u"plain styled plain", {{ns::MakeRange(6, 6), style.values}}});
            for (const auto& [text, runs] : cases) {
                const auto original = NYXStyledTextFromRuns(ns::String(text), runs, *base);
                std::string markup;
                const auto read = writtenAndReadBack(original, base, &markup);
                EXPECT_EQ(markup_testing::dumpRuns(read, *base), markup_testing::dumpRuns(original, *base)) << markup;
                EXPECT_TRUE(read.isEqualToAttributedString(original)) << markup;
            }
        }
    }
}

// "H2O" whose 2 is subscript, on a small body: the small script size is no
// heading, and a run inside a line never makes the line one.
TEST(MarkupRoundTrip, ASubscriptOnASmallBodyStaysInItsLine) {
    for (double size : cBodySizes) {
        SCOPED_TRACE(size);
        auto base = ui::Font::fontWithName_size("HelveticaNeue", size);
        NYXStyleValues sub;
        sub.script = -1;
        const auto original = NYXStyledTextFromRuns(ns::String(u"H2O"), {{ns::MakeRange(1, 1), sub}}, *base);
        std::string markup;
        const auto read = writtenAndReadBack(original, base, &markup);
        EXPECT_EQ(markup.substr(0, markup.find('\n')), "H{sub#2#}O");
        EXPECT_EQ(read.string().UTF8String(), "H2O");
        EXPECT_EQ(markup_testing::dumpRuns(read, *base), "\"H\"\n\"2\" sub\n\"O\"\n");
    }
}

}  // namespace
