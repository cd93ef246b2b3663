// Reading text of undeclared encoding, beside iconv told the encoding: 10 MB
// of UTF-8, UTF-16LE, Windows Latin 1 and Mac OS Roman prose, each decoded
// by our detection and scoring and written out as UTF-8, in a child process
// so that its peak memory is its own.
//
//   DecodingBenchmark [--folder DIR] [--megabytes N] [--runs N]
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "bench/BenchmarkSupport.hpp"
#include "bench/ChildProcess.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Sample {
    const char* file;
    ns::StringEncoding encoding;
    const char* iconvName;
};

const Sample kSamples[] = {
    {"utf8.txt", ns::UTF8StringEncoding, "UTF-8"},
    {"utf16le.txt", ns::UTF16LittleEndianStringEncoding, "UTF-16LE"},
    {"windows-1252.txt", ns::WindowsCP1252StringEncoding, "WINDOWS-1252"},
    {"mac-roman.txt", ns::MacOSRomanStringEncoding, "MACINTOSH"},
};

// Prose with Windows line ends; the Mac OS Roman sample keeps to the letters
// that encoding has (no typographic quotes, which it spells differently).
void makeSample(const fs::path& path, ns::StringEncoding encoding, size_t megabytes) {
    ns::String paragraph = bench::sampleText(1);
    std::u16string units = paragraph.utf16();
    if (!units.empty() && units.back() == u'\n') units.back() = u'\r', units.push_back(u'\n');
    std::u16string text;
    while (text.size() < megabytes * 1000 * 1000) text += units;
    auto bytes = ns::String(std::move(text)).dataUsingEncoding(encoding);
    if (!bytes) return;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->bytes()), bytes->length());
}

int decodeOne(const char* path) {
    auto data = ns::Data::dataWithContentsOfFile_error(ns::String(path), nullptr);
    if (!data) return 1;
    ns::StringEncoding used{};
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&*data, &used, nullptr);
    if (!text) return 1;
    ns::utf8::write(std::cout, text->view());
    std::fprintf(stderr, "%u\n", static_cast<unsigned>(used));
    return 0;
}

// One command's figures over several runs: the median time, the median
// processor time (user and system, which a busy machine does not inflate
// as it does the time) and the largest peak memory.
struct Figures {
    double seconds = 0;
    double processorSeconds = 0;
    double peakMegabytes = 0;
    bool succeeded = true;
};

double processorSecondsOfChildren() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Figures measure(const std::vector<std::string>& command, int runs) {
    Figures figures;
    std::vector<double> seconds, processorSeconds;
    for (int run = 0; run < runs; ++run) {
        const double before = processorSecondsOfChildren();
        const bench::ChildRun child = bench::runChildQuietly(command);
        processorSeconds.push_back(processorSecondsOfChildren() - before);
        seconds.push_back(child.seconds);
        figures.peakMegabytes = std::max(figures.peakMegabytes, child.peakMegabytes);
        figures.succeeded = figures.succeeded && child.succeeded;
    }
    figures.seconds = median(seconds);
    figures.processorSeconds = median(processorSeconds);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0) return decodeOne(argv[2]);
    fs::path folder = "/tmp/velmora-bench/decoding";
    size_t megabytes = 10;
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[++i];
        else if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::stoul(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::stoi(argv[++i]));
    }
    fs::create_directories(folder);
    // Made in a child, so the measuring parent stays small: a forked
    // child's peak memory starts from its parent's.
    if (pid_t maker = fork(); maker == 0) {
        for (const Sample& sample : kSamples) {
            const fs::path path = folder / (std::to_string(megabytes) + "-" + sample.file);
            if (!fs::exists(path)) makeSample(path, sample.encoding, megabytes);
        }
        _exit(0);
    } else {
        waitpid(maker, nullptr, 0);
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string iconv = bench::findTool("iconv");
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("median of %d runs; load average %.2f; cpu s = user + system time of the process\n", runs, load[0]);
    std::printf("%-18s %6s  %8s %8s %8s  %8s %8s %8s  %6s %9s\n", "sample", "MB", "ours s", "cpu s", "peak MB",
                "iconv s", "cpu s", "peak MB", "ratio", "cpu ratio");
    for (const Sample& sample : kSamples) {
        const fs::path path = folder / (std::to_string(megabytes) + "-" + sample.file);
        if (!fs::exists(path)) continue;
        const double size = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
        const Figures ours = measure({self, "--decode", path.string()}, runs);
        Figures peer;
        if (!iconv.empty()) peer = measure({iconv, "-f", sample.iconvName, "-t", "UTF-8", path.string()}, runs);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-18s %6.1f  %8.3f %8.3f %8.1f  %8.3f %8.3f %8.1f  %6.1f %9.1f%s\n", sample.file, size, ours.seconds,
                    ours.processorSeconds, ours.peakMegabytes, peer.seconds, peer.processorSeconds, peer.peakMegabytes,
                    ratio(ours.seconds, peer.seconds), ratio(ours.processorSeconds, peer.processorSeconds),
                    ours.succeeded ? "" : "  (failed)");
    }
    return 0;
}
