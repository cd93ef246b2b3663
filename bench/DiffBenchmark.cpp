// The text diff on pairs of long texts, beside GNU diff (line mode) on the
// same files: 1, 5 and 20 MB of prose lines with 0.1 %, 1 % and 10 % of the
// lines changed, two unrelated texts, and the pathological pairs (one
// character repeated, no line feeds). Each diff runs in a child process, so
// its time includes reading and decoding the files and its peak memory is its
// own; the pathological pairs end at the diff's time budget.
//
//   DiffBenchmark [--folder DIR] [--sizes 1,5,20]
//   DiffBenchmark --diff OLD NEW      (the measured child: prints runs and distance)
#include "Platform/Foundation/Values/String.hpp"
#include "Toolkit/Diff/NYXTextDiff.hpp"
#include "bench/ChildProcess.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Several words hold letters that take two bytes in UTF-8, so byte counts and character counts of
// the generated text differ and the decoding has real work to do.
const char* const kWords[] = {
    "the",    "of",      "and",     "to",      "in",      "water",  "river",   "bridge",  "morning", "über",
    "Brücke", "während", "Straße",  "été",     "café",    "niño",   "piña",    "azúcar",  "quick",   "brown",
    "fox",    "jumps",   "over",    "lazy",    "dog",     "house",  "garden",  "window",  "letter",  "paper",
    "reads",  "writes",  "slowly",  "quietly", "because", "before", "after",   "between", "under",   "about",
    "light",  "shadow",  "harbour", "station", "ticket",  "friend", "evening", "weather", "green",   "yellow",
};

// The seed fixes the whole sequence of words, so the same calls in the same order give the same
// text again. An extra pick() anywhere shifts all that follows.
class Prose {
public:
    explicit Prose(unsigned seed) : pRandom(seed) {}

    // The line feed is part of the returned line; writeFile() counts on it being the last byte.
    std::string line() {
        std::string text;
        // 6 to 16 words, since pick() can return its maximum.
        const std::size_t words = 6 + pick(10);
        for (std::size_t i = 0; i < words; ++i) {
            if (i) text += ' ';
            text += kWords[pick(std::size(kWords) - 1)];
        }
        text += pick(3) == 0 ? ".\n" : ",\n";
        return text;
    }
    // Both ends are included, so an index into a container needs its size minus one; for an empty
    // container that would wrap round to a huge number.
    std::size_t pick(std::size_t maximum) { return std::uniform_int_distribution<std::size_t>(0, maximum)(pRandom); }

private:
    std::mt19937 pRandom;
};

std::vector<std::string> proseLines(unsigned seed, std::size_t bytes) {
    Prose prose(seed);
    std::vector<std::string> lines;
    // Counts bytes, line feeds included, and stops after the line that reaches the target, so the
    // text may run over by part of a line.
    for (std::size_t total = 0; total < bytes;) {
        lines.push_back(prose.line());
        total += lines.back().size();
    }
    return lines;
}

// Changes `share` of the lines: most get a word replaced, some are dropped
// and some new lines come in.
std::vector<std::string> changedLines(std::vector<std::string> lines, double share, unsigned seed) {
    Prose prose(seed);
    // The fraction is cut off: 12,345 lines at 0.01 give 123 changes. An empty list gives none, so
    // the pick below never sees a size of zero at the start.
    const auto count = static_cast<std::size_t>(static_cast<double>(lines.size()) * share);
    for (std::size_t change = 0; change < count; ++change) {
        // Picked from the current size, because earlier changes may have removed or added lines.
        // The same line can come up twice, so the share is an upper bound on the lines touched.
        const std::size_t at = prose.pick(lines.size() - 1);
        // Six equal outcomes: one drops a line, one adds a line, four edit one in place.
        switch (prose.pick(5)) {
        case 0: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 1: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), prose.line()); break;
        default: {
            std::string& line = lines[at];
            // The search starts somewhere in the first half of the line. The insertion goes before
            // the space found, so "the fox" becomes "the changed fox"; without a space it goes to
            // the front. Either way the final line feed stays last.
            const std::size_t space = line.find(' ', prose.pick(line.size() / 2));
            line.insert(space == std::string::npos ? 0 : space, " changed");
        }
        }
    }
    return lines;
}

void writeFile(const fs::path& path, const std::vector<std::string>& lines, bool withLineFeeds = true) {
    std::ofstream out(path, std::ios::binary);
    // A copy of each line, so that flattening leaves the caller's list intact: makePairs() writes
    // the same list both ways.
    for (std::string line : lines) {
        // Swaps one byte for another, so the flat file is as long as the one with line feeds. The
        // line must not be empty.
        if (!withLineFeeds) line.back() = ' ';
        out << line;
    }
}

struct Pair {
    std::string name;
    fs::path oldFile, newFile;
};

