// "velmora text …": decoding files of undeclared encoding, the ranges at a
// caret, hyphenation and fuzzy similarity, as the text core computes them.
#include "apps/velmora/Lean/CommandsTextEncode.hpp"
#include "apps/velmora/Lean/CommandsTextSearch.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/QuickCommands.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/Text/NYXFuzzy.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace velmora {

namespace {

using nlohmann::json;

// Builds the "text" command group, in which each register function declares one subcommand and
// binds its options to function-local statics. The parser writes into those statics, and the
// callback only stores an action in the host context; the action later reads them, calls the text
// library and prints the result. Because the options are static, the actions need no captures and
// nothing dangles once registration returns. Carets and ranges count UTF-16 units, and a range
// that was not found is printed as JSON null instead of its sentinel numbers.
json rangeJSON(ns::Range range) {
    if (range.isNotFound()) return nullptr;
    return json{{"location", range.location}, {"length", range.length}};
}

void registerDecode(CLI::App& text, HostContext& context) {
    auto* decode = text.add_subcommand("decode", "Decode a file of undeclared encoding and print it as UTF-8");
    // Options live as long as the process: the parser writes into them.
    static std::string path;
    static bool asJSON = false;
    decode->add_option("FILE", path, "The file to decode")->required();
    decode->add_flag("--json", asJSON, "Print {\"encoding\": N, \"name\": …, \"text\": …}");
    decode->callback([&context] { context.action = [] { return printDecodedText(path, asJSON); }; });
}

// Reads the file, checks the selection against the decoded text, then prints the ranges around it
// as one line of JSON.
void registerRanges(CLI::App& text, HostContext& context) {
    auto* ranges = text.add_subcommand("ranges", "Print the word, sentence, paragraph and chapter ranges at a caret");
    // Each register function has its own `path`; the equal names do not share storage.
    static std::string path;
    static long long at = 0;
    static long long length = 0;
    ranges->add_option("FILE", path, "The text file (any encoding the app reads)")->required();
    ranges->add_option("--at", at, "Caret position in UTF-16 units")->required();
    ranges->add_option("--length", length, "Selection length in UTF-16 units (default 0)");
    ranges->callback([&context] {
        context.action = [] {
            std::string error;
            auto decoded = decodeFile(path, &error);
            if (!decoded) return fail(error);
            const ns::String& t = decoded->text;
            // Comparing length with what is left after the caret avoids the sum at + length, which
            // could overflow. In a text of 10 units, caret 8 with length 2 passes and length 3 is
            // refused. The earlier tests guarantee that the subtraction is not negative.
            if (at < 0 || length < 0 || at > t.length() || length > t.length() - at) {
                return fail("range {" + std::to_string(at) + ", " + std::to_string(length) +
                            "} is outside the text (length " + std::to_string(t.length()) + ")");
            }
            const ns::Range r{at, length};
            using namespace NSString_NYXAdditions;
            // Each range is looked up independently, so one can be null while the others are set.
            // This json type sorts its keys, so the output begins with "chapter", whatever the
            // order here.
            json out{{"word", rangeJSON(wordRangeAt(t, r))},
                     {"nearestWord", rangeJSON(nearestWordRangeAt(t, r))},
                     {"sentence", rangeJSON(sentenceRangeAt(t, r))},
                     {"paragraph", rangeJSON(paragraphRangeAt(t, r))},
                     {"chapter", rangeJSON(chapterRangeAt(t, r))}};
            std::cout << out.dump() << "\n";
            return 0;
        };
    });
}

// Points and syllables come from two separate library calls on the same phrase and locale, and
// both must succeed before anything is printed.
void registerHyphenate(CLI::App& text, HostContext& context) {
    auto* hyphenate = text.add_subcommand("hyphenate", "Print the hyphenation points and syllables of a word");
    static std::string word;
    static std::string locale;
    static bool asJSON = false;
    hyphenate->add_option("WORD", word, "The word (or phrase)")->required();
    hyphenate->add_option("--locale", locale, "Locale of the hyphenation patterns, e.g. de_DE")->required();
    hyphenate->add_flag("--json", asJSON, "Print {\"points\": […], \"syllables\": […]}");
    hyphenate->callback([&context] {
        context.action = [] {
            const ns::Locale where{ns::String(locale)};
            const ns::String phrase(word);
            auto points = NSString_NYXAdditions::hyphenationPointsWithLocale(phrase, where);
            auto syllables =
                NSString_NYXAdditions::separatedByHyphenationWithLocale_withAllowedCharacters(phrase, where, nullptr);
            // Only a missing result is an error. A result that is present but empty, as for a word
            // with no break, prints its label with nothing after it.
            if (!points || !syllables) return fail("hyphenation is not offered for the locale " + locale);
            // Converted to UTF-8 once, for use by both output formats.
            std::vector<std::string> parts;
            for (const auto& s : *syllables) parts.push_back(s.UTF8String());
            if (asJSON) {
                std::cout << json{{"points", *points}, {"syllables", parts}}.dump() << "\n";
                return 0;
            }
            std::cout << "points:";
            for (auto p : *points) std::cout << " " << p;
            std::cout << "\nsyllables:";
            for (const auto& s : parts) std::cout << " " << s;
            std::cout << "\n";
            return 0;
        };
    });
}

// Compares two words with the fuzzy matcher and prints the score with two decimals.
void registerSimilar(CLI::App& text, HostContext& context) {
    auto* similar = text.add_subcommand("similar", "Print the fuzzy similarity (0 to 100) of two words");
    static std::string first;
    static std::string second;
    static std::string language;
    similar->add_option("A", first, "The first word")->required();
    similar->add_option("B", second, "The second word")->required();
    similar->add_option("--language", language, "Fold sound-alikes by this language's rules (en, de, fr, es)");
    similar->callback([&context] {
        context.action = [] {
            // Stays empty without --language, which tells the comparison that no folding language
            // was chosen; an empty string is never passed on as a language.
            std::optional<ns::String> folding;
            if (!language.empty()) folding = ns::String(language);
            const double score = NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(
                ns::String(first), ns::String(second), false, folding);
            // Ample for the documented range, as "100.00" takes 7 bytes with its terminator;
            // snprintf would cut longer output instead of overrunning. A score of 66.667 prints as
            // 66.67.
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.2f", score);
            std::cout << buffer << "\n";
            return 0;
        };
    });
}

void registerTextCommands(CLI::App& app, HostContext& context) {
    auto* text = app.add_subcommand("text", "Text tools: decode and encode files, ranges at a caret, hyphenation, similarity");
    // Exactly one subcommand must follow, so a bare "velmora text" is a usage error and not a
    // silent success.
    text->require_subcommand(1);
    registerDecode(*text, context);
    registerRanges(*text, context);
    registerHyphenate(*text, context);
    registerSimilar(*text, context);
    registerTextEncode(*text, context);
    registerTextSearch(*text, context);
}

// Passes the register function on by pointer; nothing in this file calls it directly.
CommandGroup textCommandsGroup("text", registerTextCommands);

}  // namespace

}  // namespace velmora
