// Markup to HTML page at 1, 5 and 10 MB: prose lines with a styled word every
// few words (bold, italic, both, underline, strike-through, highlights, sub-
// and superscript), a heading now and then, list items, escapes and
// characters HTML must escape. Prints MB/s of the conversion, and the peak
// memory of the whole job (read the file, convert, write the page as UTF-8)
// in a child of its own, beside cmark turning the same file into HTML, and
// Markdown prose of the same size.
//
//   MarkupHTMLBenchmark            the table
//   MarkupHTMLBenchmark FILE       (the child) converts FILE, writes the page to stdout
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include "bench/BenchmarkSupport.hpp"
#include "bench/ChildProcess.hpp"
#include "bench/MarkdownProse.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

std::string makeMarkup(std::size_t bytes) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "a\\*b", "\\{x\\}",
                                        "élan",  "naïve", "R&D",   "1<2", "tempor"};
    static const char* const styles[][2] = {{"**", "**"},   {"*", "*"},           {"***", "***"},    {"{_", "_}"},
                                            {"{-", "-}"},   {"{#", "#}"},         {"{green#", "#}"}, {"{blue#", "#}"},
                                            {"{sub#", "#}"}, {"{sup#", "#}"}};
    std::mt19937 random(7);
    std::string markup;
    markup.reserve(bytes + 256);
    for (int line = 0; markup.size() < bytes; ++line) {
        if (line % 20 == 0) markup += std::string(1 + random() % 3, '#') + " ";
        else if (line % 10 == 5) markup += "• ";
        for (int word = 0; word < 12; ++word) {
            const std::string text = words[random() % std::size(words)];
            if (line % 20 != 0 && random() % 4 == 0) {
                const auto& style = styles[random() % std::size(styles)];
                markup += style[0] + text + style[1];
            } else {
                markup += text;
            }
            markup += word < 11 ? " " : "\n";
        }
    }
    return markup + "\n" + cZVMarkdownTag.UTF8String() + "\n";
}

// The file in one read into room of its size, as the app reads files.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes;
    ns::reserveLargeBuffer(bytes, static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    bytes.resize(bytes.capacity());
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

int convertFile(const std::string& path) {
    auto base = ui::Font::fontWithName_size("HelveticaNeue", 18);
    const std::string bytes = readFile(path);
    const ns::String page =
        NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(ns::String(bytes), "Benchmark", *base);
    const std::string html = page.UTF8String();
    std::fwrite(html.data(), 1, html.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return convertFile(argv[1]);
    auto base = ui::Font::fontWithName_size("HelveticaNeue", 18);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string cmark = bench::findTool("cmark");
    std::filesystem::create_directories("/tmp/velmora-bench");
    // "ratio": our conversion beside cmark's whole run on the same file;
    // "job/prose": our whole job beside cmark's whole run on Markdown prose
    // of the same size, the text cmark is quickest on.
    std::printf("%8s %12s %12s %10s %12s %10s %8s %12s %10s\n", "MB", "html MB/s", "job MB/s", "job MB", "cmark MB/s",
                "cmark MB", "ratio", "prose MB/s", "job/prose");
    for (double megabytes : {1.0, 5.0, 10.0}) {
        const std::string file = "/tmp/velmora-bench/markup-html.md";
        const std::string proseFile = "/tmp/velmora-bench/markup-html-prose.md";
        double sizeMB = 0, htmlSeconds = 0;
        bool converted = false;
        {
            // The texts of this process are gone before the children start:
            // a forked child's peak memory starts from its parent's.
            const std::string bytes = makeMarkup(static_cast<std::size_t>(megabytes * 1024 * 1024));
            sizeMB = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            const std::string prose = bench::makeMarkdownProse(bytes.size());
            std::ofstream(proseFile, std::ios::binary).write(prose.data(), static_cast<std::streamsize>(prose.size()));

            const ns::String markup(bytes);
            auto start = std::chrono::steady_clock::now();
            const ns::String page = NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(markup, "Benchmark", *base);
            htmlSeconds = bench::secondsSince(start);
            converted = page.length() > 0;
        }

        const bench::ChildRun job = bench::runChildQuietly({self, file});
        bench::ChildRun peer, prosePeer;
        if (!cmark.empty()) {
            peer = bench::runChildQuietly({cmark, file});
            prosePeer = bench::runChildQuietly({cmark, proseFile});
        }
        const double htmlRate = sizeMB / htmlSeconds;
        const double jobRate = sizeMB / job.seconds;
        const double peerRate = peer.seconds > 0 ? sizeMB / peer.seconds : 0.0;
        const double proseRate = prosePeer.seconds > 0 ? sizeMB / prosePeer.seconds : 0.0;
        std::printf("%8.2f %12.1f %12.1f %10.1f %12.1f %10.1f %8.2f %12.1f %10.2f%s\n", sizeMB, htmlRate, jobRate,
                    job.peakMegabytes, peerRate, peer.peakMegabytes, peerRate > 0 ? htmlRate / peerRate : 0.0, proseRate,
                    proseRate > 0 ? jobRate / proseRate : 0.0, job.succeeded && converted ? "" : "  (the job failed!)");
    }
    return 0;
}
