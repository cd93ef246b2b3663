// What part of a document's text the widget shows: every extraction method
// over texts with emoji, combining marks, CRLF, line and paragraph
// separators, blank-line runs, hyphenated compounds and ranges that do not
// fit; compact shaping and the character cut; the word searches themselves.
#include "Extensions/Widget/Tests/WidgetTestSupport.hpp"
#include "Extensions/Widget/VLNWidgetStrings.hpp"
#include "Extensions/Widget/VLNWidgetTextSearch.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"

namespace {

// Feeds stored texts, selections and methods to the provider and compares the shown text, then
// tests the word searches beneath it directly. Most extraction rules sit in tables whose rows
// store a document, build an intent and take a snapshot, so no row moves a rotation. Further tests
// cover missing or malformed data, the length limit, what may reach the log, and the language of
// the fixed texts. Positions and ranges count UTF-16 code units, while the length limit counts
// whole characters, so an emoji is two of the former and one of the latter.
std::string repeated(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += unit;
    return out;
}

// One row of the extraction table. The selection is the string form "{location, length}" as it
// lies in the document list, so a row can also hold an unreadable one.
struct ExtractionCase {
    const char* name;
    std::string text;
    const char16_t* selection;
    ns::Integer method;
    bool compact;
    std::string expected;
};

class WidgetExtractionTest : public WidgetSuiteTest {};

TEST_F(WidgetExtractionTest, EachMethodShowsItsPartOfTheText) {
    // "Before" ends at 6; the saved location 116 lies in the gap, more than
    // the look-behind past it; line feeds weigh three characters.
    const std::string spacesThenLineFeeds = "Before" + repeated(" ", 120) + repeated("\n", 40) + "After";
    // In this text "After" starts at 126. From 116 the way back crosses 110 line feeds, weighing
    // 330, and the way forward 10, weighing 30, so "After" wins. In the text above, the way back
    // is 110 spaces, but the way forward is 10 spaces and 40 line feeds, 10 + 120 = 130, so
    // "Before" wins although it is further away in code units.
    const std::string lineFeedRun = "Before" + repeated("\n", 120) + "After";
    // Carriage returns weigh one: the gap's middle (106) is a tie, which goes forward.
    const std::string tie = "Before\r" + repeated(" ", 199) + "After";
    // The look-behind comes before any weighing. In the "Early" row the cursor at 64 is 59 units
    // past "Early" and only 3 before "Late", yet the earlier word is taken. The rows with the
    // cursor at 106 and 116 lie 100 or more units past "Before", and there the weighed distance
    // decides. If the look-behind were lengthened to reach that far, those rows would no longer
    // test the weighing.
    const std::vector<ExtractionCase> cases = {
        {"unset method: whole trimmed text", "  Hello world \n", u"{0, 0}", 0, false, "Hello world"},
        {"whole text", "\n\nHello\nworld\n\n", u"{0, 0}", 1, false, "Hello\nworld"},
        {"method out of range: whole", "Hello world", u"{0, 5}", 8, false, "Hello world"},
        {"negative method: whole", "Hello world", u"{0, 5}", -1, false, "Hello world"},
        {"selection", "Alpha beta gamma", u"{6, 4}", 3, false, "beta"},
        {"selection kept untrimmed", "Alpha  beta  gamma", u"{5, 7}", 3, false, "  beta "},
        {"empty selection: whole", "Alpha beta gamma", u"{6, 0}", 3, false, "Alpha beta gamma"},
        {"selection past the text: whole", "Alpha beta", u"{6, 100}", 3, false, "Alpha beta"},
        {"selection inside a surrogate pair: whole", "a😀b", u"{2, 1}", 3, false, "a😀b"},
        {"selection of an emoji", "a😀b", u"{1, 2}", 3, false, "😀"},
        {"selection cutting a combining mark: whole", "Cafe\u0301 noir", u"{0, 4}", 3, false, "Cafe\u0301 noir"},
        {"selection on the stored text before trimming", "\n\nFirst line\nSecond", u"{2, 5}", 3, false, "First"},
        {"unreadable selection: whole", "Alpha beta", u"garbage", 3, false, "Alpha beta"},
        {"paragraph at the cursor", "One two.\nThree four.\nFive six.", u"{12, 0}", 2, false, "Three four."},
        {"paragraph with no saved selection", "***\nAlpha beta\nGamma", u"{0, 0}", 2, false, "Alpha beta"},
        {"paragraph of a text starting with blank lines", "\n\n\nFirst words\nMore", u"{5, 0}", 2, false, "First words"},
        {"paragraph between CRLF", "One two\r\nThree four\r\nFive", u"{11, 2}", 2, false, "Three four"},
        {"paragraph at a line separator", "Alpha beta\u2028Gamma delta\u2029Epsilon", u"{13, 0}", 2, false, "Gamma delta"},
        {"paragraphs of a selection across them", "First para here.\nSecond para.\n\nThird.", u"{6, 13}", 2, false,
         "First para here.\nSecond para."},
        {"paragraph of a hyphenated compound", "Intro.\nA well-known fact.\nEnd.", u"{13, 0}", 2, false, "A well-known fact."},
        {"paragraph past the text: whole", "Alpha.\nBeta.", u"{500, 3}", 2, false, "Alpha.\nBeta."},
        {"negative location: whole", "Alpha.\nBeta.", u"{-4, 2}", 2, false, "Alpha.\nBeta."},
        {"unreadable range reads as the start", "***\nAlpha.\nBeta.", u"{x, y}", 2, false, "Alpha."},
        {"earlier word within the look-behind wins over a nearer later one", "Early\r" + repeated(" ", 60) + "\rLate", u"{64, 0}", 2,
         false, "Early"},
        {"nearer word by characters, line feeds weighing three", spacesThenLineFeeds, u"{116, 0}", 2, false, "Before"},
        {"nearer word after a run of line feeds", lineFeedRun, u"{116, 0}", 2, false, "After"},
        {"equal distance goes forward", tie, u"{106, 0}", 2, false, "After"},
        {"first paragraph after symbols", "*** !!!\nFirst words here.\nLast.", u"{0, 0}", 4, false, "First words here."},
        {"first paragraph of a text without words: whole", "*** !!! ???", u"{0, 0}", 4, false, "*** !!! ???"},
        {"last paragraph before emoji", "Alpha.\nOmega end.\n😀😀 !!!", u"{0, 0}", 5, false, "Omega end."},
        {"last paragraph before punctuation", "Alpha.\nOmega.\n\n...", u"{0, 0}", 5, false, "Omega."},
        {"one line rotates as the whole text", "Just one line", u"{0, 0}", 6, false, "Just one line"},
        {"compact lines", "Line one\n\n  Line   two |x\r\n", u"{0, 0}", 1, true, "Line one | Line two | x"},
        {"compact keeps a carriage return", "a\r\nb", u"{0, 0}", 1, true, "a\r | b"},
        {"compact selection", "Alpha\n beta  gamma", u"{0, 12}", 3, true, "Alpha | beta"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The selection refers to the text as stored, before trimming: {2, 5} skips two line feeds
        // and yields "First". In "a😀b" the emoji takes units 1 and 2, so {1, 2} selects it and {2,
        // 1} would start in its middle. A range that cuts a character, has no length or leaves the
        // text gives the whole text instead.
        storeDocument(ns::String(test.text), test.selection);
        VLNZeredezWidgetProvider provider(suite, false);
        // Paragraph rows widen the range to whole paragraphs: {6, 13} ends at 19, two units into
        // "Second", and both paragraphs are shown. Compact rows turn line breaks, blank lines
        // included, into one " | " and runs of spaces into one space.
        EXPECT_EQ(snapshotText(intentFor(test.method, test.compact), provider), test.expected);
    }
}

TEST_F(WidgetExtractionTest, MissingDataGivesTheRuleTexts) {
    VLNZeredezWidgetProvider provider(suite, false);
    // Calls the provider directly so that a test can pass a null suite, and with Leave so that no
    // position moves.
    auto textOf = [&](const VLNZeredezIntent& intent, const ns::UserDefaultsPtr& from) {
        return provider.getTextForConfiguration(intent, nullptr, VLNRotation::Leave, from).UTF8String();
    };
    const std::string noData = VLNWidgetLocalizedString(u"VLNW_TextNoData").UTF8String();
    const std::string unknown = VLNWidgetLocalizedString(u"VLNW_TextUnknown").UTF8String();

    // No document is stored at this point, and a preview still gets its sample text rather than
    // the no-data text.
    EXPECT_EQ(snapshotText(intentFor(1), provider, true), VLNWidgetLocalizedString(u"VLNW_TextPreview").UTF8String());
    EXPECT_EQ(textOf(VLNZeredezIntent(), suite), VLNWidgetLocalizedString(u"VLNW_TextNoDoc").UTF8String());
    VLNZeredezIntent withoutIdentifier;
    // The name alone does not make a chosen document; without an identifier there is nothing to
    // look the text up by.
    withoutIdentifier.setChosenDocument(VLNOpenDocuments(std::nullopt, u"Notes.txt"));
    EXPECT_EQ(textOf(withoutIdentifier, suite), VLNWidgetLocalizedString(u"VLNW_TextNoDoc").UTF8String());

    EXPECT_EQ(textOf(intentFor(1), nullptr), noData);
    EXPECT_EQ(textOf(intentFor(1), suite), noData);  // nothing stored yet
    // From here the stored value exists but has the wrong shape, first a list instead of a
    // dictionary, then a number as the document's text. Both read like a value that was never
    // stored.
    suite->setObject_forKey(ns::Id(ns::Array{ns::Id(u"text")}), VLNWidgetTextListKey);
    EXPECT_EQ(textOf(intentFor(1), suite), noData);
    suite->setObject_forKey(ns::Id(ns::Dictionary{{cDocument, ns::Id(42)}}), VLNWidgetTextListKey);
    EXPECT_EQ(textOf(intentFor(1), suite), noData);

    // A well-formed dictionary that lacks this document is a different case with its own text,
    // even when it is empty.
    suite->setObject_forKey(ns::Id(ns::Dictionary{}), VLNWidgetTextListKey);
    EXPECT_EQ(textOf(intentFor(1), suite), unknown);
    suite->setObject_forKey(ns::Id(ns::Dictionary{{u"Auto-Backups/other.txt", ns::Id(u"text")}}), VLNWidgetTextListKey);
    EXPECT_EQ(textOf(intentFor(1), suite), unknown);

    // Everything in this text is white space, including the line separator U+2028 and the wide
    // space U+3000. Trimming leaves nothing, and the fixed text for an empty document takes its
    // place, unshaped although the intent is compact.
    storeDocument(u" \t\n\u2028\u3000\r\n ");
    EXPECT_EQ(textOf(intentFor(1, true), suite), VLNWidgetLocalizedString(u"VLNW_TextEmpty").UTF8String());
    // Rule texts are neither shaped nor logged.
    for (const auto& line : printed) EXPECT_EQ(line.find("getTextForConfiguration"), std::string::npos) << line;
}

TEST_F(WidgetExtractionTest, ADocListOfAnotherShapeReadsAsNoSavedSelection) {
    storeDocument(u"***\nAlpha beta\nGamma");
    // A well-formed entry for the document after one that is no list: the
    // whole list counts as missing, so the search starts at location 0.
    suite->setObject_forKey(ns::Id(ns::Array{ns::Id(u"junk"), ns::Id(ns::Array{ns::Id(cDocument), ns::Id(u"N"), ns::Id(u"{16, 0}")})}),
                            VLNWidgetDocListKey);
    VLNZeredezWidgetProvider provider(suite, false);
    // Had the saved location 16 been used, "Gamma" would show, since it starts at 15.
    EXPECT_EQ(snapshotText(intentFor(2), provider), "Alpha beta");
    // Entries with fewer than three elements are passed over.
    suite->setObject_forKey(ns::Id(ns::Array{ns::Id(ns::Array{ns::Id(cDocument)}),
                                             ns::Id(ns::Array{ns::Id(cDocument), ns::Id(u"N"), ns::Id(u"{16, 0}")})}),
                            VLNWidgetDocListKey);
    // The short entry names the same document, but it does not end the search; the complete entry
    // after it supplies location 16.
    EXPECT_EQ(snapshotText(intentFor(2), provider), "Gamma");
}

TEST_F(WidgetExtractionTest, LongTextsAreCutToFiveThousandCharactersAfterShaping) {
    VLNZeredezWidgetProvider provider(suite, false);
    storeDocument(ns::String(repeated("ab  ", 1500)));  // 6000 units, 4499 after compact shaping
    // The order of the two steps shows in the number: cutting to 5000 first would leave 1250
    // groups and only 3749 characters after shaping.
    EXPECT_EQ(ns::String(snapshotText(intentFor(1, true), provider)).length(), 4499);
    storeDocument(ns::String(repeated("ab\t", 2000)));
    // Without compact shaping the tabs stay, so about 6000 characters remain after trimming and
    // the cut applies.
    EXPECT_EQ(ns::String(snapshotText(intentFor(1), provider)).length(), 5000);
    // Characters, not code units: 6000 emoji keep 5000 whole emoji.
    storeDocument(ns::String(repeated("😀", 6000)));
    const ns::String emoji(snapshotText(intentFor(1), provider));
    // Each emoji is a surrogate pair, so 5000 of them have a length of 10000.
    EXPECT_EQ(emoji.length(), 10000);
    EXPECT_EQ(emoji, ns::String(repeated("😀", 5000)));
    // Combining sequences stay whole at the cut.
    storeDocument(ns::String(repeated("e\u0301", 5001)));
    // Each e with its accent is one character of two units. One of the 5001 is dropped, leaving
    // 5000 * 2 = 10000 units; a cut by code points would leave 5000.
    EXPECT_EQ(ns::String(snapshotText(intentFor(1), provider)).length(), 10000);
}

TEST_F(WidgetExtractionTest, ThePassageReachesTheLogOnlyWithTheDebugSwitch) {
    storeDocument(u"Secret diary entry that nobody else should read.");
    VLNZeredezWidgetProvider quiet(suite, false);
    snapshotText(intentFor(1), quiet);
    // back() on an empty vector is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), "VLNW.Provider.getTextForConfiguration: Text with 48 chars is provided. (…)");
    // The search for the dump further down must see only what the second provider prints.
    printed.clear();
    VLNZeredezWidgetProvider debugging(suite, true);
    snapshotText(intentFor(1), debugging);
    // The count covers the whole text, while the excerpt holds its first 30 characters, here up to
    // the end of "nobody".
    EXPECT_EQ(printed.back(), "VLNW.Provider.getTextForConfiguration: Text with 48 chars is provided. (Secret diary entry that nobody…)");
    bool dumped = false;
    // The configuration dump comes somewhere before the final line, so all lines are searched for
    // the document's name.
    for (const auto& line : printed) dumped = dumped || line == "  config.chosenDoc.name = Notes.txt";
    EXPECT_TRUE(dumped);
}

// One row of the word search table. The position is an offset in UTF-16 units, and an expected
// value of nullopt means that no word may be found.
struct WordCase {
    const char* name;
    const char16_t* text;
    ns::Integer position;
    std::optional<ns::Range> expected;
};

TEST(WidgetWordSearch, WordRangesFollowTheWordSegmentation) {
    // The search takes the word that contains the position or, failing that, one shortly before
    // it; it never looks ahead, so position 1 in "  alpha" finds nothing. Position 10 in the gap
    // row lies among the exclamation marks, 5 units past "alpha", and still gives {0, 5}.
    const std::vector<WordCase> cases = {
        {"inside a word", u"alpha beta", 7, ns::Range{6, 4}},
        {"just after a word", u"alpha beta", 5, ns::Range{0, 5}},
        {"before the first word", u"  alpha", 1, std::nullopt},
        {"hyphenated compound is one word", u"a well-known fact", 7, ns::Range{2, 10}},
        {"the word before a gap", u"alpha   !!!   ", 10, ns::Range{0, 5}},
        {"past the end", u"alpha", 6, std::nullopt},
        {"empty text", u"", 0, std::nullopt},
        {"emoji are no words", u"😀😀", 2, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(VLNWidgetTextSearch::getWordRange(ns::String(test.text), test.position), test.expected);
    }
    // A word further back than the look-behind is not the word before.
    const ns::String far(u"alpha" + std::u16string(150, u' '));
    // "alpha" ends at 5, so position 150 is 145 units past it.
    EXPECT_EQ(VLNWidgetTextSearch::getWordRange(far, 150), std::nullopt);
    // A word longer than the first window is still found whole.
    const ns::String longWord(u"x " + std::u16string(500, u'w') + u" y");
    // The word begins at 2 and the search at 10, so the range has to grow in both directions to
    // reach its full 500 units.
    EXPECT_EQ(VLNWidgetTextSearch::getWordRange(longWord, 10), (ns::Range{2, 500}));
}

TEST(WidgetWordSearch, NearestWordAcrossLongRunsWithoutWords) {
    // Deep inside a long blank run the search still finds both neighbours.
    const ns::String text(u"Start" + std::u16string(200000, u'\n') + u"Finish");
    // "Finish" starts at 5 + 200000 = 200005. From 150000 it is 50005 line feeds away and "Start"
    // 149995, so the search goes forward.
    EXPECT_EQ(VLNWidgetTextSearch::getNearestWordRange(text, 150000, 0), (ns::Range{200005, 6}));
    // Moving backward, the first hit sees only the tail of the word before.
    const auto backward = VLNWidgetTextSearch::getNearestWordRange(text, 40000, 0);
    // From 40000 "Start" is the nearer word, 39995 line feeds back against 160005 ahead. The check
    // must stop the test when nothing was found, because the next line reads the range.
    ASSERT_TRUE(backward);
    // Only the end of the range is compared, since its start depends on how much of "Start" the
    // hit saw.
    EXPECT_EQ(backward->max(), 5);
    // With no word on either side the search must run out at both ends and report nothing.
    EXPECT_EQ(VLNWidgetTextSearch::getNearestWordRange(ns::String(std::u16string(5000, u'*')), 2500, 0), std::nullopt);
    // A selection's span runs from its first word to its last.
    EXPECT_EQ(VLNWidgetTextSearch::getWordSpan(ns::String(u"one two three"), {1, 9}), (ns::Range{0, 13}));
}

TEST_F(WidgetExtractionTest, TextsComeFromTheExtensionsTablesInTheUsersLanguage) {
    struct Case {
        std::vector<ns::String> languages;
        const char* empty;
    };
    // The regional "de-AT" is served by the German texts. French has none here and falls back to
    // English.
    const Case cases[] = {{{u"en"}, "This document is empty."}, {{u"de-AT", u"en"}, "Dieses Dokument ist leer."},
                          {{u"fr"}, "This document is empty."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empty);
        // The languages must be set before the request, because the fixed text is looked up while
        // the provider answers.
        ns::Bundle::setPreferredLanguages(c.languages);
        storeDocument(u"");
        VLNZeredezWidgetProvider provider(suite, false);
        EXPECT_EQ(provider.getTextForConfiguration(intentFor(1), nullptr, VLNRotation::Leave, suite).UTF8String(), c.empty);
    }
    // An unknown key comes back as its own name, which keeps a missing text visible instead of
    // blank.
    EXPECT_EQ(VLNWidgetLocalizedString(u"VLNW_NoSuchText"), ns::String(u"VLNW_NoSuchText"));
    // The record holds the unknown key alone, so the French fallback to English does not count as
    // a missing text.
    EXPECT_EQ(ns::takeMissingTexts(), (std::vector<ns::MissingText>{{u"Localizable", u"VLNW_NoSuchText"}}));
}

}  // namespace
