// "velmora edit" as a user runs it: one whole process per session, each in a
// fresh home, the median of a few runs (wall time and peak memory).
//   - Size: a session of only a caret step on texts of 1 to 8 MB (the page's
//     loads and the end of editing add the text to the corpus), and 400
//     keystrokes into 64 KB and into 1 MB (goal: 1 MB at most 1.5 times 64 KB).
//   - Long paragraph: KEYS keystrokes (2000 unless given) into the middle of
//     one 100 KB paragraph and into the middle of 100 KB of short paragraphs,
//     the sessions' ratio, and the cost of a key (the session's processor
//     time less that of the same session without keys, over KEYS; goal: the
//     long paragraph's at most 1.5 times the short paragraphs'). On a busy
//     machine a few hundred keys are lost in the noise of the whole process:
//     give more keys.
//
//   EditSessionBenchmark [--folder DIR] [--runs N] [--largest MB] [--keys KEYS] [--velmora PROGRAM]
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

int kRuns = 3;
std::string velmora = VELMORA_PATH;
constexpr int kKeys = 400;
int paragraphKeys = 2000;

// Lines of 6 to 14 common words, numbered so that no two are alike; with
// `oneParagraph` the lines are joined by spaces into a single paragraph.
void writeText(const fs::path& path, std::size_t bytes, bool oneParagraph) {
    static const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "while",
                                         "editors", "write", "long", "texts", "about", "many", "things", "every", "day"};
    std::string text;
    unsigned seed = 4242;
    for (int line = 0; text.size() < bytes; ++line) {
        seed = seed * 1103515245u + 12345u;
        const int words = 6 + static_cast<int>((seed >> 16) % 9);
        for (int word = 0; word < words; ++word) {
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % std::size(kWords)];
            text += ' ';
        }
        text += std::to_string(line) + (oneParagraph ? ". " : ".\n");
    }
    std::ofstream(path, std::ios::binary) << text << '\n';
}

fs::path writeSteps(const fs::path& folder, const std::string& name, long caret, int keys) {
    const fs::path path = folder / name;
    std::ofstream steps(path);
    steps << "caret " << caret << '\n';
    for (int key = 0; key < keys; ++key) steps << "type " << static_cast<char>('a' + key % 26) << '\n';
    return path;
}

// The run of median time among kRuns, each in a fresh home: the corpus a
// run stores must not reach the next.
bench::ChildRun session(const fs::path& folder, const fs::path& text, const fs::path& steps) {
    const std::string home = (folder / "home").string();
    const std::string command = "rm -rf '" + home + "' && exec '" + velmora + "' --home '" + home + "' edit '" + text.string() +
                                "' --steps '" + steps.string() + "'";
    return bench::medianChildRuns({{"/bin/sh", "-c", command}}, kRuns).front();
}

void row(const std::string& what, const bench::ChildRun& m) {
    std::printf("%-44s %8.3f s (processor %6.3f s) %8.1f MB%s\n", what.c_str(), m.seconds, m.processorSeconds, m.peakMegabytes,
                m.succeeded ? "" : "  (a run failed)");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = "/tmp/velmora-bench-edit";
    int largest = 8;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0) kRuns = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--largest") == 0) largest = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--velmora") == 0) velmora = argv[++i];
        else if (std::strcmp(argv[i], "--keys") == 0) paragraphKeys = std::max(1, std::atoi(argv[++i]));
    }
    fs::create_directories(folder);
    std::printf("velmora edit, whole process, fresh home; median of %d runs\n", kRuns);

    const fs::path caretOnly = writeSteps(folder, "caret.steps", 1000, 0);
    const fs::path typing = writeSteps(folder, "type.steps", 1000, kKeys);
    bench::ChildRun previous;
    for (int megabytes = 1; megabytes <= largest; megabytes *= 2) {
        const fs::path text = folder / ("lines-" + std::to_string(megabytes) + "m.txt");
        writeText(text, static_cast<std::size_t>(megabytes) << 20, false);
        const bench::ChildRun m = session(folder, text, caretOnly);
        row("caret only, " + std::to_string(megabytes) + " MB", m);
        if (megabytes > 1) std::printf("%44s ×%.2f per doubling\n", "", m.seconds / previous.seconds);
        previous = m;
    }
    const fs::path small = folder / "lines-64k.txt", large = folder / "lines-1m.txt";
    writeText(small, 64 << 10, false);
    const bench::ChildRun keysSmall = session(folder, small, typing), keysLarge = session(folder, large, typing);
    row("400 keys, 64 KB", keysSmall);
    row("400 keys, 1 MB", keysLarge);
    std::printf("1 MB / 64 KB: %.2f (goal at most 1.5)\n\n", keysLarge.seconds / keysSmall.seconds);

    const fs::path shortParagraphs = folder / "short-100k.txt", longParagraph = folder / "paragraph-100k.txt";
    writeText(shortParagraphs, 100 << 10, false);
    writeText(longParagraph, 100 << 10, true);
    const fs::path middleKeys = writeSteps(folder, "middle.steps", 50 << 10, paragraphKeys);
    const fs::path middleOnly = writeSteps(folder, "middle-caret.steps", 50 << 10, 0);
    double perKey[2], sessions[2];
    const fs::path texts[2] = {shortParagraphs, longParagraph};
    const char* names[2] = {"short paragraphs", "one paragraph"};
    for (int which = 0; which < 2; ++which) {
        const bench::ChildRun without = session(folder, texts[which], middleOnly);
        const bench::ChildRun with = session(folder, texts[which], middleKeys);
        row(std::string("caret only, 100 KB of ") + names[which], without);
        row(std::to_string(paragraphKeys) + " keys in the middle, 100 KB of " + names[which], with);
        sessions[which] = with.seconds;
        perKey[which] = (with.processorSeconds - without.processorSeconds) / paragraphKeys;
        std::printf("%44s %8.3f ms of processor a key\n", "", perKey[which] * 1e3);
    }
    std::printf("one paragraph / short paragraphs: session %.2f, a key %.2f (goal at most 1.5)\n", sessions[1] / sessions[0],
                perKey[1] / perKey[0]);
    return 0;
}