// Writes the pairs of one size unless they are there from an earlier run.
std::vector<Pair> makePairs(const fs::path& folder, std::size_t megabytes) {
    const std::string size = std::to_string(megabytes) + "MB";
    auto path = [&](const std::string& name) { return folder / (size + "-" + name + ".txt"); };
    std::vector<Pair> pairs = {
        {size + " 0.1%", path("base"), path("changed-0.1")},
        {size + " 1%", path("base"), path("changed-1")},
        {size + " 10%", path("base"), path("changed-10")},
        {size + " unrelated", path("base"), path("unrelated")},
        {size + " no line feeds 1%", path("base-flat"), path("changed-1-flat")},
        {size + " one char repeated", path("repeated"), path("repeated-changed")},
    };
    // The file written last stands for the whole set, so it has to stay last. After a change to
    // the generator, the old files are still used until they are deleted.
    if (fs::exists(path("repeated-changed"))) return pairs;
    const std::size_t bytes = megabytes * 1000 * 1000;
    const std::vector<std::string> base = proseLines(1, bytes);
    writeFile(path("base"), base);
    writeFile(path("base-flat"), base, false);
    writeFile(path("changed-0.1"), changedLines(base, 0.001, 2));
    // Kept for two files, so the flat pair carries the same edits as the 1 % pair.
    const std::vector<std::string> onePercent = changedLines(base, 0.01, 3);
    writeFile(path("changed-1"), onePercent);
    writeFile(path("changed-1-flat"), onePercent, false);
    writeFile(path("changed-10"), changedLines(base, 0.1, 4));
    writeFile(path("unrelated"), proseLines(5, bytes));
    std::string repeated(bytes, 'a');
    std::ofstream(path("repeated"), std::ios::binary) << repeated;
    // Places 17, 1014, 2011 and so on: 1,003 changed characters in 1,000,000.
    for (std::size_t at = 17; at < repeated.size(); at += 997) repeated[at] = 'b';
    std::ofstream(path("repeated-changed"), std::ios::binary) << repeated;
    return pairs;
}

int diffFiles(const char* oldPath, const char* newPath) {
    auto read = [](const char* path) {
        std::string bytes(fs::file_size(path), '\0');
        std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return ns::String(std::string_view(bytes));
    };
    const ns::String oldText = read(oldPath);
    const ns::String newText = read(newPath);
    const auto runs = NYXTextDiff::diff(oldText.view(), newText.view());
    // The exit code is how the parent process learns that there was no result.
    if (!runs) return 1;
    std::printf("%zu runs, distance %zu\n", runs->size(), NYXTextDiff::distance(runs));
    return 0;
}

std::vector<std::size_t> parseSizes(const std::string& list) {
    std::vector<std::size_t> sizes;
    std::stringstream stream(list);
    // An item that does not start with a number, such as the empty one in "1,,5", makes stoul
    // throw.
    for (std::string item; std::getline(stream, item, ',');) sizes.push_back(std::stoul(item));
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before anything else, so the measured child neither creates folders nor starts
    // children of its own.
    if (argc == 4 && std::strcmp(argv[1], "--diff") == 0) return diffFiles(argv[2], argv[3]);
    fs::path folder = "/tmp/velmora-bench/diff";
    std::vector<std::size_t> sizes = {1, 5, 20};
    // Stops one short of the end, so a flag always has a value after it; a flag in last place is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[++i];
        else if (std::strcmp(argv[i], "--sizes") == 0) sizes = parseSizes(argv[++i]);
    }
    fs::create_directories(folder);
    // The running program's own path on Linux, which holds whatever the working directory or
    // argv[0].
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string gnuDiff = bench::findTool("diff");
    std::printf("%-24s %9s  %8s %8s %7s  %8s %8s  %6s\n", "pair", "input MB", "ours s", "ours MB", "×input",
                "diff s", "diff MB", "×diff");
    for (std::size_t megabytes : sizes) {
        for (const Pair& pair : makePairs(folder, megabytes)) {
            // Binary megabytes, while the files are sized in decimal ones: a 1MB pair shows as
            // about 1.9.
            const double input =
                static_cast<double>(fs::file_size(pair.oldFile) + fs::file_size(pair.newFile)) / (1024.0 * 1024.0);
            const bench::ChildRun ours = bench::runChildQuietly({self, "--diff", pair.oldFile, pair.newFile});
            bench::ChildRun peer;
            // GNU diff exits 1 for files that differ: its figures count all the same.
            if (!gnuDiff.empty()) peer = bench::runChildQuietly({gnuDiff, pair.oldFile, pair.newFile});
            // Without a time for GNU diff the last ratio prints as 0.0 instead of dividing by
            // zero.
            std::printf("%-24s %9.1f  %8.3f %8.1f %7.1f  %8.3f %8.1f  %6.1f%s\n", pair.name.c_str(), input,
                        ours.seconds, ours.peakMegabytes, ours.peakMegabytes / input, peer.seconds, peer.peakMegabytes,
                        peer.seconds > 0 ? ours.seconds / peer.seconds : 0.0, ours.succeeded ? "" : "  (failed)");
        }
    }
    return 0;
}
