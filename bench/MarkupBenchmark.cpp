// Reading and writing large markup documents: a styled text of prose with
// bold, italic, underline, highlights, sub- and superscript, headings and
// list items is written to markup and read back at 1, 5 and 10 MB, printing
// MB/s of each direction and the peak memory; the rates stay flat when both
// directions are linear in the size of the text.
//
// The peer, cmark, reads the same markup as Markdown, and also plain Markdown
// prose of the same size (paragraphs, a heading now and then, list items,
// little emphasis): the markup is dense with emphasis, which costs any
// reader more than prose does.
//
// Every side runs in a child of its own, started from this small parent (a
// forked child's peak memory starts from its parent's): one child makes the
// styled text, writes it and checks the round trip; ours reads the markup
// file (or makes its HTML page) and reports the time of that step alone; the
// peer's time is its whole run. Reads and peers are the median of three.
//
//   markup_benchmark [--folder DIR]
//
// The files go to DIR (default: a folder of this run's own under
// /tmp/velmora-bench, removed at the end, so that runs side by side do not
// overwrite each other's files).
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NYXStyleValues.hpp"

#include "bench/BenchmarkSupport.hpp"
#include "bench/ChildProcess.hpp"
#include "bench/MarkdownProse.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using bench::secondsSince;

ui::FontPtr baseFont() { return ui::Font::fontWithName_size("HelveticaNeue", 18); }

// Prose lines, one in twenty a heading and one in ten a list item, with a
// styled word every few words.
ns::MutableAttributedString makeStyledText(size_t targetUnits, const ui::Font& base) {
    static const char16_t* const words[] = {u"lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur", u"a*b",
                                            u"{x}", u"back\\slash", u"élan", u"#tag", u"naïve"};
    std::mt19937 random(7);
    std::u16string text;
    std::vector<NYXStyledRun> runs;
    int line = 0;
    while (text.size() < targetUnits) {
        const bool heading = line % 20 == 0;
        const int level = heading ? 1 + static_cast<int>(random() % 3) : 0;
        const bool list = line % 10 == 5;
        for (int word = 0; word < 12; ++word) {
            std::u16string part = std::u16string(words[random() % std::size(words)]) + (word < 11 ? u" " : u"");
            if (word == 0 && list) part = u"• " + part;
            NYXStyleValues values;
            values.heading = level;
            values.list = list;
            if (!heading && random() % 4 == 0) {
                values.bold = random() % 2;
                values.italic = random() % 2;
                values.underline = random() % 5 == 0;
                values.highlight = random() % 6 == 0 ? 1 + static_cast<int>(random() % 3) : 0;
                values.script = random() % 9 == 0 ? -1 : 0;
            } else if (heading) {
                values.bold = level < 3;  // the third level's face is not bold
            }
            runs.push_back({ns::MakeRange(static_cast<ns::Integer>(text.size()), static_cast<ns::Integer>(part.size())), values});
            text += part;
        }
        text += u"\n";
        ++line;
    }
    return NYXStyledTextFromRuns(ns::String(std::move(text)), runs, base);
}

// The figures a child hands back through a small file: one line of numbers.
void writeReport(const char* path, const std::string& line) { std::ofstream(path) << line << "\n"; }

std::vector<double> readReport(const fs::path& path) {
    std::ifstream in(path);
    return std::vector<double>(std::istream_iterator<double>(in), std::istream_iterator<double>());
}

ns::String readMarkupFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ns::String(bytes);
}

