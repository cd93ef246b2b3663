#include "Platform/Services/TextChecker/SpellingGuesses.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

struct GuessCase {
    const char* language;
    std::vector<std::string> words;
    const char* typed;
    const char* firstGuess;
};

std::vector<std::string> guess(const GuessCase& c, std::set<std::string> alsoAccepted = {},
                               const std::vector<std::string>& everyday = {}) {
    svc::SpellingWords words(c.words, c.language, everyday);
    std::set<std::string> accepted(c.words.begin(), c.words.end());
    accepted.insert(alsoAccepted.begin(), alsoAccepted.end());
    auto spell = [&](const std::string& w) {
        if (accepted.count(w)) return true;
        // capitalised forms of known words are known too
        return accepted.count(svc::utf8FromUTF32(svc::lowercased(svc::utf32FromUTF8(w)))) > 0;
    };
    return svc::spellingGuesses(words, svc::utf32FromUTF8(c.typed), c.language, spell);
}

TEST(SpellingGuessesTests, TheLikeliestCorrectionComesFirst) {
    const GuessCase cases[] = {
        {"en_US", {"the", "then", "ten", "tea"}, "teh", "the"},           // swapped letters
        {"en_US", {"bat", "hat"}, "jat", "hat"},                          // keyboard neighbour over alphabet
        {"de_DE", {"Müller", "Mulde", "Möller"}, "Muller", "Müller"},     // accent dropped
        {"de_DE", {"Müller", "Mueck", "Möller"}, "Mueller", "Müller"},    // umlaut spelled out
        {"fr_FR", {"cœur", "cour", "chœur"}, "coeur", "cœur"},            // ligature spelled out
        {"en_US", {"the", "ten"}, "Teh", "The"},                          // capital kept
        {"en_US", {"the", "ten"}, "TEH", "THE"},                          // all capitals kept
        {"en_US", {"necessary", "accessory"}, "neccesary", "necessary"},  // two edits
        {"en_US", {"Lady", "lady", "lacy"}, "llady", "lady"},             // no capital where none was typed
        {"en_US", {"ho", "hose"}, "hoe", "hose"},                         // a letter left out before one too many
        {"en_US", {"Biro", "burro"}, "birro", "burro"},                   // a plain word before a name one slip nearer
        {"en_US", {"Biro", "burro"}, "Birro", "Biro"},                    // unless the word was typed as a name
        {"en_US", {"sag", "set"}, "sat", "set"},                          // a vowel for another before a key off
    };
    for (const auto& c : cases) {
        auto guesses = guess(c);
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.firstGuess) << c.typed;
    }
}

TEST(SpellingGuessesTests, WordsFartherThanTwoEditsAreNoGuesses) {
    auto guesses = guess({"en_US", {"elephant", "cat"}, "dog", ""});
    EXPECT_TRUE(guesses.empty());
    guesses = guess({"en_US", {"abcdefgh"}, "abxyzfgh", ""});
    EXPECT_TRUE(guesses.empty());
}

TEST(SpellingGuessesTests, AffixedFormsTheCheckerAcceptsAreGuessedToo) {
    auto guesses = guess({"en_US", {"walk"}, "walsk", ""}, {"walks"});
    ASSERT_FALSE(guesses.empty());
    EXPECT_EQ(guesses[0], "walks");
}

