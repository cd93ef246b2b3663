// "velmora text search" of a rare word and "velmora text replace" of it in an
// 8 MB text, beside grep and sed doing the same, in child processes: the
// median of five runs each, the peak memory and the ratio to the peer
// (the goal: at or below 2). Then a search with a regular expression
// ("grep:[a-z]+ed\b", every word ending in "ed") in N MB and in 4 N MB beside
// grep -o -i -E: a pattern linear in the text must finish within the file
// limit, however many match steps the whole text takes.
//
//   TextCommandsBenchmark [--folder DIR] [--megabytes N]
#include "bench/ChildProcess.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 5;

// Sentences of common words, the rare word once in the middle; with
// `pastTenses` also verbs ending in "ed".
void writeText(const fs::path& path, std::size_t bytes, bool pastTenses = false) {
    static const char* const kWords[] = {"the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with",
                                         "be", "by", "on", "not", "this", "are", "or", "from", "at", "which", "but", "have",
                                         "walked", "talked", "opened", "closed"};
    const std::size_t choices = std::size(kWords) - (pastTenses ? 0 : 4);
    std::string text;
    unsigned seed = 12345;
    bool placed = false;
    while (text.size() < bytes) {
        for (int word = 0; word < 12; ++word) {
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % choices];
            text += word == 11 ? ".\n" : " ";
        }
        if (!placed && text.size() > bytes / 2) {
            text += "Here the zyzzogeton word appears.\n";
            placed = true;
        }
    }
    std::ofstream(path, std::ios::binary) << text;
}

struct Median {
    double seconds = 0;
    double peakMegabytes = 0;
    bool succeeded = true;
};

Median median(const std::vector<std::string>& command) {
    std::vector<double> seconds;
    Median out;
    for (int run = 0; run <= kRuns; ++run) {
        const auto child = bench::runChildQuietly(command);
        out.succeeded = out.succeeded && child.succeeded;
        out.peakMegabytes = std::max(out.peakMegabytes, child.peakMegabytes);
        if (run > 0) seconds.push_back(child.seconds);  // the first warms the caches
    }
    std::sort(seconds.begin(), seconds.end());
    out.seconds = seconds[seconds.size() / 2];
    return out;
}

void report(const char* what, const Median& ours, const char* peerName, const Median& peer) {
    std::printf("%-34s %8.3f s %8.1f MB   %-6s %8.3f s %8.1f MB   ratio %5.2f%s\n", what, ours.seconds, ours.peakMegabytes,
                peerName, peer.seconds, peer.peakMegabytes, ours.seconds / peer.seconds,
                ours.succeeded && peer.succeeded ? "" : "  (a run failed)");
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = "/tmp/velmora-bench-text";
    int megabytes = 8;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[++i];
        else if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::max(1, std::atoi(argv[++i]));
    }
    fs::create_directories(folder);
    const fs::path text = folder / "text.txt";
    writeText(text, static_cast<std::size_t>(megabytes) * 1024 * 1024);
    const std::string velmora = VELMORA_PATH, grep = bench::findTool("grep"), sed = bench::findTool("sed");
    const std::string home = (folder / "home").string();
    std::printf("%d MB of text, one rare word; median of %d runs after a warm-up\n", megabytes, kRuns);
    const Median search = median({velmora, "--home", home, "text", "search", text.string(), "zyzzogeton"});
    if (!grep.empty()) report("velmora text search", search, "grep", median({grep, "-b", "-o", "zyzzogeton", text.string()}));
    const Median replace = median({velmora, "--home", home, "text", "replace", text.string(), "zyzzogeton", "plain"});
    if (!sed.empty()) report("velmora text replace", replace, "sed", median({sed, "s/zyzzogeton/plain/g", text.string()}));
    for (int size : {megabytes, 4 * megabytes}) {
        const fs::path prose = folder / ("prose-" + std::to_string(size) + "m.txt");
        writeText(prose, static_cast<std::size_t>(size) * 1024 * 1024, true);
        // Both print every hit into a file: grep stops at the first hit when
        // its output is /dev/null.
        const std::string hits = (folder / "hits.txt").string();
        const Median pattern = median({"/bin/sh", "-c",
                                       "exec '" + velmora + "' --home '" + home + "' text search '" + prose.string() +
                                           "' 'grep:[a-z]+ed\\b' > '" + hits + "'"});
        const std::string what = "velmora text search grep:, " + std::to_string(size) + " MB";
        if (!grep.empty()) {
            report(what.c_str(), pattern, "grep",
                   median({"/bin/sh", "-c", "exec '" + grep + "' -o -b -i -E '[a-z]+ed\\b' '" + prose.string() + "' > '" + hits + "'"}));
        }
    }
    if (grep.empty() || sed.empty()) std::printf("grep or sed is not installed: no comparison\n");
    return 0;
}
