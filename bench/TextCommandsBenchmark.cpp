// "velmora text search" and "velmora text replace" beside grep and sed doing
// the same, whole processes taking turns (ours, the peer's, ours, …): per row
// the median time, the processor time (user and system, which a busy machine
// inflates less) and the peak memory of each, and the ratio of the times.
//
// The texts are generated prose of common words in sentences that start with
// a capital, a few words with accents among them, and 31 places of the rare
// word "zyzzogeton" spread through it (of which every fourth capitalised).
// Rows, at each size (1, 8 and 32 MB by default; replace at 8 and 32):
//   - search of the rare word ignoring case (beside grep -b -o -i), and with
//     --case (beside grep -b -o);
//   - search with a regular expression, "grep:[a-z]+ed\b" (every word ending
//     in "ed", about one word in nine), both writing their hits into a file:
//     grep stops at the first hit when its output is /dev/null;
//   - replace of the rare word (31 hits) and of a common word ("walked", one
//     word in 28, and "the", one word in 14) beside sed s/…/…/g.
// A user's pattern linear in the text must finish within the file limit,
// however many match steps the whole text takes.
//
//   TextCommandsBenchmark [--folder DIR] [--runs N] [--velmora PROGRAM] [--sizes 1,8,32] [--rows search,case,grep,replace]
#include "bench/ChildProcess.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRarePlaces = 31;

// Sentences of twelve common words, the first capitalised, and the rare word
// at `kRarePlaces` places spread evenly.
void writeText(const fs::path& path, std::size_t bytes) {
    static const char* const kWords[] = {"the",    "of",     "and",    "to",     "in",   "is",   "that", "for",   "it",    "as",
                                         "was",    "with",   "be",     "by",     "on",   "not",  "this", "are",   "or",    "from",
                                         "at",     "which",  "but",    "have",   "walked", "talked", "opened", "closed"};
    static const char* const kAccented[] = {"café", "naïve", "Straße", "élan"};
    std::string text;
    text.reserve(bytes + 256);
    unsigned seed = 12345;
    int placed = 0;
    while (text.size() < bytes) {
        for (int word = 0; word < 12; ++word) {
            seed = seed * 1103515245u + 12345u;
            const unsigned pick = (seed >> 16) % 1000;
            std::string next = pick < 5 ? kAccented[pick % std::size(kAccented)] : kWords[pick % std::size(kWords)];
            if (word == 0) next[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(next[0])));
            text += next;
            text += word == 11 ? ".\n" : " ";
        }
        if (placed < kRarePlaces && text.size() > bytes * static_cast<std::size_t>(2 * placed + 1) / (2 * kRarePlaces)) {
            text += placed % 4 == 3 ? "Here the Zyzzogeton word appears.\n" : "Here the zyzzogeton word appears.\n";
            ++placed;
        }
    }
    std::ofstream(path, std::ios::binary) << text;
}

void report(const std::string& what, const bench::ChildRun& ours, const char* peerName, const bench::ChildRun& peer) {
    std::printf("%-40s %7.3f s %7.3f cpu %7.1f MB   %-4s %7.3f s %7.3f cpu %6.1f MB   ratio %5.2f%s\n", what.c_str(),
                ours.seconds, ours.processorSeconds, ours.peakMegabytes, peerName, peer.seconds, peer.processorSeconds,
                peer.peakMegabytes, ours.seconds / peer.seconds, ours.succeeded && peer.succeeded ? "" : "  (a run failed)");
    std::fflush(stdout);
}

std::vector<int> numbers(const char* list) {
    std::vector<int> out;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');) out.push_back(std::max(1, std::atoi(part.c_str())));
    return out;
}

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = "/tmp/velmora-bench-text";
    int runs = 5;
    std::string velmora = VELMORA_PATH, rows = "search,case,grep,replace";
    std::vector<int> sizes = {1, 8, 32};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--velmora") == 0) velmora = argv[++i];
        else if (std::strcmp(argv[i], "--sizes") == 0) sizes = numbers(argv[++i]);
        else if (std::strcmp(argv[i], "--rows") == 0) rows = argv[++i];
    }
    const auto wanted = [&](const char* row) { return ("," + rows + ",").find("," + std::string(row) + ",") != std::string::npos; };
    const std::string grep = bench::findTool("grep"), sed = bench::findTool("sed");
    if (grep.empty() || sed.empty()) {
        std::printf("grep or sed is not installed (apt-get install grep sed): no comparison\n");
        return 1;
    }
    fs::create_directories(folder);
    const std::string home = (folder / "home").string(), hits = (folder / "hits.txt").string();
    std::printf("%s\nmedians of %d runs in turn with the peer; time, processor time, peak memory\n", velmora.c_str(), runs);
    for (int size : sizes) {
        const fs::path text = folder / ("prose-" + std::to_string(size) + "m.txt");
        if (!fs::exists(text)) writeText(text, static_cast<std::size_t>(size) * 1024 * 1024);
        const std::string mb = std::to_string(size) + " MB";
        auto row = [&](const std::string& what, std::vector<std::string> ours, const char* peerName, std::vector<std::string> peer) {
            const auto medians = bench::medianChildRuns({std::move(ours), std::move(peer)}, runs);
            report(what, medians[0], peerName, medians[1]);
        };
        const std::vector<std::string> command = {velmora, "--home", home, "text"};
        auto velmoraText = [&](std::vector<std::string> rest) {
            std::vector<std::string> out = command;
            out.insert(out.end(), rest.begin(), rest.end());
            return out;
        };
        if (wanted("search"))
            row("search a rare word, " + mb, velmoraText({"search", text.string(), "zyzzogeton"}), "grep",
                {grep, "-b", "-o", "-i", "zyzzogeton", text.string()});
        if (wanted("case"))
            row("search a rare word --case, " + mb, velmoraText({"search", text.string(), "zyzzogeton", "--case"}), "grep",
                {grep, "-b", "-o", "zyzzogeton", text.string()});
        if (wanted("grep")) {
            row("search grep:[a-z]+ed\\b, " + mb,
                {"/bin/sh", "-c",
                 "exec " + inQuotes(velmora) + " --home " + inQuotes(home) + " text search " + inQuotes(text.string()) +
                     " 'grep:[a-z]+ed\\b' > " + inQuotes(hits)},
                "grep", {"/bin/sh", "-c", "exec " + inQuotes(grep) + " -o -b -i -E '[a-z]+ed\\b' " + inQuotes(text.string()) + " > " + inQuotes(hits)});
        }
        if (wanted("replace") && size >= 8) {
            for (const char* word : {"zyzzogeton", "walked", "the"}) {
                row("replace " + std::string(word) + ", " + mb, velmoraText({"replace", text.string(), word, "plain"}), "sed",
                    {sed, "s/" + std::string(word) + "/plain/g", text.string()});
            }
        }
    }
    return 0;
}
