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
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NYXStyleValues.hpp"

#include "bench/ChildProcess.hpp"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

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

// Plain Markdown prose of at least `bytes` bytes.
std::string makeMarkdownProse(std::size_t bytes) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                        "elit", "sed", "do", "eiusmod", "tempor"};
    std::mt19937 random(11);
    std::string prose;
    for (int line = 0; prose.size() < bytes; ++line) {
        if (line % 20 == 0) prose += "\n## ";
        else if (line % 10 == 5) prose += "- ";
        for (int word = 0; word < 12; ++word) {
            std::string part = words[random() % std::size(words)];
            if (random() % 40 == 0) part = "*" + part + "*";
            prose += part + (word < 11 ? " " : "\n");
        }
        if (line % 5 == 4) prose += "\n";
    }
    return prose;
}

}  // namespace

int main() {
    auto base = ui::Font::fontWithName_size("HelveticaNeue", 18);
    const ns::Dictionary baseAttributes{{ns::FontAttributeName, base}};
    // The peer reads the same markup as Markdown (its emphasis and headings
    // are spelled alike) and writes HTML, in a child of its own.
    const std::string cmark = bench::findTool("cmark");
    std::filesystem::create_directories("/tmp/velmora-bench");
    std::printf("%8s %10s %12s %12s %12s %10s %12s %10s %12s\n", "MB", "runs", "write MB/s", "read MB/s", "html MB/s",
                "peak MB", "cmark MB/s", "cmark MB", "prose MB/s");
    for (double megabytes : {1.0, 5.0, 10.0}) {
        auto styled = makeStyledText(static_cast<size_t>(megabytes * 1024 * 1024 * 0.8), *base);

        auto start = std::chrono::steady_clock::now();
        const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(styled, *base);
        const double writeSeconds = secondsSince(start);
        const double markupMB = static_cast<double>(markup.UTF8String().size()) / (1024.0 * 1024.0);

        start = std::chrono::steady_clock::now();
        auto read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(*NSString_NYXAdditions::removeZVMarkdownTag(markup),
                                                                              baseAttributes);
        const double readSeconds = secondsSince(start);

        start = std::chrono::steady_clock::now();
        const ns::String html = NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(markup, "Benchmark", *base);
        const double htmlSeconds = secondsSince(start);

        bench::ChildRun peer, prosePeer;
        if (!cmark.empty()) {
            const std::string file = "/tmp/velmora-bench/markup.md";
            const std::string bytes = markup.UTF8String();
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            peer = bench::runChildQuietly({cmark, file});
            const std::string proseFile = "/tmp/velmora-bench/prose.md";
            const std::string prose = makeMarkdownProse(bytes.size());
            std::ofstream(proseFile, std::ios::binary).write(prose.data(), static_cast<std::streamsize>(prose.size()));
            prosePeer = bench::runChildQuietly({cmark, proseFile});
        }
        std::printf("%8.2f %10ld %12.1f %12.1f %12.1f %10ld %12.1f %10.1f %12.1f%s\n", markupMB,
                    static_cast<long>(read.runs().count()), markupMB / writeSeconds, markupMB / readSeconds,
                    markupMB / htmlSeconds, peakMemoryMB(), peer.seconds > 0 ? markupMB / peer.seconds : 0.0,
                    peer.peakMegabytes, prosePeer.seconds > 0 ? markupMB / prosePeer.seconds : 0.0,
                    read.isEqualToAttributedString(styled) && html.length() > 0 ? "" : "  (round trip differs!)");
    }
    return 0;
}
