// "velmora dict spell|learn|forget|learned": the system spell checker
// and its device-wide list of learned words (some for one hour only).
#include "apps/velmora/Host.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

using nlohmann::json;

// Longest word the dictionary asks about, and the longest it learns.
constexpr ns::Integer cMaximumWordLength = 43;
// Only learn applies this limit; forget allows cMaximumWordLength instead, so a 30-unit word that
// is already in the list can be removed here although it could not be added here.
constexpr ns::Integer cMaximumLearnedLength = 24;

// Filled by the option parser and read later, when the action runs. The language has no default
// because its option is required.
struct SpellOptions {
    std::string text, language;
    bool json = false;
};

// Puts the separator in front of a word only once something has been written: {"a", "b"} gives "a,
// b", one word stands alone, and an empty list gives an empty string.
std::string joined(const std::vector<ns::String>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w.UTF8String();
    return out;
}

// Walks the text from one misspelled word to the next. Finding misspellings is not a failure: the
// status is 0 with or without them, and a text without any prints nothing, or [] with --json.
int spell(const SpellOptions& o) {
    const ns::String language(o.language);
    if (!svc::TextChecker::isLanguageAvailable(language)) return fail("no spelling dictionary for " + o.language);
    svc::TextChecker checker;
    const ns::String text(o.text);
    json out = json::array();
    ns::Integer at = 0;
    while (at < text.length()) {
        // Wrapping is off, so the search stops at the end of the text. With wrapping the first
        // misspelled word would be found again after the last one and the loop would not end.
        ns::Range r = checker.rangeOfMisspelledWordInString_range_startingAt_wrap_language(text, {0, text.length()},
                                                                                            at, false, language);
        if (r.isNotFound()) break;
        auto guesses = checker.guessesForWordRange_inString_language(r, text, language);
        std::string word = text.substringWithRange(r).UTF8String();
        if (o.json) {
            // The location counts units of the ns::String, not bytes of the UTF-8 argument, so the
            // two differ after a non-ASCII letter.
            json entry{{"word", word}, {"location", r.location}, {"guesses", json::array()}};
            for (const auto& g : guesses) entry["guesses"].push_back(g.UTF8String());
            out.push_back(entry);
        } else {
            std::cout << word << ": " << joined(guesses) << "\n";
        }
        // Continues behind the word: one at 4 with length 3 resumes at 7. The minimum step of 1
        // keeps the loop moving even if a range had length 0.
        at = r.location + std::max<ns::Integer>(r.length, 1);
    }
    if (o.json) std::cout << out.dump(2) << "\n";
    return 0;
}

void registerSpell(CLI::App& dict, HostContext& context) {
    // Held by a shared pointer because the parser writes into it after this function has returned,
    // and the stored action reads it later still.
    auto o = std::make_shared<SpellOptions>();
    auto* cmd = dict.add_subcommand("spell", "Print each misspelled word of a text with its guesses");
    cmd->add_option("TEXT", o->text, "The text")->required();
    cmd->add_option("--language", o->language, "Language id (en_US, de_DE, …)")->required();
    cmd->add_flag("--json", o->json, "Print the words, their locations and guesses as JSON");
    cmd->callback([&context, o] { context.action = [o] { return spell(*o); }; });
}

// Returns 0 for an acceptable word and otherwise the status of fail, which the callers pass on at
// once. The limit itself is allowed: with 24, a word of 24 units passes and one of 25 is refused.
int checkWord(const ns::String& word, ns::Integer limit) {
    if (word.length() == 0) return fail("empty word");
    if (word.length() > limit) return fail("word longer than " + std::to_string(limit) + " characters");
    return 0;
}

void registerLearnedWords(CLI::App& dict, HostContext& context) {
    auto word = std::make_shared<std::string>();
    auto forAnHour = std::make_shared<bool>(false);
    auto* learn = dict.add_subcommand("learn", "Add a word to the learned words of every language");
    learn->add_option("WORD", *word, "The word (at most 24 characters)")->required();
    learn->add_flag("--hour", *forAnHour, "Learn it for one hour only (with the other one-hour words)");
    // The callback only stores the action; the word is checked and learned when the host runs it.
    // The pointers are captured by value to keep the parsed values alive until then.
    learn->callback([&context, word, forAnHour] {
        context.action = [word, forAnHour] {
            const ns::String w(*word);
            if (int status = checkWord(w, cMaximumLearnedLength)) return status;
            // Both ways lead to the same list of learned words, so the check that follows serves
            // either.
            if (*forAnHour)
                VLNDictionary::getInstance()->appleDicLearn1h(w);
            else
                svc::TextChecker::learnWord(w);
            // Neither call above gives a result that is looked at, so success is established by
            // asking for the word again. The list's own error is appended only when there is one.
            if (!svc::TextChecker::hasLearnedWord(w))
                return fail("the learned words could not be written" +
                            (svc::TextChecker::learnedWordsError()
                                 ? ": " + svc::TextChecker::learnedWordsError()->localizedDescription().UTF8String()
                                 : std::string()));
            std::cout << w.UTF8String() << "\n";
            return 0;
        };
    });

    auto forgotten = std::make_shared<std::string>();
    auto* forget = dict.add_subcommand("forget", "Remove a word from the learned words");
    forget->add_option("WORD", *forgotten, "The word")->required();
    forget->callback([&context, forgotten] {
        context.action = [forgotten] {
            const ns::String w(*forgotten);
            if (int status = checkWord(w, cMaximumWordLength)) return status;
            // A word that is not in the list is an error rather than a silent success, so a
            // mistyped word is noticed.
            if (!svc::TextChecker::hasLearnedWord(w)) return fail("not a learned word: " + *forgotten);
            svc::TextChecker::unlearnWord(w);
            // Reads the list back, as learn does: a word that is still there means the removal did
            // not take effect.
            if (svc::TextChecker::hasLearnedWord(w)) return fail("the learned words could not be written");
            std::cout << w.UTF8String() << "\n";
            return 0;
        };
    });

    auto asJson = std::make_shared<bool>(false);
    auto* learned = dict.add_subcommand("learned", "Print the learned words, one a line");
    learned->add_flag("--json", *asJson, "Print them as a JSON array");
    learned->callback([&context, asJson] {
        context.action = [asJson] {
            VLNDictionary::getInstance();  // unlearns the one-hour words whose hour has passed
            auto words = svc::TextChecker::learnedWords();
            // A list that could not be read properly is reported on stderr only. Whatever words
            // there are still go to stdout, which keeps the JSON parseable, and the status stays
            // 0.
            if (auto error = svc::TextChecker::learnedWordsError())
                std::cerr << "velmora: " << error->localizedDescription().UTF8String() << "\n";
            if (*asJson) {
                json out = json::array();
                for (const auto& w : words) out.push_back(w.UTF8String());
                std::cout << out.dump(2) << "\n";
            } else {
                for (const auto& w : words) std::cout << w.UTF8String() << "\n";
            }
            return 0;
        };
    });
}

void registerSpellingCommands(CLI::App& app, HostContext& context) {
    // The subcommands hang on the shared dict command, not on the app itself, which is why they
    // are called as "dict spell" or "dict learn".
    CLI::App* dict = dictCommand(app);
    registerSpell(*dict, context);
    registerLearnedWords(*dict, context);
}

// Constructing this object hands the registration function to the host; nothing else in the file
// calls it.
CommandGroup spellingCommandsGroup("dict-spelling", registerSpellingCommands);

}  // namespace

}  // namespace velmora
