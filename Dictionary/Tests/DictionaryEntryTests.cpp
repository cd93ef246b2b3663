/*
 * Exercises VLNDictionaryEntry as a value object: what a new entry holds, which setters check
 * their input, what equality and hashing look at, which text is displayed and what a copy carries
 * over. The tests build their own entries and share no state beyond the fixture, whose log()
 * collects the messages of the refusing setters.
 */
#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Testing/PlatformTest.hpp"

namespace {

class DictionaryEntryTests : public ns::testing::PlatformTest {};

TEST_F(DictionaryEntryTests, NewEntryIsUnspecifiedWithoutRow) {
    auto entry = VLNDictionaryEntry::entryWithWord(ns::String(u"Haus"));
    EXPECT_EQ(entry->pGender(), u"u");
    EXPECT_EQ(entry->pPartOfSpeech(), u"u");
    // Without a row the index is -1, not 0, and the optional texts are absent rather than empty
    // strings.
    EXPECT_EQ(entry->pExtDBIndex(), -1);
    EXPECT_EQ(entry->pActualRating(), 0.0);
    EXPECT_FALSE(entry->pDisplay());
    EXPECT_FALSE(entry->pExtDBRawSynonyms());
    EXPECT_EQ(entry->source(), VLNDictionaryEntrySource::Text);
}

TEST_F(DictionaryEntryTests, ValidatingSettersRefuseUnknownValues) {
    VLNDictionaryEntry entry(ns::String(u"Haus"));
    EXPECT_FALSE(entry.setGender(u"x"));
    EXPECT_EQ(entry.pGender(), u"u");
    // The two setters have separate value sets: u"m" is refused here, while u"n" further down is
    // accepted by both.
    EXPECT_FALSE(entry.setPartOfSpeech(u"m"));
    EXPECT_EQ(entry.pPartOfSpeech(), u"u");
    // The whole log is compared, so each refused call writes exactly one line, in call order.
    EXPECT_EQ(log().lines(), (std::vector<std::string>{"VLNDictionaryEntry: Tried to set unknown gender value!",
                                                       "VLNDictionaryEntry: Tried to set unknown part of speech value!"}));
    EXPECT_TRUE(entry.setGender(u"n"));
    EXPECT_TRUE(entry.setPartOfSpeech(u"n"));
    EXPECT_EQ(entry.pGender(), u"n");
    entry.setPGender(u"anything");  // the plain setter stores what it is given
    EXPECT_EQ(entry.pGender(), u"anything");
}

TEST_F(DictionaryEntryTests, EqualityAndHashFollowTheWordAlone) {
    auto a = VLNDictionaryEntry::entryWithWord(ns::String(u"Haus"), VLNDictionaryEntrySource::Database);
    auto b = VLNDictionaryEntry::entryWithWord(ns::String(u"Haus"), VLNDictionaryEntrySource::Online);
    b->setPDisplay(ns::String(u"H…"));
    b->setPActualRating(42);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*VLNDictionaryEntry::entryWithWord(ns::String(u"haus"))));

    VLNDictionaryEntries list{a, VLNDictionaryEntry::entryWithWord(ns::String(u"Baum"))};
    // b itself was never put in the list; a goes because it equals b, and the result counts the
    // removed entries.
    EXPECT_EQ(VLNDictionaryEntriesRemove(list, *b), 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(*list[0]->pWord(), u"Baum");

    // Entries without a word equal only themselves, although they share the hash 0.
    VLNDictionaryEntry nameless(std::nullopt), otherNameless(std::nullopt);
    EXPECT_FALSE(nameless.isEqual(otherNameless));
    EXPECT_TRUE(nameless.isEqual(nameless));
    EXPECT_EQ(nameless.hash(), 0u);
}

TEST_F(DictionaryEntryTests, DisplayWordFallsBackToTheWord) {
    VLNDictionaryEntry entry(ns::String(u"Hausboot"));
    entry.setPDisplay(ns::String(u"…boot"));
    EXPECT_EQ(entry.getDisplayWord(), u"…boot");
    entry.setPDisplay(std::nullopt);
    EXPECT_EQ(entry.getDisplayWord(), u"Hausboot");
    // The description prints the stored display text, here '(null)', and not the fallback that
    // getDisplayWord() returns.
    EXPECT_EQ(entry.description(), u"Word: 'Hausboot' Display: '(null)' (0.00)");
}

TEST_F(DictionaryEntryTests, CopyIsIndependent) {
    VLNDictionaryEntry entry(ns::String(u"Haus"), VLNDictionaryEntrySource::Database);
    entry.setPDisplay(ns::String(u"Haus (syn)"));
    entry.setPExtDBIndex(7);
    entry.setPExtDBRawSynonyms(ns::String(u";12;40;"));
    // Each value set here differs from the default of a new entry, so a field that copy() left out
    // would show.
    entry.setPActualRating(-10);
    entry.setGender(u"n");
    entry.setPartOfSpeech(u"n");
    auto copy = entry.copy();
    EXPECT_EQ(copy->pDisplay(), entry.pDisplay());
    EXPECT_EQ(copy->pExtDBIndex(), 7);
    EXPECT_EQ(copy->pExtDBRawSynonyms(), entry.pExtDBRawSynonyms());
    EXPECT_EQ(copy->pActualRating(), -10);
    EXPECT_EQ(copy->pGender(), u"n");
    EXPECT_EQ(copy->pPartOfSpeech(), u"n");
    EXPECT_EQ(copy->source(), VLNDictionaryEntrySource::Database);
    copy->setPDisplay(ns::String(u"changed"));
    EXPECT_EQ(*entry.pDisplay(), u"Haus (syn)");
}

}  // namespace
