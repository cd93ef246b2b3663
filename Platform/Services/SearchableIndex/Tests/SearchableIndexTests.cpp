// The searchable index: the query builder never lets typed text reach the
// full-text parser, items are replaced by id and deleted by id and domain,
// diacritics fold, ranking puts title hits first, and the file lives
// outside the app's own folders.
#include "Platform/Services/SearchableIndex/SearchQuery.hpp"
#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using svc::SearchableIndex;
using svc::SearchableItem;
using svc::SearchQuery;

// Checks the query builder on its own and the index end to end through its default instance. Tests
// build items with item(), write them with indexSearchableItems, then look at the result by
// searching through ids() or by reading the items back. Row order and the split between kept and
// replaced rows can't be seen directly, so they are inferred from the order and content of what a
// search returns. The availability switch is static and outlives a test, which is why the fixture
// turns it back on after each one.
class SearchableIndexTest : public ns::testing::PlatformTest {
protected:
    // Runs even when an ASSERT leaves the test body early, so a test that switched indexing off
    // can't leave it off for the next one.
    void TearDown() override {
        SearchableIndex::setIndexingAvailable(true);
        ns::testing::PlatformTest::TearDown();
    }
    // Title and text are always set, so "" gives an empty string and not an absent value. A test
    // that needs an item without a title has to reset it afterwards.
    static SearchableItem item(const char* id, const char* domain, const char* title, const char* text) {
        SearchableItem made;
        made.uniqueIdentifier = id;
        made.domainIdentifier = domain;
        made.attributeSet.title = ns::String(title);
        made.attributeSet.textContent = ns::String(text);
        return made;
    }
    // Keeps the order of the hits, so comparing the result with a list checks ranking as well as
    // matching. Any search error fails the test; queries that are meant to fail must call search()
    // directly.
    std::vector<std::string> ids(const ns::String& query) {
        ns::ErrorPtr error;
        std::vector<std::string> out;
        for (const auto& hit : index().search(query, 20, &error)) out.push_back(hit.uniqueIdentifier.UTF8String());
        EXPECT_FALSE(error) << query.UTF8String() << ": " << (error ? error->localizedDescription().UTF8String() : "");
        return out;
    }
    SearchableIndex& index() { return SearchableIndex::defaultSearchableIndex(); }
};

TEST(SearchQueryTest, EveryWordIsQuotedAndOnlyTheLastMatchesAsAPrefix) {
    // Inside quotes the full-text parser sees only text, so OR, title: and ( lose their meaning;
    // the one live operator is the * after the last closing quote. A typed quote is doubled, so
    // a"b stays one word. A NUL separates words like a space, and an unpaired surrogate becomes
    // U+FFFD, the three bytes EF BF BD.
    const std::vector<std::pair<std::u16string, std::string>> cases{
        {u"tea", "\"tea\"*"},
        {u"  green\ttea ", "\"green\" \"tea\"*"},
        {u"tea OR cake", "\"tea\" \"OR\" \"cake\"*"},
        {u"a\"b", "\"a\"\"b\"*"},
        {u"title:x* (NEAR", "\"title:x*\" \"(NEAR\"*"},
        {std::u16string(u"one") + u'\0' + u"two", "\"one\" \"two\"*"},
        {std::u16string(u"x") + char16_t(0xD800), "\"x\xEF\xBF\xBD\"*"},
    };
    for (const auto& [query, expected] : cases) {
        auto expression = SearchQuery::matchExpression(ns::String(query));
        ASSERT_TRUE(expression);
        EXPECT_EQ(*expression, expected);
    }
    SearchQuery::Problem problem = SearchQuery::Problem::None;
    EXPECT_FALSE(SearchQuery::matchExpression(u" \t\n", &problem));
    EXPECT_EQ(problem, SearchQuery::Problem::Empty);
    // The limit is inclusive: 4097 letters are refused and 4096 pass. With plain ASCII, units and
    // bytes give the same count.
    EXPECT_FALSE(SearchQuery::matchExpression(ns::String(std::string(4097, 'a')), &problem));
    EXPECT_EQ(problem, SearchQuery::Problem::TooLong);
    EXPECT_TRUE(SearchQuery::matchExpression(ns::String(std::string(4096, 'a'))));
}

