// The thesaurus reader on outside input: annotations, encodings, caps and
// the lines that break the format.
#include "Dictionary/Builder/VLNThesaurusReader.hpp"
#include "Dictionary/WordFiles/VLNDictionaryErrors.hpp"

#include "Platform/Testing/PlatformTest.hpp"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using ::testing::HasSubstr;

// Runs the reader on a text in memory and gathers the entries it hands over. `ok` and `counts` are
// members, so a test reads them after the call.
class ThesaurusReaderTests : public ns::testing::PlatformTest {
protected:
    std::vector<VLNThesaurusEntry> read(const std::string& text, ns::ErrorPtr* error = nullptr) {
        std::istringstream input(text);
        std::vector<VLNThesaurusEntry> entries;
        ok = VLNThesaurusReader::read(
            input, {}, [&](VLNThesaurusEntry&& e) { entries.push_back(std::move(e)); }, counts, error);
        return entries;
    }
    VLNThesaurusCounts counts;
    bool ok = false;
};

TEST_F(ThesaurusReaderTests, CleansTerms) {
    // An empty result means the term is not usable. Brackets are removed with their content, but
    // "(antonym)" or a bracket left open discards the whole term, and so does a digit. Single full
    // stops and apostrophes inside a term stay.
    const struct {
        const char* raw;
        const char* clean;
    } cases[] = {
        {"Heim (geh.)", "Heim"},
        {"(sich) freuen", "freuen"},
        {"urban center (generic term)", "urban center"},
        {"bad (antonym)", ""},
        {"im Jahr (...)", "im Jahr"},
        {"Haus...", ""},
        {"Jahr 2000", ""},
        {"\"gefällt-mir\"-Button", ""},
        {"z. B.", "z. B."},
        {"aujourd'hui", "aujourd'hui"},
        {"  viel   zu  viel ", "viel zu viel"},
        {"(offen", ""},
        {"---", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(VLNThesaurusReader::cleanTerm(ns::String(c.raw)).UTF8String(), c.clean);
    }
}

TEST_F(ThesaurusReaderTests, ReadsEntriesInBothEncodings) {
    // "haus" announces two meanings, and their terms are joined into one list where "Heim" appears
    // once. The field before the first bar, "-" or "(noun)", is not a term.
    auto entries = read("UTF-8\nhaus|2\n-|Heim|Gebäude\n-|Heim|Bau (Oberbegriff)\nbaum|1\n(noun)|Gehölz\n");
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, u"haus");
    EXPECT_EQ(entries[0].terms, (std::vector<ns::String>{u"Heim", u"Gebäude", u"Bau"}));
    EXPECT_EQ(entries[1].terms, std::vector<ns::String>{u"Gehölz"});

    // The same reader takes the encoding from the first line: the single bytes ed and e1 become í
    // and á.
    entries = read("ISO8859-1\nalt\xedsimo|1\n-|Dios|Jehov\xe1\n");
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, u"altísimo");
    EXPECT_EQ(entries[0].terms, (std::vector<ns::String>{u"Dios", u"Jehová"}));
}

TEST_F(ThesaurusReaderTests, MalformedAndOverlongLinesAreSkippedAndCounted) {
    const std::string overlong = "-|" + std::string(5000, 'a') + "\n";
    // Skipped lines still count towards the three meanings announced for "haus", otherwise "bad"
    // would be read as a meaning. The three counted lines are the broken "Heim", the overlong one
    // and the broken key; "Wort" goes with its key and is not counted.
    auto entries = read("UTF-8\nhaus|3\n-|Heim\xff\n" + overlong + "-|Bleibe\nbad\xff|1\n-|Wort\nbaum|1\n-|Gehölz\n");
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 2u);  // the key in broken UTF-8 is passed over with its meaning
    EXPECT_EQ(entries[0].terms, std::vector<ns::String>{u"Bleibe"});
    EXPECT_EQ(entries[1].key, u"baum");
    EXPECT_EQ(counts.skippedLines, 3u);
}

TEST_F(ThesaurusReaderTests, TermsPerKeyAreBounded) {
    std::string meanings;  // six meanings of 100 different terms each
    for (int m = 0; m < 6; ++m) {
        meanings += "-";
        // The terms differ in their letters, "waaa", "waab" and so on, because a term with digits
        // would be cleaned away and never reach the limit.
        for (int i = 0; i < 100; ++i)
            meanings += std::string("|w") + static_cast<char>('a' + m) + static_cast<char>('a' + i / 26) +
                        static_cast<char>('a' + i % 26);
        meanings += "\n";
    }
    auto entries = read("UTF-8\nviel|6\n" + meanings);
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].terms.size(), VLNThesaurusReader::cMaximumTermsPerKey);
    // Of 600 different terms 100 are dropped, so the limit is 500 and holds for the key as a
    // whole, not for each meaning.
    EXPECT_EQ(counts.droppedTerms, 100u);
}

TEST_F(ThesaurusReaderTests, FormatBreaksNameTheirLine) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "thesaurus line 1"},
        {"unknown encoding", "KOI8-R\n", "thesaurus line 1: unsupported encoding"},
        {"no count", "UTF-8\nhaus\n-|Heim\n", "thesaurus line 2: expected 'key|count'"},
        {"count not a number", "UTF-8\nhaus|zwei\n", "thesaurus line 2"},
        {"zero meanings", "UTF-8\nhaus|0\n", "thesaurus line 2"},
        {"too many meanings", "UTF-8\nhaus|1001\n", "thesaurus line 2"},
        {"meaning without bar", "UTF-8\nhaus|2\n-|Heim\nBleibe\n", "thesaurus line 4"},
        {"ends early", "UTF-8\nbaum|1\n-|Gehölz\nhaus|3\n-|Heim\n", "thesaurus line 4: the entry ends"},
        {"overlong key", "UTF-8\n" + std::string(5000, 'k') + "|1\n-|x\n", "thesaurus line 2: the key line is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::ErrorPtr error;
        // The entries are ignored, since a text can hold a complete one, such as "baum", before
        // the line that breaks the format.
        read(c.text, &error);
        EXPECT_FALSE(ok);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), VLNWordDatabaseErrorFormat);
        EXPECT_THAT(error->localizedDescription().UTF8String(), HasSubstr(c.message));
    }
}

}  // namespace