// Compounds are no stems, and the checker accepts a German noun only with
// its capital: a slip at the first letter must not lose the capital's form
// (the guesses would come from hunspell's own slow search, if at all).
// The index holds stems; a misspelt inflected word lies its ending farther
// from its stem than from the inflected form, which hunspell accepts.
TEST(SpellingGuessesTests, AnInflectedFormComesBeforeItsStem) {
    const struct {
        GuessCase c;
        const char* inflected;
    } cases[] = {
        {{"en_US", {"interact", "counteract"}, "enteracts", "interacts"}, "interacts"},  // a vowel for another
        {{"en_US", {"dislike"}, "dislikas", "dislikes"}, "dislikes"},                  // ... in the ending
        {{"en_US", {"swallow", "bellow"}, "swellows", "swallows"}, "swallows"},
        {{"en_US", {"darkroom"}, "darkruoms", "darkrooms"}, "darkrooms"},
        {{"en_US", {"deprecate"}, "depreceted", "deprecated"}, "deprecated"},          // the stem's e dropped
        {{"en_US", {"check", "Czech"}, "chechs", "checks"}, "checks"},                 // a plain word before a name
        {{"de_DE", {"Tirade"}, "Tiradin", "Tiraden"}, "Tiraden"},                      // the stem's capital kept
        {{"de_DE", {"Traktorfahrer"}, "Truktorfahrern", "Traktorfahrern"}, "Traktorfahrern"},
    };
    for (const auto& [c, inflected] : cases) {
        auto guesses = guess(c, {inflected});
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.firstGuess) << c.typed;
    }
}

// A letter left out of an inflection ending, or put into it, makes a form
// no stem of the index holds; it is guessed all the same where a stem near
// the typed word keeps the search from putting letters in (or taking them
// out) everywhere. Only the forms the checker accepts are guesses.
TEST(SpellingGuessesTests, ASlipInAnInflectionEndingIsGuessedBesideANearStem) {
    struct Case {
        const char* typed;
        std::vector<std::string> stems;
        const char* form;
    };
    const Case cases[] = {
        {"blippe", {"blip", "blipe"}, "blipped"},          // "ed" without its "d"; "blipe" a doubled letter off
        {"snorgd", {"snorg", "snorgs"}, "snorged"},        // "ed" without its "e"; "snorgs" a key off
        {"florbin", {"florb", "florbine"}, "florbing"},    // "ing" without its "g"
        {"trompicall", {"trompical", "trompicals"}, "trompically"},  // "ally" without its "y"
        {"plonkneses", {"plonk", "plonknesea"}, "plonkness"},        // an "e" put into "ness"
    };
    for (const auto& c : cases) {
        const std::set<std::string> accepted{c.form};
        auto guesses = guess({"en_US", c.stems, c.typed, ""}, accepted);
        guesses.resize(std::min<size_t>(guesses.size(), 3));
        EXPECT_NE(std::find(guesses.begin(), guesses.end(), c.form), guesses.end()) << c.typed;
    }
    // Without the checker's yes, no form is guessed; German has endings of its own.
    EXPECT_EQ(guess({"en_US", {"blip", "blipe"}, "blippe", ""}), (std::vector<std::string>{"blipe", "blip"}));
    auto german = guess({"de_DE", {"Wendel", "Wendelre"}, "Wendelte", ""}, {"Wendelten"});
    EXPECT_NE(std::find(german.begin(), german.end(), "Wendelten"), german.end());
}

// A form with the typed word's ending ranks just before its stem even where
// the stem lies nearer (the ending's letter one key off the stem's last), and
// only there: a word nearer than the stem stays before both, and a stem that
// holds the typed ending's letters, swapped, stays before the form.
TEST(SpellingGuessesTests, AFormThatKeepsTheTypedEndingRanksJustBeforeItsStem) {
    struct Case {
        GuessCase c;
        std::set<std::string> accepted;
        std::vector<std::string> firstGuesses;
    };
    const Case cases[] = {
        {{"en_US", {"template"}, "templats", ""}, {"templates"}, {"templates", "template"}},  // "s" one key off "e"
        {{"en_US", {"compute"}, "computd", ""}, {"computed"}, {"computed", "compute"}},      // "d" one key off "e"
        {{"de_DE", {"Gewitter"}, "Gewittrn", ""}, {"Gewittern"}, {"Gewittern", "Gewitter"}},  // the stem's capital
        // a word nearer than the stem (a doubled letter typed once) stays first
        {{"en_US", {"compute", "computts"}, "computs", ""}, {"computes"}, {"computts", "computes", "compute"}},
        // a stem that holds the typed ending's letter, swapped, explains it
        {{"en_US", {"blorede"}, "bloreed", ""}, {"bloreded"}, {"blorede"}},
    };
    for (const auto& [c, accepted, firstGuesses] : cases) {
        auto guesses = guess(c, accepted);
        guesses.resize(std::min(guesses.size(), firstGuesses.size()));
        EXPECT_EQ(guesses, firstGuesses) << c.typed;
    }
}

