// "velmora dict build|soundex|split": making word databases from word lists
// and thesauri, the sound code of a word, and the German compound splitter.
#include "apps/velmora/Host.hpp"

#include "Dictionary/Builder/VLNWordDatabaseBuilder.hpp"
#include "Dictionary/WordDatabase/VLNExtendedGermanDictionary.hpp"
#include "Dictionary/WordFiles/VLNSoundexCoder.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace velmora {

namespace {

using nlohmann::json;

// The exit status for options that each parse but don't go together, apart from the failures of a
// build, which go through fail().
constexpr int cUsageStatus = 2;

// Splits at commas and drops empty parts: "ab,,c," gives "ab" and "c", and an empty text gives no
// parts. Blanks are kept, so "a, b" gives "a" and " b".
std::vector<ns::String> splitList(const std::string& text) {
    std::vector<ns::String> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(ns::String(part));
    return parts;
}

// An empty string means that the option was not given. Sample and seed are optionals instead,
// because 0 is a value one can ask for and must differ from a missing one.
struct BuildOptions {
    std::string language, words, thesaurus, extras, subset, output;
    std::optional<std::size_t> sample;
    std::optional<std::uint64_t> seed;
    bool json = false;
};

// Carries the options over to the builder and prints its report. Empty strings for the thesaurus
// and the extras are not passed on, so those paths stay unset in the builder's options.
int build(const BuildOptions& o) {
    // True when just one of the two was given. "--seed 0" alone is refused as well, since the test
    // asks whether a value is there, not what it is.
    if (o.sample.has_value() != o.seed.has_value()) {
        std::cerr << "velmora: --sample and --seed go together\n";
        return cUsageStatus;
    }
    VLNWordDatabaseBuildOptions options;
    options.language = ns::String(o.language);
    options.wordListPath = ns::String(o.words);
    if (!o.thesaurus.empty()) options.thesaurusPath = ns::String(o.thesaurus);
    if (!o.extras.empty()) options.extrasPath = ns::String(o.extras);
    options.subsetPrefixes = splitList(o.subset);
    options.sampleSize = o.sample;
    // The 0 is used just when no sample was asked for; with a sample, the test above has made sure
    // that there is a seed.
    options.seed = o.seed.value_or(0);
    options.outputPath = ns::String(o.output);
    ns::ErrorPtr error;
    const auto report = VLNWordDatabaseBuilder::build(options, &error);
    // The error is dereferenced without a test, so the builder has to set it whenever it returns
    // no report.
    if (!report) return fail(error->localizedDescription().UTF8String());
    if (o.json) {
        // The JSON report also has the skipped lines and dropped words, which the text form leaves
        // out. The library sorts the keys, so "bytes" comes first.
        std::cout << json{{"rows", report->rows},       {"phrases", report->phrases}, {"links", report->links},
                          {"seconds", report->seconds}, {"bytes", report->bytes},     {"skipped", report->skippedLines},
                          {"dropped", report->droppedWords}}
                         .dump(2)
                  << "\n";
    } else {
        // The format has to follow the types of the report's fields: %zu takes a std::size_t, and
        // the cast makes bytes fit %llu whatever its own width. Seconds are rounded to two places,
        // so 1.238 prints as 1.24.
        std::printf("rows: %zu\nphrases: %zu\nlinks: %zu\nseconds: %.2f\nbytes: %llu\n", report->rows,
                    report->phrases, report->links, report->seconds, static_cast<unsigned long long>(report->bytes));
    }
    return 0;
}

void registerBuild(CLI::App& dict, HostContext& context) {
    // Held by the parser's callback and by the action made from it, so the options live on after
    // this function returns.
    auto o = std::make_shared<BuildOptions>();
    auto* cmd = dict.add_subcommand("build", "Build a word database from a word list and an optional thesaurus");
    cmd->add_option("--language", o->language, "en, de, fr or es (or a language id such as de_DE)")->required();
    cmd->add_option("--words", o->words, "Word list, one word a line")->required();
    cmd->add_option("--thesaurus", o->thesaurus, "MyThes thesaurus (.dat)");
    cmd->add_option("--extras", o->extras, "Further words and phrases, one a line");
    cmd->add_option("--subset", o->subset, "Keep only words beginning with one of these prefixes (P1,P2,…)");
    cmd->add_option("--sample", o->sample, "Keep a random sample of N words of the list");
    cmd->add_option("--seed", o->seed, "Seed of the sample");
    cmd->add_option("-o,--output", o->output, "The database file to write (replaced only after a complete build)")
        ->required();
    cmd->add_flag("--json", o->json, "Print the report as JSON");
    cmd->callback([&context, o] { context.action = [o] { return build(*o); }; });
}

struct SoundexOptions {
    std::string word, language = "en_US";
    bool census = false;
    int length = 4;
};

void registerSoundex(CLI::App& dict, HostContext& context) {
    auto o = std::make_shared<SoundexOptions>();
    auto* cmd = dict.add_subcommand("soundex", "Print the sound code of a word and its number");
    cmd->add_option("WORD", o->word, "The word")->required();
    cmd->add_option("--language", o->language, "Language id whose folding rules apply (default en_US)");
    cmd->add_flag("--census", o->census, "Census coding (always four characters)");
    // Checked while parsing, both ends included: 0 and 65 are refused before a coder is made.
    cmd->add_option("--length", o->length, "Code length (default 4)")->check(CLI::Range(1, 64));
    cmd->callback([&context, o] {
        context.action = [o] {
            const VLNSoundexCoder coder{ns::String(o->language)};
            const ns::String word(o->word);
            // The code and the number come from two separate calls, which must get the same length
            // and census setting to describe the same coding. The code may be missing and then
            // prints as "none"; the number is printed either way.
            const auto code = coder.getSoundexString_withLength_censusOption_debug(word, o->length, o->census, false);
            const int number = coder.getSoundex_withLength_censusOption_debug(word, o->length, o->census, false);
            std::cout << (code ? code->UTF8String() : std::string("none")) << " " << number << "\n";
            return 0;
        };
    });
}

struct SplitOptions {
    std::string word, database;
    bool json = false;
};

// Opens the German dictionary, on the database given or on its default one, and prints the first
// split it offers for the word.
int split(const SplitOptions& o) {
    auto german = o.database.empty()
                      ? std::make_unique<VLNExtendedGermanDictionary>(u"de_DE", nullptr)
                      : std::make_unique<VLNExtendedGermanDictionary>(u"de_DE", nullptr, ns::String(o.database), true);
    // Checked before any splitting, so that a missing database ends in an error and not in an
    // empty list of parts.
    if (!german->isOpen()) return fail("no German word database at " + german->getDBPath(u"de_DE").UTF8String());
    const ns::String word(o.word);
    const auto splits = german->nounTokenizer_log(word, false);
    // The tokenizer may offer several splits, of which the first is used. Without any, the text
    // output is empty and the status is still 0.
    const std::vector<ns::String> parts = splits.empty() ? std::vector<ns::String>{} : splits.front();
    if (o.json) {
        // Both lists are created up front so that the keys are there even when nothing is found.
        // The syllables are those of the whole word, not of its parts, and are looked up for the
        // JSON output alone.
        json out{{"word", o.word}, {"parts", json::array()}, {"syllables", json::array()}};
        for (const auto& part : parts) out["parts"].push_back(part.UTF8String());
        if (const auto syllables = german->syllablesOfWord(word, u"de_DE"))
            for (const auto& syllable : *syllables) out["syllables"].push_back(syllable.UTF8String());
        std::cout << out.dump(2) << "\n";
    } else {
        for (const auto& part : parts) std::cout << part.UTF8String() << "\n";
    }
    return 0;
}

void registerSplit(CLI::App& dict, HostContext& context) {
    auto o = std::make_shared<SplitOptions>();
    auto* cmd = dict.add_subcommand("split", "Split a German compound into its parts, one a line");
    cmd->add_option("WORD", o->word, "The compound")->required();
    cmd->add_option("--database", o->database, "Word database to judge the parts (default: the app's WordDB_DE.zvb)");
    cmd->add_flag("--json", o->json, "Print the parts and the syllables as JSON");
    cmd->callback([&context, o] { context.action = [o] { return split(*o); }; });
}

void registerWordDatabaseCommands(CLI::App& app, HostContext& context) {
    // The three commands hang under a "dict" command that is fetched, not added, here.
    CLI::App* dict = dictCommand(app);
    // The dictionary's diagnostics stay in the log; errors are the one line on stderr.
    dict->callback([] { ns::LogStore::setEchoToStandardError(false); });
    // Each of these stores its work as an action while parsing, so it makes no difference whether
    // the callback above runs before or after theirs: the echo is off by the time an action runs
    // after parsing.
    registerBuild(*dict, context);
    registerSoundex(*dict, context);
    registerSplit(*dict, context);
}

CommandGroup wordDatabaseCommandsGroup("dict-worddb", registerWordDatabaseCommands);

}  // namespace

}  // namespace velmora
