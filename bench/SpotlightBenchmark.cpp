// The searchable index: 1,000 documents of 50 KB of generated English text
// are indexed, then 100 word and prefix queries run against the index and,
// for comparison, `grep -rli` over the same texts as files. Prints the
// indexing time, the index file's size and both query times.
#include "bench/BenchmarkSupport.hpp"

#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds a random but repeatable corpus and keeps it twice, as searchable items in memory and as
// text files, so the index and grep see the same words. The items go into a fresh SQLite index in
// batches, then one list of queries drawn from the corpus vocabulary runs first against the index
// and then through grep. One random engine feeds texts and queries in turn, so changing the number
// of draws for the texts changes the queries too. Everything lives in one temporary folder that is
// removed after the figures are printed.
constexpr int cDocuments = 1000;
constexpr std::size_t cDocumentBytes = 50 * 1024;
constexpr int cQueries = 100;

// Built once, on the first call. The order matters: 24 stems times 8 endings fill indexes 0 to
// 191, and the 400 numbered words follow at 192 to 591.
const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> out;
        const char* stems[] = {"garden", "letter", "river",  "window", "summer", "winter", "market", "doctor",
                               "signal", "harbor", "silver", "pocket", "ladder", "forest", "candle", "bridge",
                               "mirror", "thread", "planet", "island", "valley", "meadow", "copper", "lantern"};
        const char* endings[] = {"", "s", "ing", "ed", "er", "ly", "ness", "ful"};
        for (const char* stem : stems)
            for (const char* ending : endings) out.push_back(std::string(stem) + ending);
        // Rare words, each in only a few documents.
        for (int i = 0; i < 400; ++i) out.push_back("zeph" + std::to_string(i) + "yr");
        return out;
    }();
    return words;
}

std::string document(std::mt19937& random) {
    const auto& words = vocabulary();
    // 191 is the last stem word. It must be changed together with the stems or endings in
    // vocabulary().
    std::uniform_int_distribution<std::size_t> common(0, 191);
    std::uniform_int_distribution<std::size_t> any(0, words.size() - 1);
    std::uniform_int_distribution<int> rare(0, 99);
    std::string text;
    while (text.size() < cDocumentBytes) {
        // One draw in 100 picks from the whole vocabulary, the others from the stem words alone.
        text += rare(random) == 0 ? words[any(random)] : words[common(random)];
        // The length so far decides where sentences end: at 99 bytes, 99 % 97 is 2 and a full stop
        // follows, while at 110 bytes the remainder is 13 and a space does.
        text += text.size() % 97 < 6 ? ". " : " ";
    }
    return text;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // The process id keeps the folders of simultaneous runs apart.
    const fs::path folder = fs::temp_directory_path() / ("velmora-spotlight-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "texts");
    std::mt19937 random(7);

    std::vector<svc::SearchableItem> items;
    for (int i = 0; i < cDocuments; ++i) {
        const std::string text = document(random);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // grep reads it.
        std::ofstream(folder / "texts" / ("doc" + std::to_string(i) + ".txt")) << text;
        svc::SearchableItem item;
        item.uniqueIdentifier = ns::String("org.velmora.pindle.local.doc" + std::to_string(i));
        item.domainIdentifier = u"org.velmora.pindle.local";
        item.attributeSet.title = ns::String("Document " + std::to_string(i));
        item.attributeSet.textContent = ns::String(text);
        items.push_back(std::move(item));
    }

    svc::SearchableIndex index(ns::String((folder / "SearchIndex.sqlite").string()));
    auto start = std::chrono::steady_clock::now();
    // The 1,000 items make ten batches. std::min stops the last batch at the end of the list, and
    // copying each batch is part of the measured time.
    for (std::size_t first = 0; first < items.size(); first += 100)
        index.indexSearchableItems(std::vector<svc::SearchableItem>(items.begin() + first, items.begin() + std::min(items.size(), first + 100)));
    const double indexing = bench::secondsSince(start);

    std::vector<std::string> queries;
    const auto& words = vocabulary();
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    for (int i = 0; i < cQueries; ++i) {
        std::string word = words[pick(random)];
        // Even queries are whole words, odd ones the first half but at least three letters:
        // "gardening" gives "gard", and "garden" gives "gar".
        queries.push_back(i % 2 == 0 ? word : word.substr(0, std::max<std::size_t>(3, word.size() / 2)));
    }

    std::size_t found = 0;
    start = std::chrono::steady_clock::now();
    for (const auto& query : queries) {
        ns::ErrorPtr error;
        found += index.search(ns::String(query), 20, &error).size();
    }
    const double searching = bench::secondsSince(start);

    start = std::chrono::steady_clock::now();
    for (const auto& query : queries) {
        // Vocabulary words hold only letters and digits, so single quotes are enough for the
        // shell. The time includes starting a shell and grep for each query.
        const std::string command = "grep -rli -- '" + query + "' '" + (folder / "texts").string() + "' > /dev/null";
        // Only a failure to start the command ends the run; grep's exit status of 1 for no match
        // does not.
        if (std::system(command.c_str()) == -1) return 1;
    }
    const double grepping = bench::secondsSince(start);

    std::printf("documents indexed:      %d x %zu KB\n", cDocuments, cDocumentBytes / 1024);
    std::printf("indexing time:          %.2f s\n", indexing);
    std::printf("index file size:        %.1f MB\n", static_cast<double>(fs::file_size(folder / "SearchIndex.sqlite")) / 1048576.0);
    std::printf("%d queries (index):    %.3f s (%zu hits, at most 20 each)\n", cQueries, searching, found);
    std::printf("%d queries (grep -rli): %.3f s\n", cQueries, grepping);
    std::printf("speed-up:               %.1fx\n", searching > 0 ? grepping / searching : 0.0);
    fs::remove_all(folder);
    return 0;
}