TEST_F(SearchableIndexTest, TypedOperatorsAndQuotesAreSearchedAsTextNeverParsed) {
    index().indexSearchableItems({item("a", "d", "Notes", "apples AND pears; \"quoted\" NEAR(x y)")});
    // Given to FTS5 unquoted, several of these would be syntax errors, such as the unclosed quote
    // or the lone *. Only the absence of an error is checked here, not which items match.
    for (const char16_t* query : {u"AND", u"\"quoted", u"NEAR(x", u"*", u"-", u"title:apples", u"apples OR", u"\"\"\"", u"^a"}) {
        ns::ErrorPtr error;
        index().search(query, 5, &error);
        EXPECT_FALSE(error) << ns::String(query).UTF8String();
    }
    // Every word has to match: "apples" is in the text, and "AND"* finds the literal word AND
    // there.
    EXPECT_EQ(ids(u"apples AND"), std::vector<std::string>{"a"});
    EXPECT_TRUE(ids(u"apples OR kiwis").empty());  // OR is a word here, and kiwis is absent
    ns::ErrorPtr error;
    EXPECT_TRUE(index().search(u"   ", 5, &error).empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), svc::SearchableIndexErrorEmptyQuery);
}

TEST_F(SearchableIndexTest, PrefixesAndFoldedDiacriticsMatchAndTitleHitsRankFirst) {
    index().indexSearchableItems({item("text", "d", "Diary", "a long letter about the café"),
                                  item("title", "d", "Letter", "nothing else"),
                                  item("other", "d", "Shopping", "bread")});
    // The item with the title hit was written second, so write order alone would put it last; it
    // comes first through its rank.
    EXPECT_EQ(ids(u"letter"), (std::vector<std::string>{"title", "text"}));
    EXPECT_EQ(ids(u"let"), (std::vector<std::string>{"title", "text"}));
    EXPECT_EQ(ids(u"cafe"), std::vector<std::string>{"text"});
    EXPECT_EQ(ids(u"CAFÉ"), std::vector<std::string>{"text"});
    ns::ErrorPtr error;
    auto hits = index().search(u"cafe", 5, &error);
    ASSERT_EQ(hits.size(), 1u);
    // The snippet quotes the stored text, so the accent is there although the query had none.
    EXPECT_NE(hits[0].snippet.UTF8String().find("[café]"), std::string::npos) << hits[0].snippet.UTF8String();
}

TEST_F(SearchableIndexTest, ItemsAreReplacedByIdAndDeletedByIdOrDomain) {
    index().indexSearchableItems({item("a", "local", "First", "old words"), item("b", "local", "B", "x"), item("g", "global", "G", "x")});
    index().indexSearchableItems({item("a", "local", "First", "new words")});
    EXPECT_TRUE(ids(u"old").empty());
    EXPECT_EQ(ids(u"new"), std::vector<std::string>{"a"});
    ns::ErrorPtr error;
    // Still three: the second write of "a" took the place of its row and added none.
    EXPECT_EQ(index().allItems(&error).size(), 3u);

    // An id without a row is no error and doesn't stop the deletion of "b". The domain then takes
    // "a", which leaves only "g".
    index().deleteSearchableItemsWithIdentifiers({u"b", u"missing"});
    index().deleteSearchableItemsWithDomainIdentifiers({u"local"});
    auto left = index().allItems(&error);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].uniqueIdentifier, u"g");
    EXPECT_TRUE(ids(u"words").empty());  // the full-text rows went with the items
}

