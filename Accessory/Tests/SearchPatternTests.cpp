// The search row's patterns and replace all's one-pass plan, without a bar.
#include "Accessory/Search/VLNAccessoryReplaceAll.hpp"
#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using VLNAccessorySearchPattern::compile;

std::vector<ns::Range> hitsOf(const ns::String& field, const ns::String& text, VLNAccessorySearchOptions options = {}) {
    auto compiled = compile(field, options);
    EXPECT_NE(compiled.expression, nullptr) << field.UTF8String();
    if (!compiled.expression) return {};
    auto found = VLNAccessorySearchPattern::hits(*compiled.expression, text, options.entireWord);
    EXPECT_EQ(found.failure, VLNAccessorySearchFailure::None);
    return found.ranges;
}

// The replacements one by one, from the last hit to the first, each deletion
// trimmed: what replace all must equal.
std::u16string replacedOneByOne(std::u16string text, const std::vector<ns::Range>& hits, const std::u16string& with) {
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
        const auto p = static_cast<size_t>(hit->location);
        text.replace(p, static_cast<size_t>(hit->length), with);
        if (!with.empty()) continue;
        const size_t start = p > 0 ? p - 1 : 0;
        if (text.size() < start + 2) continue;
        const std::u16string pair = text.substr(start, 2);
        if (pair == u"  ") text.replace(start, 2, u" ");
        else if (pair == u"\n ") text.replace(start, 2, u"\n");
    }
    return text;
}

std::u16string replacedAtOnce(const std::u16string& text, const std::vector<ns::Range>& hits, const std::u16string& with) {
    const ns::String old(text);
    auto plan = VLNAccessoryReplaceAll::plan(old, hits, ns::String(with), nullptr);
    if (plan.range.isNotFound()) return text;
    std::u16string out = text;
    out.replace(static_cast<size_t>(plan.range.location), static_cast<size_t>(plan.range.length),
                VLNAccessoryReplaceAll::buildString(plan, old).utf16());
    return out;
}

}  // namespace

TEST(SearchPattern, GrepPrefixMakesARegularExpression) {
    struct Case {
        const char16_t* field;
        size_t hits;
    };
    const ns::String text(u"grep: abc a.c ABC");
    const Case cases[] = {
        {u"grep:", 1},       // the prefix alone is searched literally
        {u"a.c", 1},         // literal: the dot is a dot
        {u"grep:a.c", 3},    // an expression: any character, any case
        {u"GREP:a.c", 3},    // the prefix in capitals counts too
        {u"Grep:^grep", 1},  // the rest is taken unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.field).UTF8String());
        EXPECT_EQ(hitsOf(c.field, text).size(), c.hits);
    }
}

TEST(SearchPattern, WholeWordsDoNotMatchInsideLongerWords) {
    const ns::String text(u"cat concatenate cats Cat. bobcat cat");
    EXPECT_EQ(hitsOf(u"cat", text, {false, true}),
              (std::vector<ns::Range>{{0, 3}, {21, 3}, {33, 3}}));
    EXPECT_EQ(hitsOf(u"cat", text, {true, true}).size(), 2u);
    EXPECT_EQ(hitsOf(u"cat", text, {false, false}).size(), 6u);
}

// An expression that may match nothing, searched for whole words, moves on
// by whole characters: from inside a surrogate pair the search found the
// same empty hit again and again and never ended.
TEST(SearchPattern, EmptyHitsOfWholeWordSearchesStepOverWholeCharacters) {
    const char16_t* const texts[] = {u"\U0001F600a\n", u"\U0001F600", u"x\U0001F600\U0001F600y z", u"", u"ab \U0001D11E"};
    for (const char16_t* field : {u"grep:[a-z]*", u"grep:x?"}) {
        for (const char16_t* text : texts) {
            SCOPED_TRACE(ns::String(field).UTF8String() + " in " + ns::String(text).UTF8String());
            // Without boundaries in the expression, whole words find what the plain search finds.
            EXPECT_EQ(hitsOf(field, text, {false, true}), hitsOf(field, text, {false, false}));
        }
    }
}