// Child: makes the styled text of about `megabytes`, writes its markup (the
// time of writing goes to the report), the file and prose of the same size,
// and reads the markup back once to check the round trip.
int makeFiles(double megabytes, const char* markupPath, const char* prosePath, const char* report) {
    auto base = baseFont();
    auto styled = makeStyledText(static_cast<size_t>(megabytes * 1024 * 1024 * 0.8), *base);
    auto start = std::chrono::steady_clock::now();
    const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(styled, *base);
    const double writeSeconds = secondsSince(start);
    const std::string bytes = markup.UTF8String();
    std::ofstream(markupPath, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string prose = bench::makeMarkdownProse(bytes.size());
    std::ofstream(prosePath, std::ios::binary).write(prose.data(), static_cast<std::streamsize>(prose.size()));
    const ns::Dictionary baseAttributes{{ns::FontAttributeName, base}};
    auto read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(*NSString_NYXAdditions::removeZVMarkdownTag(markup),
                                                                          baseAttributes);
    writeReport(report, std::to_string(writeSeconds) + " " + std::to_string(read.runs().count()) + " " +
                            (read.isEqualToAttributedString(styled) ? "1" : "0"));
    return 0;
}

// Child: reads the markup file into styled text; only the markup without
// its marker comment is kept while reading, as a caller holds it.
int readFile(const char* markupPath, const char* report) {
    const ns::Dictionary baseAttributes{{ns::FontAttributeName, baseFont()}};
    auto start = std::chrono::steady_clock::now();
    std::optional<ns::String> body = NSString_NYXAdditions::removeZVMarkdownTag(readMarkupFile(markupPath));
    const double tagSeconds = secondsSince(start);
    start = std::chrono::steady_clock::now();
    auto read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(*body, baseAttributes);
    writeReport(report, std::to_string(tagSeconds + secondsSince(start)) + " " + std::to_string(read.runs().count()));
    return 0;
}

// Child: the HTML page of the markup file.
int htmlFile(const char* markupPath, const char* report) {
    const ns::String markup = readMarkupFile(markupPath);
    auto start = std::chrono::steady_clock::now();
    const ns::String html = NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(markup, "Benchmark", *baseFont());
    writeReport(report, std::to_string(secondsSince(start)) + " " + std::to_string(html.length()));
    return 0;
}

struct Measured {
    double seconds = 0;  // the reported step, or the whole run of a peer
    double peakMegabytes = 0;
    bool succeeded = false;
};

// The median of three runs of the command, by time.
Measured medianOfThree(const std::vector<std::string>& command, const fs::path& report) {
    std::vector<Measured> runs;
    for (int i = 0; i < 3; ++i) {
        fs::remove(report);
        const bench::ChildRun child = bench::runChildQuietly(command);
        Measured measured{child.seconds, child.peakMegabytes, child.succeeded};
        if (!report.empty()) {
            const auto figures = readReport(report);
            measured.succeeded = child.succeeded && !figures.empty();
            if (!figures.empty()) measured.seconds = figures[0];
        }
        runs.push_back(measured);
    }
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    return runs[1];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--make") == 0) return makeFiles(std::atof(argv[2]), argv[3], argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0) return readFile(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--html") == 0) return htmlFile(argv[2], argv[3]);
    fs::path folder = fs::path("/tmp/velmora-bench") / ("markup-" + std::to_string(getpid()));
    bool ownFolder = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) {
            folder = argv[++i];
            ownFolder = false;
        }
    }
    fs::create_directories(folder);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string cmark = bench::findTool("cmark");
    const fs::path report = folder / "markup-report.txt";
    if (double load[3]; getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    // What the reading child holds with nothing to read (its code, the
    // libraries and the font): the part of a peak that does not grow with
    // the text.
    const fs::path emptyFile = folder / "empty.md";
    std::ofstream(emptyFile).flush();
    const double floorMegabytes = medianOfThree({self, "--read", emptyFile.string(), report.string()}, report).peakMegabytes;
    std::printf("peak of reading an empty file: %.1f MB; \"above\" is (peak - that) / input\n", floorMegabytes);
    std::printf("%6s %8s %7s | %7s %7s %7s %7s | %7s %7s | %7s %7s %7s | %7s %7s | %7s %7s | %s\n", "MB", "runs",
                "write", "read", "peak", "x input", "above", "html", "peak", "cmark", "peak", "prose", "read/", "html/", "read/", "html/",
                "(MB/s, MB)");
    std::printf("%6s %8s %7s | %7s %7s %7s %7s | %7s %7s | %7s %7s %7s | %7s %7s | %7s %7s |\n", "", "", "MB/s", "MB/s", "MB", "",
                "",
                "MB/s", "MB", "MB/s", "MB", "MB/s", "cmark", "cmark", "prose", "prose");
    for (double megabytes : {1.0, 5.0, 10.0}) {
        const fs::path markupFile = folder / "markup.md";
        const fs::path proseFile = folder / "prose.md";
        fs::remove(report);
        bench::runChildQuietly({self, "--make", std::to_string(megabytes), markupFile.string(), proseFile.string(),
                                report.string()});
        const auto made = readReport(report);
        if (made.size() < 3) {
            std::printf("%6.2f  (making the markup failed)\n", megabytes);
            continue;
        }
        const double markupMB = static_cast<double>(fs::file_size(markupFile)) / (1024.0 * 1024.0);
        const Measured read = medianOfThree({self, "--read", markupFile.string(), report.string()}, report);
        const Measured html = medianOfThree({self, "--html", markupFile.string(), report.string()}, report);
        Measured peer, prosePeer;
        if (!cmark.empty()) {
            peer = medianOfThree({cmark, markupFile.string()}, {});
            prosePeer = medianOfThree({cmark, proseFile.string()}, {});
        }
        auto rate = [&](const Measured& m) { return m.succeeded && m.seconds > 0 ? markupMB / m.seconds : 0.0; };
        // Ours beside cmark on the same markup, and beside cmark on prose of
        // the same size (the prose file is as large as the markup file).
        auto ratio = [&](const Measured& ours, const Measured& theirs) {
            return theirs.succeeded && ours.seconds > 0 ? theirs.seconds / ours.seconds : 0.0;
        };
        std::printf("%6.2f %8.0f %7.1f | %7.1f %7.1f %7.1f %7.1f | %7.1f %7.1f | %7.1f %7.1f %7.1f | %7.2f %7.2f | %7.2f %7.2f |%s%s\n",
                    markupMB, made[1], markupMB / made[0], rate(read), read.peakMegabytes, read.peakMegabytes / markupMB,
                    (read.peakMegabytes - floorMegabytes) / markupMB,
                    rate(html), html.peakMegabytes, rate(peer), peer.peakMegabytes, rate(prosePeer), ratio(read, peer),
                    ratio(html, peer), ratio(read, prosePeer), ratio(html, prosePeer),
                    made[2] == 1 ? "" : "  (round trip differs!)", cmark.empty() ? "  (cmark not installed)" : "");
    }
    if (ownFolder) fs::remove_all(folder);
    return 0;
}
