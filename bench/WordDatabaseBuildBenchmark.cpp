// Builds the full English and German word databases from Debian's lists and
// thesauri, prints seconds, rows and bytes, then the median and 95th
// percentile of 10,000 word lookups, completions and corrections on each.
//
//   WordDatabaseBuildBenchmark [OUTPUT_FOLDER]   (default: the system's temporary folder)
#include "bench/BenchmarkSupport.hpp"

#include "Dictionary/Builder/VLNWordDatabaseBuilder.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Language {
    const char* code;
    const char* id;
    const char* words;
    const char* thesaurus;
};

constexpr Language kLanguages[] = {
    {"en", "en_EN", "/usr/share/dict/american-english", "/usr/share/mythes/th_en_US_v2.dat"},
    {"de", "de_DE", "/usr/share/dict/ngerman", "/usr/share/mythes/th_de_DE_v2.dat"},
};

std::vector<ns::String> readWords(const char* path) {
    std::vector<ns::String> words;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) words.push_back(ns::String(line));
    return words;
}

template <class Body>
void measure(const char* what, const std::vector<ns::String>& words, Body body) {
    std::vector<double> micros;
    micros.reserve(words.size());
    for (const auto& word : words) {
        const auto start = std::chrono::steady_clock::now();
        body(word);
        micros.push_back(bench::secondsSince(start) * 1e6);
    }
    std::sort(micros.begin(), micros.end());
    std::printf("  %-22s p50 %8.1f us   p95 %8.1f us\n", what, micros[micros.size() / 2], micros[micros.size() * 95 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
    ns::LogStore::setEchoToStandardError(false);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures as they come, also into a file
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    std::error_code created;
    std::filesystem::create_directories(folder, created);  // a fresh folder of the caller's choice
    for (const auto& language : kLanguages) {
        VLNWordDatabaseBuildOptions options;
        options.language = ns::String(language.code);
        options.wordListPath = ns::String(language.words);
        options.thesaurusPath = ns::String(language.thesaurus);
        const ns::String output(
            (folder / VLNExtendedDictionary::databaseFileNameForLanguage(ns::String(language.code)).UTF8String()).string());
        options.outputPath = output;
        ns::ErrorPtr error;
        const auto report = VLNWordDatabaseBuilder::build(options, &error);
        if (!report) {
            std::fprintf(stderr, "%s: %s\n", language.code, error->localizedDescription().UTF8String().c_str());
            return 1;
        }
        std::printf("%s: built in %.2f s: %zu rows, %zu phrases, %zu links, %llu bytes\n", language.code, report->seconds,
                    report->rows, report->phrases, report->links, static_cast<unsigned long long>(report->bytes));

        // 10,000 words of the list in a fixed random order, asked in the case the app sees most.
        std::vector<ns::String> words = readWords(language.words);
        std::mt19937_64 random(42);
        std::shuffle(words.begin(), words.end(), random);
        words.resize(std::min<std::size_t>(words.size(), 10000));
        VLNExtendedDictionary database(ns::String(language.id), nullptr, output, true);
        measure("lookUpWord", words, [&](const ns::String& w) { (void)database.lookUpWord(w.uppercaseString()); });
        measure("completions (mode 0)", words, [&](const ns::String& w) {
            (void)database.lookUpCompletions_withMode(w.substringToIndex(std::min<ns::Integer>(w.length(), 3)), 0);
        });
        measure("lookUpSuggestions", words, [&](const ns::String& w) { (void)database.lookUpSuggestions(w); });
    }
    return 0;
}