// Of two words about as near, the one of the language's everyday list goes
// first; a rare word stays first where it is plainly nearer, and without a
// list the distance alone decides.
TEST(SpellingGuessesTests, AnEverydayWordGoesBeforeARareOneAboutAsNear) {
    struct Case {
        GuessCase c;
        std::vector<std::string> everyday;
    };
    const Case cases[] = {
        {{"en_US", {"brach", "brunch"}, "bruch", "brunch"}, {"brunch"}},  // a left-out letter against a vowel
        {{"en_US", {"brach", "brunch"}, "bruch", "brach"}, {}},           // no list
        {{"en_US", {"sheaf", "shelf"}, "shaef", "sheaf"}, {"shelf"}},     // a swap against two letters
        {{"en_US", {"Dorne", "drone"}, "dorne", "drone"}, {"drone"}},     // a name against a swap
    };
    for (const auto& [c, everyday] : cases) {
        auto guesses = guess(c, {}, everyday);
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.firstGuess) << c.typed << (everyday.empty() ? " without a list" : "");
    }
}

TEST(SpellingGuessesTests, ASlipAtTheFirstLetterFindsTheCapitalisedCompound) {
    struct Case {
        const char* typed;
        const char* compound;
    };
    for (const Case c : {Case{"ongresspalast", "Kongresspalast"},  // the capital left out
                         Case{"aBckpulver", "Backpulver"}}) {      // the capital swapped away
        auto guesses = guess({"de_DE", {"Kongress", "Palast", "backen", "Pulver"}, c.typed, ""}, {c.compound});
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.compound) << c.typed;
    }
}

TEST(SpellingGuessesTests, AnAffixedFormBeatsStemsFoundInTheIndexEvenWhenTheyAreMany) {
    // Ten stems within two edits of the typed word; the affixed form one swap away still leads.
    auto guesses = guess({"en_US",
                          {"walk", "wals", "wask", "alsk", "wlsk", "walsh", "walse", "walsa", "walsky", "salsk",
                           "walst"},
                          "walsk", ""},
                         {"walks"});
    ASSERT_FALSE(guesses.empty());
    EXPECT_EQ(guesses[0], "walks");
}

// Candidates are put to the checker in rank order and only as far as the
// guesses need: what it rejects is never a guess, and for a long word (each
// question about a compound is slow) the guesses end where the first one is
// outranked; a shorter word keeps its weaker guesses.
TEST(SpellingGuessesTests, OnlyWhatTheCheckerAcceptsIsGuessedAndLongWordsKeepTheirBestRank) {
    struct Case {
        const char* typed;
        std::vector<std::string> stems;
        std::set<std::string> accepted;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // a stem that needs an affix is rejected; the affixed form one swap away stays
        {"walsk", {"walk"}, {"walks"}, {"walks"}},
        // short: the stem two letters away follows the swap
        {"huose", {"house", "horse"}, {"house", "horse"}, {"house", "horse"}},
        // long: a doubled letter dropped and one typed twice tie; a swap ranks lower
        {"Mindestanforderuungen", {"Mindest", "Anforderung"},
         {"Mindestanforderungen", "Mindestanforderuungenn", "Mindestanforderuunegn"},
         {"Mindestanforderungen", "Mindestanforderuungenn"}},
    };
    for (const auto& c : cases) {
        svc::SpellingWords words(c.stems, "de_DE");
        auto spell = [&](const std::string& w) { return c.accepted.contains(w); };
        EXPECT_EQ(svc::spellingGuesses(words, svc::utf32FromUTF8(c.typed), "de_DE", spell), c.expected) << c.typed;
    }
}

