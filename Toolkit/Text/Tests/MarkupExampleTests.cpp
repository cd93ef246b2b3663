/*
 * Runs the example files through the markup reader, comparing its styled runs as text dumps, and
 * runs the marked examples through the writer in the other direction. Both suites take their
 * parameters from the same file list, which is loaded when gtest sets up the parameterised tests,
 * before any of them runs.
 */
#include "Toolkit/Text/Tests/MarkupExamples.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace {

using markup_testing::Example;

class MarkupExampleTest : public testing::TestWithParam<Example> {};

TEST_P(MarkupExampleTest, ReaderGivesTheRuns) {
    const Example& example = GetParam();
    auto styled = NSString_NYXAdditions::markdownToStyledTextWithAttributes(ns::String(example.markup),
                                                                            markup_testing::baseAttributes());
    EXPECT_EQ(markup_testing::dumpRuns(styled), example.runs);
}

class MarkupWriteBackTest : public testing::TestWithParam<Example> {};

TEST_P(MarkupWriteBackTest, WriterGivesTheMarkupBack) {
    const Example& example = GetParam();
    auto styled = markup_testing::styledTextFromDump(example.runs);
    // The writer ends its output with an empty line and the tag, which the example files leave
    // out, so they are added to the expected text.
    EXPECT_EQ(NSAttributedString_NYXAdditions::styledTextToZVMarkdown(styled, *markup_testing::baseFont()).UTF8String(),
              example.markup + "\n\n" + cZVMarkdownTag.UTF8String());
}

// gtest accepts only letters, digits and underscores in these names and needs them unique within a
// suite. "nested item-two" in lists.txt becomes "lists_NestedItemTwo", so two cases in a file that
// differ only in punctuation would clash.
std::string exampleName(const testing::TestParamInfo<Example>& info) {
    std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_";
    bool upper = true;
    for (char c : info.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

std::vector<Example> allExamples() {
    return markup_testing::loadExamples(
        {"emphasis.txt", "headings.txt", "highlights.txt", "lists.txt", "escapes.txt", "regressions.txt"});
}

// The writer is held only to examples flagged for it, since different markup can read as the same
// runs.
std::vector<Example> examplesThatWriteBack() {
    std::vector<Example> examples = allExamples();
    std::erase_if(examples, [](const Example& example) { return !example.writesBack; });
    return examples;
}

INSTANTIATE_TEST_SUITE_P(Markup, MarkupExampleTest, testing::ValuesIn(allExamples()), exampleName);
INSTANTIATE_TEST_SUITE_P(Markup, MarkupWriteBackTest, testing::ValuesIn(examplesThatWriteBack()), exampleName);

}  // namespace