TEST(SearchPattern, BadAndHostilePatternsEndInAFailure) {
    struct Case {
        const char16_t* field;
        const char16_t* text;
        VLNAccessorySearchFailure failure;
        const char* message;
    };
    const std::u16string almost = std::u16string(40, u'a') + u"!";
    const Case cases[] = {
        {u"grep:ab(", u"", VLNAccessorySearchFailure::InvalidPattern, "invalid pattern at offset 8"},
        {u"grep:a)", u"", VLNAccessorySearchFailure::InvalidPattern, "invalid pattern at offset 7"},
        {u"grep:(?<=a+)b", u"", VLNAccessorySearchFailure::InvalidPattern, nullptr},  // look-behind without bound
        {u"grep:(a+)+$", almost.c_str(), VLNAccessorySearchFailure::TooSlow, "pattern too slow"},
        {u"grep:(a|aa)*c", almost.c_str(), VLNAccessorySearchFailure::TooSlow, "pattern too slow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.field).UTF8String());
        auto compiled = compile(c.field, {});
        VLNAccessorySearchFailure failure = compiled.failure;
        ns::Integer offset = compiled.offset;
        if (compiled.expression) failure = VLNAccessorySearchPattern::hits(*compiled.expression, ns::String(c.text), false).failure;
        EXPECT_EQ(failure, c.failure);
        if (c.message) {
            EXPECT_EQ(VLNAccessorySearchPattern::describe(failure, offset).UTF8String(), std::string(c.message));
        }
    }
}

TEST(ReplaceAll, EmptyReplacementTrimsBlanksAsOneByOne) {
    struct Case {
        const char16_t* text;
        const char16_t* field;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"one cat two", u"cat", u"one two"},              // between two blanks, one stays
        {u"x\ncat y", u"cat", u"x\ny"},                     // at a line start the following blank goes
        {u"cat  dog", u"cat", u" dog"},                     // at the text's start, a pair of blanks becomes one
        {u"\ncat  b", u"cat", u"\n b"},
        {u"a cat cat cat b", u"cat", u"a b"},
        {u"cat", u"cat", u""},
        {u"a catcat  b", u"cat", u"a  b"},             // adjacent hits: the first deletion sees "a" and "  b"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.text).UTF8String());
        const auto hits = hitsOf(c.field, ns::String(c.text));
        EXPECT_EQ(replacedOneByOne(c.text, hits, u""), std::u16string(c.expected));
        EXPECT_EQ(replacedAtOnce(c.text, hits, u""), std::u16string(c.expected));
    }
}

TEST(ReplaceAll, OnePassEqualsReplacingOneByOne) {
    // Random texts of blanks, line breaks and letters, with hits anywhere.
    std::mt19937 random(7);
    const std::u16string alphabet = u"  \nab";
    for (int round = 0; round < 400; ++round) {
        std::u16string text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        const std::u16string field = round % 2 ? u"a" : u"ab";
        const auto hits = hitsOf(ns::String(field), ns::String(text));
        for (const std::u16string with : {u"", u"XY"}) {
            SCOPED_TRACE(ns::String(text).UTF8String());
            EXPECT_EQ(replacedAtOnce(text, hits, with), replacedOneByOne(text, hits, with));
        }
    }
}

TEST(ReplaceAll, KeepsTheCaseOfEachHit) {
    const ns::Locale english(u"en_US");
    struct Case {
        const char16_t* word;
        const char16_t* expected;
    };
    const Case cases[] = {{u"cat", u"dog house"}, {u"CAT", u"DOG HOUSE"}, {u"Cat", u"Dog House"}, {u"cAt", u"dog House"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.word).UTF8String());
        EXPECT_EQ(VLNAccessoryReplaceAll::keepingCapitalization(c.word, u"dog House", english), ns::String(c.expected));
    }
    const ns::String text(u"Cat cat CAT");
    auto plan = VLNAccessoryReplaceAll::plan(text, hitsOf(u"cat", text), u"dog", &english);
    EXPECT_EQ(VLNAccessoryReplaceAll::buildString(plan, text), ns::String(u"Dog dog DOG"));
    // The hit's case picks the form, known before any replacement is made; a
    // form may be longer than the replacement (U+0390 upper-cased is three
    // characters), and the forms are what the replacements become.
    using VLNAccessoryReplaceAll::CaseForm;
    const struct {
        const char16_t* word;
        CaseForm form;
    } forms[] = {{u"A", CaseForm::Upper}, {u"a", CaseForm::Lower}, {u"Ab", CaseForm::Capitalized}, {u"aB", CaseForm::AsItIs}};
    for (const auto& f : forms) {
        SCOPED_TRACE(ns::String(f.word).UTF8String());
        EXPECT_EQ(VLNAccessoryReplaceAll::caseFormOfWord(f.word, u"\u0390", english), f.form);
        EXPECT_EQ(VLNAccessoryReplaceAll::replacementInForm(u"\u0390", f.form, english),
                  VLNAccessoryReplaceAll::keepingCapitalization(f.word, u"\u0390", english));
    }
    EXPECT_EQ(VLNAccessoryReplaceAll::replacementInForm(u"\u0390", CaseForm::Upper, english).length(), 3);
}
