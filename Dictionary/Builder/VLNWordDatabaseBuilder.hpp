// Builds a word database file ("WordDB_XX.zvb") honestly from a word list,
// an optional MyThes thesaurus and an optional extras file: one row per word
// or phrase in `wid` order from 1, the project's own sound code in `wss`,
// the thesaurus' synonyms as related ids in `wsw` (";12;40;"), and the
// multi-word keys and synonyms as phrases, the source of next words.
//
// The file is written to a temporary file beside the target and renamed
// over it only when complete; a failed build leaves neither behind.
//
// Example:
//   VLNWordDatabaseBuildOptions options;
//   options.language = u"de";
//   options.wordListPath = u"/usr/share/dict/ngerman";
//   options.thesaurusPath = ns::String(u"/usr/share/mythes/th_de_DE_v2.dat");
//   options.subsetPrefixes = {u"Haus"};
//   options.outputPath = u"/tmp/WordDB_DE.zvb";
//   auto report = VLNWordDatabaseBuilder::build(options, &error);
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct VLNWordDatabaseBuildOptions {
    ns::String language;  // "en", "de", "fr", "es" or a language id such as "de_DE"
    ns::String wordListPath;
    std::optional<ns::String> thesaurusPath;
    std::optional<ns::String> extrasPath;
    // Keeps only words and thesaurus keys that begin with one of these (any case).
    std::vector<ns::String> subsetPrefixes;
    // Keeps a reproducible random sample of this many words of the list;
    // thesaurus keys are kept when their word is.
    std::optional<std::size_t> sampleSize;
    std::uint64_t seed = 0;
    ns::String outputPath;
};

struct VLNWordDatabaseBuildReport {
    std::size_t rows = 0;
    std::size_t phrases = 0;  // rows holding a blank
    std::size_t links = 0;    // related ids over all rows
    std::size_t skippedLines = 0;
    std::size_t droppedWords = 0;
    double seconds = 0;
    std::uint64_t bytes = 0;
};

class VLNWordDatabaseBuilder {
public:
    // The language id whose rules code the file ("de" -> "de_DE"); nil for
    // a language without a word database.
    static std::optional<ns::String> languageIDForLanguage(const ns::String& language);
    static std::optional<VLNWordDatabaseBuildReport> build(const VLNWordDatabaseBuildOptions& options,
                                                          ns::ErrorPtr* error);
};