// A left-out letter is first put only where it makes a run of three letters
// some stem holds; at a compound's joint it makes none, and is found all the
// same by the search of every letter everywhere.
TEST(SpellingGuessesTests, ALeftOutLetterIsFoundWhetherOrNotAStemHoldsItsRun) {
    struct Case {
        const char* typed;
        std::vector<std::string> stems;
        const char* compound;
    };
    const Case cases[] = {
        {"Vorstandsvorsizenden", {"Vorstand", "Vorsitz", "sitzen"}, "Vorstandsvorsitzenden"},  // "itz" in a stem
        {"Hautür", {"Haus", "Tür"}, "Haustür"},                                                // "ust" at the joint
    };
    for (const auto& c : cases) {
        svc::SpellingWords words(c.stems, "de_DE");
        const svc::LetterRuns runs(words);
        auto spell = [&](const std::string& w) { return w == c.compound; };
        for (const svc::LetterRuns* withRuns : {&runs, static_cast<const svc::LetterRuns*>(nullptr)}) {
            EXPECT_EQ(svc::spellingGuesses(words, svc::utf32FromUTF8(c.typed), "de_DE", spell, 10, withRuns),
                      std::vector<std::string>{c.compound})
                << c.typed << (withRuns ? " by runs" : "");
        }
    }
}

// Words asked together change what is asked at once, never the guesses.
TEST(SpellingGuessesTests, WordsAskedTogetherGiveTheSameGuesses) {
    struct Case {
        const char* typed;
        std::vector<std::string> stems;
        std::set<std::string> accepted;
    };
    const Case cases[] = {
        {"Vorstandsvorsizenden", {"Vorstand", "Vorsitz", "sitzen"}, {"Vorstandsvorsitzenden"}},  // left out
        {"Vorstnadsvorsitzenden", {"Vorstand", "Vorsitz"}, {"Vorstandsvorsitzenden"}},          // swapped
        {"Hautür", {"Haus", "Tür"}, {"Haustür"}},
        {"ongresspalast", {"Kongress", "Palast"}, {"Kongresspalast"}},  // the capital asked again
        {"Mindestanforderuungen", {"Mindest", "Anforderung"},
         {"Mindestanforderungen", "Mindestanforderuungenn", "Mindestanforderuunegn"}},
        {"huose", {"house", "horse"}, {"house", "horse", "hose"}},
        {"walsk", {"walk"}, {"walks"}},
    };
    for (const auto& c : cases) {
        svc::SpellingWords words(c.stems, "de_DE");
        const svc::LetterRuns runs(words);
        auto spell = [&](const std::string& w) { return c.accepted.contains(w); };
        size_t together = 0;
        svc::SpellMany spellMany = [&](const std::vector<std::string>& list) {
            together += list.size();
            std::vector<bool> answers;
            for (const auto& w : list) answers.push_back(spell(w));
            return answers;
        };
        const std::u32string typed = svc::utf32FromUTF8(c.typed);
        for (const svc::LetterRuns* withRuns : {&runs, static_cast<const svc::LetterRuns*>(nullptr)})
            EXPECT_EQ(svc::spellingGuesses(words, typed, "de_DE", spell, 10, withRuns, spellMany),
                      svc::spellingGuesses(words, typed, "de_DE", spell, 10, withRuns))
                << c.typed << (withRuns ? " by runs" : "");
        EXPECT_GT(together, 0u) << c.typed;
    }
}