TEST_F(SearchableIndexTest, AllAttributesRoundTripAndTheFileLivesOutsideTheAppFolders) {
    SearchableItem full = item("id", "dom", "T", "text");
    auto& set = full.attributeSet;
    set.contentDescription = ns::String(u"desc");
    set.keywords = {u"one", u"two"};
    set.creator = ns::String(u"maker");
    set.fileSize = 0.0010000000474974513;
    set.thumbnailData = ns::Data::fromString("png");
    set.contentModificationDate = ns::Date::dateWithTimeIntervalSinceReferenceDate(100.5);
    ns::ErrorPtr answer;
    index().indexSearchableItems({full}, [&](const ns::ErrorPtr& error) { answer = error; });
    EXPECT_FALSE(answer);
    ns::ErrorPtr error;
    auto read = index().itemWithIdentifier(u"id", &error);
    ASSERT_TRUE(read);
    // The keywords are stored as one text joined by newlines, so this also checks that reading
    // splits them again.
    EXPECT_EQ(read->attributeSet.keywords, set.keywords);
    EXPECT_EQ(read->attributeSet.fileSize, set.fileSize);
    EXPECT_EQ(read->attributeSet.thumbnailData, set.thumbnailData);
    EXPECT_EQ(read->attributeSet.contentModificationDate->timeIntervalSinceReferenceDate(), 100.5);
    // A date that was never set is stored as null and must come back absent, not as a zero date.
    EXPECT_FALSE(read->attributeSet.metadataModificationDate);
    EXPECT_EQ(ids(u"two"), std::vector<std::string>{"id"});

    const ns::String path = SearchableIndex::defaultIndexPath();
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(path));
    EXPECT_FALSE(path.hasPrefix(ns::Sandbox::documentsPath()));
    EXPECT_FALSE(path.hasPrefix(ns::Sandbox::libraryPath()));
}

