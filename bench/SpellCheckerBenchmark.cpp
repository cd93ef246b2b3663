// How long the spell checker takes to open a system dictionary and build its
// word index (the first guess), and then per guess for common misspellings,
// with how often the intended word is the first guess.
#include "Platform/Services/TextChecker/TextChecker.hpp"
#include "bench/BenchmarkSupport.hpp"

#include <cstdio>

namespace {

// Times one dictionary per language and scores its guesses against pairs of typed and intended
// words. Each call of measure makes its own checker and leaves early when the language has no
// dictionary. One throwaway guess is timed alone, then the pairs are run for several rounds with
// the same checker, so both figures and the score come from one instance.
struct Misspelling {
    const char16_t* typed;
    const char16_t* intended;
};

void measure(const char* language, std::initializer_list<Misspelling> misspellings) {
    svc::TextChecker checker;
    if (!svc::TextChecker::isLanguageAvailable(ns::String(language))) {
        std::printf("%s: no dictionary installed\n", language);
        return;
    }
    auto guess = [&](const ns::String& word) {
        // The range spans the whole string, so the checked text is exactly the one word.
        return checker.guessesForWordRange_inString_language({0, word.length()}, word, ns::String(language));
    };
    auto start = std::chrono::steady_clock::now();
    guess(u"xq");
    double firstSeconds = bench::secondsSince(start);
    // Rounds only steady the timing. Score and count are taken in round 0, so they refer to
    // distinct pairs.
    int rounds = 5, hits = 0, count = 0;
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const auto& m : misspellings) {
            auto found = guess(m.typed);
            if (r == 0) {
                ++count;
                if (!found.empty() && found[0] == ns::String(m.intended)) ++hits;
            }
        }
    // The ten en_US pairs over 5 rounds make 50 timed guesses. The list must not be empty, since
    // count would be 0 here.
    double perGuess = bench::secondsSince(start) / (rounds * count);
    std::printf("%s: index %.0f ms, %.2f ms per guess, intended word first %d of %d\n", language, firstSeconds * 1000,
                perGuess * 1000, hits, count);
}

}  // namespace

int main() {
    measure("en_US", {{u"teh", u"the"}, {u"recieve", u"receive"}, {u"seperate", u"separate"},
                      {u"definately", u"definitely"}, {u"occured", u"occurred"}, {u"wierd", u"weird"},
                      {u"untill", u"until"}, {u"beleive", u"believe"}, {u"tomorow", u"tomorrow"},
                      {u"acommodate", u"accommodate"}});
    measure("de_DE", {{u"Muller", u"Müller"}, {u"Mueller", u"Müller"}, {u"Strasse", u"Straße"},
                      {u"vieleicht", u"vielleicht"}, {u"Adresse", u"Adresse"}, {u"nähmlich", u"nämlich"},
                      {u"wiederspiegeln", u"widerspiegeln"}, {u"Standart", u"Standard"}});
    measure("fr_FR", {{u"coeur", u"cœur"}, {u"apeller", u"appeler"}, {u"language", u"langage"},
                      {u"developement", u"développement"}, {u"connection", u"connexion"}});
    measure("es_ES", {{u"corazon", u"corazón"}, {u"haber", u"haber"}, {u"exito", u"éxito"},
                      {u"nesesario", u"necesario"}});
    return 0;
}