// A word spelt by ear may lie three slips or more from the word meant, where
// the index of slips no longer reaches: it is found by its sound.
TEST(SpellingGuessesTests, AWordSpeltByEarIsFoundByItsSound) {
    const GuessCase cases[] = {
        {"en_US", {"photograph", "paragraph", "telegraph"}, "fotograf", "photograph"},
        {"en_US", {"temporarily", "contrarily"}, "temproraly", "temporarily"},
        {"en_US", {"Wednesday", "wedding"}, "wensdy", "Wednesday"},  // one consonant sound left out
        {"en_US", {"knowledge", "ledge"}, "Nolige", "Knowledge"},     // the typed capital
        {"en_US", {"Wednesday", "Wendy"}, "wensday", "Wednesday"},   // before a word two slips away
        {"en_US", {"foot", "photo"}, "foto", "foot"},                 // but not before one a slip away
    };
    for (const auto& c : cases) {
        auto guesses = guess(c);
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.firstGuess) << c.typed;
    }
    // Only in a language with sound keys, and only words the checker accepts.
    EXPECT_TRUE(guess({"de_DE", {"photograph"}, "fotograf", ""}).empty());
    svc::SpellingWords words({"photograph"}, "en_US");
    EXPECT_TRUE(svc::spellingGuesses(words, U"fotograf", "en_US", [](const std::string&) { return false; }).empty());
}

// Among the words within two slips, how the typed word sounds weighs a
// little: it decides between words as near, and an English slip made by ear
// (a letter left out, a letter that says nearly the same) costs less than
// another letter; a vowel left out costs as much as a neighbouring key.
TEST(SpellingGuessesTests, AmongNearWordsTheOneThatSoundsAsTypedGoesFirst) {
    const GuessCase cases[] = {
        {"en_US", {"wart", "what"}, "wat", "what"},     // a letter left out each; "what" sounds as typed
        {"en_US", {"cast", "coat"}, "cat", "coat"},     // a vowel left out rather than a consonant
        {"en_US", {"lint", "pint"}, "bint", "pint"},    // "b" and "p" say nearly the same
        {"en_US", {"idol", "ideal"}, "idoll", "idol"},  // a slip that costs far less still wins
        {"en_US", {"looks", "looked"}, "lookd", "looked"},  // a vowel left out, as dear as a key off: the sound decides
        {"en_US", {"slant", "slay"}, "slat", "slay"},        // a key off still beats a consonant left out
        {"en_US", {"meta", "medal"}, "meda", "medal"},       // a consonant left out beats one that says the same
        {"de_DE", {"Rad", "Rat"}, "Rab", "Rad"},           // no sounds in German: the alphabet decides
    };
    for (const auto& c : cases) {
        auto guesses = guess(c);
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.firstGuess) << c.typed;
    }
}

// Hunspell offers every split of the typed word whose halves it knows; such
// a split keeps the typed letters and so their sound, and ranks after a word
// that lies as near by its letters.
TEST(SpellingGuessesTests, AWordSplitInTwoRanksAfterOneWordAsNear) {
    const std::vector<std::string> wider{"over welms", "over-welms", "overwhelms"};
    svc::FartherGuesses farther = [&](const std::string&) { return wider; };
    auto accept = [&](const std::string& w) { return std::find(wider.begin(), wider.end(), w) != wider.end(); };
    svc::SpellingWords words({"cat"}, "en_US");
    const auto guesses = svc::spellingGuesses(words, U"overwelms", "en_US", accept, 10, nullptr, {}, farther);
    ASSERT_EQ(guesses.size(), 3u);
    EXPECT_EQ(guesses[0], "overwhelms");
}