TEST_F(SearchableIndexTest, AnUnavailableIndexRefusesChangesWithAnError) {
    SearchableIndex::setIndexingAvailable(false);
    ns::ErrorPtr answer;
    index().indexSearchableItems({item("a", "d", "T", "x")}, [&](const ns::ErrorPtr& error) { answer = error; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code(), svc::SearchableIndexErrorUnavailable);
    // Searching needs the index available again; the refused item must not have been stored.
    SearchableIndex::setIndexingAvailable(true);
    EXPECT_TRUE(ids(u"x").empty());
}

// Items of the same shape rank the same, and ties are answered in the order
// the items were last written: each case's batches must leave that order as
// deleting and inserting every item in turn would, however many full-text
// entries the index keeps.
TEST_F(SearchableIndexTest, WritingItemsAgainLeavesTheOrderOfReplacingThemInTurn) {
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> batches;
        std::vector<std::string> tieOrder;
    };
    // Say x, a, b, c, y hold rows 1 to 5. Writing a, b, c again could keep rows 2 to 4, but y
    // would need a free row between 1 and 2, so all three are replaced. In the next case a has
    // moved to row 5 and y is at 6: b, c, a keep rows 3 to 5 and y moves to the free row 2. With
    // an id given twice, a and b are kept at 1 and 2, the second a is inserted at the end, and c
    // moves from 3 to 0, giving c, b, a.
    const std::vector<Case> cases{
        {"the same batch again", {{"a", "b", "c"}, {"a", "b", "c"}}, {"a", "b", "c"}},
        {"the first item alone", {{"a", "b", "c"}, {"a"}}, {"b", "c", "a"}},
        {"the last item alone", {{"a", "b", "c"}, {"c"}}, {"a", "b", "c"}},
        {"a new order", {{"a", "b", "c"}, {"b", "c", "a"}}, {"b", "c", "a"}},
        {"an id twice in one batch", {{"a", "b", "c"}, {"a", "b", "a"}}, {"c", "b", "a"}},
        {"another item written between", {{"a", "b", "c"}, {"x"}, {"a", "b", "c"}}, {"x", "a", "b", "c"}},
        {"no room below the batch", {{"x"}, {"a", "b", "c"}, {"y"}, {"a", "b", "c"}}, {"x", "y", "a", "b", "c"}},
        {"room left by an earlier write", {{"x"}, {"a", "b", "c"}, {"a"}, {"y"}, {"b", "c", "a"}}, {"x", "y", "b", "c", "a"}},
        {"more others than kept items", {{"a", "b"}, {"x"}, {"y"}, {"a", "b"}}, {"x", "y", "a", "b"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share one index, and rows left by an earlier case would match the same query.
        index().deleteAllSearchableItems();
        for (const auto& batch : test.batches) {
            std::vector<SearchableItem> items;
            // Title and text are the same for every id, so the ranks tie and only row order
            // decides the answer.
            for (const char* id : batch) items.push_back(item(id, "d", "Note", "same words"));
            ns::ErrorPtr answer;
            index().indexSearchableItems(items, [&](const ns::ErrorPtr& error) { answer = error; });
            EXPECT_FALSE(answer);
        }
        EXPECT_EQ(ids(u"same"), test.tieOrder);
    }
}

TEST_F(SearchableIndexTest, AnItemWrittenAgainHoldsItsNewValuesAndIsFoundByItsNewWordsOnly) {
    index().indexSearchableItems({item("a", "d", "Note", "old words"), item("b", "d", "Note", "old words")});
    SearchableItem changed = item("a", "d", "Note", "new words");
    SearchableItem dated = item("b", "e", "Note", "old words");
    dated.attributeSet.contentModificationDate = ns::Date::dateWithTimeIntervalSinceReferenceDate(7.0);
    dated.attributeSet.thumbnailData = ns::Data::fromString("png");
    // The kept run ends at the first item whose searched text differs. That is "a" here, so "b" is
    // replaced too, although only its unsearched values changed.
    index().indexSearchableItems({changed, dated});
    EXPECT_EQ(ids(u"old"), std::vector<std::string>{"b"});
    EXPECT_EQ(ids(u"new"), std::vector<std::string>{"a"});
    ns::ErrorPtr error;
    auto read = index().itemWithIdentifier(u"b", &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->domainIdentifier, u"e");
    EXPECT_EQ(read->attributeSet.contentModificationDate->timeIntervalSinceReferenceDate(), 7.0);
    EXPECT_EQ(read->attributeSet.thumbnailData, ns::Data::fromString("png"));

    // No text and an empty text are told apart, as a fresh write would store them.
    SearchableItem untitled = item("b", "e", "", "old words");
    untitled.attributeSet.title.reset();
    index().indexSearchableItems({untitled});
    EXPECT_FALSE(index().itemWithIdentifier(u"b", &error)->attributeSet.title);
    // The stored title is null and the new one empty, which SQL's IS tells apart, so the row is
    // replaced. Were they taken as equal, the row would be kept, and updating a kept row doesn't
    // write the title.
    index().indexSearchableItems({item("b", "e", "", "old words")});
    EXPECT_EQ(index().itemWithIdentifier(u"b", &error)->attributeSet.title, ns::String(u""));
    EXPECT_EQ(ids(u"Note"), std::vector<std::string>{"a"});
    EXPECT_EQ(ids(u"old"), std::vector<std::string>{"b"});
}

TEST_F(SearchableIndexTest, LongTextsReadBackUnchangedAndAreFoundByTheirWords) {
    // Past 64 K units a text goes to the store by another way: letters of
    // one to four bytes, and an unpaired surrogate, which keeps the old way.
    struct Row {
        const char* id;
        std::u16string piece;
        bool exact;
    };
    // An unpaired surrogate has no valid UTF-8 form, so the last row isn't compared with what was
    // written; it must still be found by its words.
    const Row rows[] = {
        {"ascii", u"plain words ", true},
        {"accents", u"caf\u00e9 na\u00efve ", true},
        {"cjk", u"\u6f22\u5b57 \u304b\u306a ", true},
        {"emoji", u"smile \U0001F600 ", true},
        {"lone", u"lone \xD800 half ", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        // Whole pieces are added, so a surrogate pair is never cut. The 12 units of "plain words "
        // end at 70008, past the 65536 mark.
        std::u16string units;
        while (units.size() < 70000) units += row.piece;
        // Stands only at the very end, so finding it shows that the text was indexed to its last
        // word.
        units += u"zyzzyva";
        const ns::String text(units);
        // The second round meets a row with the same id, so the long text is also compared with
        // the stored one before its row is kept or replaced.
        for (int write = 0; write < 2; ++write) {
            SearchableItem made;
            made.uniqueIdentifier = ns::String(row.id);
            made.domainIdentifier = u"d";
            made.attributeSet.title = ns::String(u"Long");
            made.attributeSet.textContent = text;
            index().indexSearchableItems({made});
            ns::ErrorPtr error;
            auto read = index().itemWithIdentifier(ns::String(row.id), &error);
            ASSERT_TRUE(read);
            if (row.exact) {
                EXPECT_TRUE(read->attributeSet.textContent == text);
            }
            // Earlier rows contain the word too, so the test looks for this id among the hits
            // instead of expecting it alone.
            const auto found = ids(u"zyzzyva");
            EXPECT_NE(std::find(found.begin(), found.end(), row.id), found.end());
        }
    }
    // Ten writes leave five hits, one for each id.
    EXPECT_EQ(ids(u"zyzzyva").size(), 5u);
}

}  // namespace