// Hunspell's own wider guesses are asked only where nothing lies within two
// slips; the words that sound like the typed one rank among them by
// distance, and where nothing sounds alike (or the language has no sound
// keys) hunspell's order stands.
TEST(SpellingGuessesTests, HunspellsWiderGuessesRankWithTheWordsThatSoundAlike) {
    const std::vector<std::string> wider{"autograph", "photograph", "stenograph"};
    int asked = 0;
    svc::FartherGuesses farther = [&](const std::string&) {
        ++asked;
        return wider;
    };
    // The checker knows the stems and its own guesses.
    auto accept = [&](const std::string& w) {
        return w == "photograph" || w == "paragraph" || w == "cat" || w == "house" ||
               std::find(wider.begin(), wider.end(), w) != wider.end();
    };
    const struct {
        const char* language;
        std::vector<std::string> stems;
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        // "photograph" sounds as typed, "autograph" only nearly
        {"en_US", {"photograph", "paragraph"}, "fotograf", {"photograph", "autograph", "stenograph"}},
        {"en_US", {"cat"}, "xqzvwk", wider},
        {"de_DE", {"photograph"}, "fotograf", wider},
    };
    for (const auto& c : cases) {
        svc::SpellingWords words(c.stems, c.language);
        EXPECT_EQ(svc::spellingGuesses(words, svc::utf32FromUTF8(c.typed), c.language, accept, 10, nullptr, {}, farther),
                  c.expected)
            << c.typed << " " << c.language;
    }
    asked = 0;
    svc::SpellingWords words({"house"}, "en_US");
    EXPECT_EQ(svc::spellingGuesses(words, U"hosue", "en_US", accept, 10, nullptr, {}, farther)[0], "house");
    EXPECT_EQ(asked, 0) << "a guess within two slips asks no further";
}

// For a word typed in small letters, a name (a word the checker holds only
// with a capital) goes after the small-letter guesses as near; where only
// hunspell's order is known, after all its small-letter guesses. A word typed
// with a capital keeps hunspell's order.
TEST(SpellingGuessesTests, ANameGoesAfterTheSmallLetterGuessesAsNearForAWordTypedInSmallLetters) {
    const std::vector<std::string> wider{"Quark", "quer", "Zwerg", "zwar"};
    svc::FartherGuesses farther = [&](const std::string&) { return wider; };
    auto accept = [&](const std::string& w) { return std::find(wider.begin(), wider.end(), w) != wider.end(); };
    const struct {
        const char* language;
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        // Where hunspell's order is all that is known it stands: it weighs a
        // capital itself, and German capitalises every noun.
        {"de_DE", "xqzvwk", wider},
        {"de_DE", "Xqzvwk", wider},
        {"fr_FR", "xqzvwk", wider},
    };
    for (const auto& c : cases) {
        svc::SpellingWords words({"cat"}, c.language);
        EXPECT_EQ(svc::spellingGuesses(words, svc::utf32FromUTF8(c.typed), c.language, accept, 10, nullptr, {}, farther),
                  c.expected)
            << c.typed << " " << c.language;
    }
    // Within two slips: a name one slip nearer than a small-letter word
    // still comes after it, as near once the name counts its capital.
    const GuessCase near[] = {
        {"en_US", {"Livia", "liven"}, "livin", "liven"},
        {"en_US", {"Trippe", "strips"}, "strippe", "strips"},
        {"en_US", {"Trippe", "strips"}, "Strippe", "Trippe"},  // typed as a name: the nearer name leads
    };
    for (const auto& c : near) {
        auto guesses = guess(c);
        ASSERT_FALSE(guesses.empty()) << c.typed;
        EXPECT_EQ(guesses[0], c.firstGuess) << c.typed;
    }
}

TEST(SpellingGuessesTests, PrefixesFindWordsInKeyOrder) {
    svc::SpellingWords words({"Haus", "hausen", "Haut", "Maus", "haus"}, "de_DE");
    std::vector<std::string> found;
    for (uint32_t i : words.wordsWithPrefix(U"hau")) found.push_back(words.word(i));
    EXPECT_EQ(found.size(), 4u);
    EXPECT_TRUE(words.wordsWithPrefix(U"x").empty());
}

TEST(SpellingGuessesTests, BrokenUTF8BecomesReplacementCharacters) {
    EXPECT_EQ(svc::utf32FromUTF8("a\xff" "b\xe2\x82"), U"a\uFFFDb\uFFFD\uFFFD");
    EXPECT_EQ(svc::utf8FromUTF32(svc::utf32FromUTF8("Müller 😀")), "Müller 😀");
}

}  // namespace
