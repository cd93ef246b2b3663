// Text extraction speed and peak memory on large generated documents, beside
// other command-line extractors (pandoc, antiword, unrtf, pdftotext) when they
// are installed.
//
//   extraction_benchmark [--folder DIR] [--ours-only] [--side-by-side] [--with-unrtf]
//
// Makes a 20 MB DOCX, DOC, RTF and PDF in DIR (default /tmp/velmora-bench)
// unless they exist, then extracts each in a child process and prints MB/s
// and the child's peak resident memory. Files made elsewhere (say, the DOCX
// converted to DOC by a word processor) can be put in DIR under the same
// names: large.docx, large.doc, large.rtf, large.pdf.
//
// Then DOC and RTF of 1 and 8 MB side by side with catdoc (when installed):
// ours does what "velmora extract" does (extraction, the DOC post-processing,
// the text printed as UTF-8), the median of three runs of each, with the time
// and processor-time ratios and both peaks (--side-by-side: this table alone),
// then "velmora convert" of the DOC files to text as a process of its own,
// start-up included, beside catdoc. Delete sized-*.doc
// made before the generated FIB carried fcMin and fcMac: catdoc reads those
// as empty. unrtf runs only
// with --with-unrtf: it takes minutes on the 20 MB file.
#include "Formats/Converters/WordPostProcessing.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "Formats/Testing/CompoundFileWriter.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "bench/ChildProcess.hpp"

#include <minizip/zip.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kTargetSize = 20u * 1024 * 1024;

// Words of pseudo-random letters: text that compresses about as badly as
// prose does.
class WordSource {
public:
    std::string next() {
        std::string word;
        int letters = 2 + static_cast<int>(step() % 9);
        for (int i = 0; i < letters; ++i) word.push_back(static_cast<char>('a' + step() % 26));
        return word;
    }

private:
    std::uint32_t step() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::uint32_t state_ = 12345;
};

void makeDocx(const fs::path& path) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) return;
    auto add = [&](const char* name, const std::string& bytes) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(archive);
    };
    // A complete minimal package, so that other readers accept it too.
    const std::string wordNamespace = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    add("[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>");
    add("_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>");
    add("word/settings.xml", "<w:settings " + wordNamespace + "/>");
    add("word/styles.xml", "<w:styles " + wordNamespace + "/>");
    zip_fileinfo info{};
    zipOpenNewFileInZip64(archive, "word/document.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 1);
    WordSource words;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + wordNamespace + "><w:body>";
    while (fs::file_size(path) < kTargetSize) {
        xml += "<w:p><w:r><w:t xml:space=\"preserve\">";
        for (int i = 0; i < 60; ++i) xml += words.next() + (i % 17 == 0 ? " &lt;&amp;&gt; " : " ");
        xml += "</w:t></w:r></w:p>";
        if (xml.size() > (1 << 20)) {
            zipWriteInFileInZip(archive, xml.data(), static_cast<unsigned>(xml.size()));
            xml.clear();
        }
    }
    xml += "</w:body></w:document>";
    zipWriteInFileInZip(archive, xml.data(), static_cast<unsigned>(xml.size()));
    zipCloseFileInZip(archive);
    zipClose(archive, nullptr);
}

void makeDoc(const fs::path& path, std::uintmax_t targetSize = kTargetSize) {
    formats::testing::WordDocumentLayout layout;
    WordSource words;
    for (int p = 0; p < 20; ++p) {
        std::u16string text;
        while (text.size() < targetSize / 20 - 600) {
            for (char c : words.next()) text.push_back(static_cast<char16_t>(c));
            text.push_back(p % 3 == 0 ? 0x93 : u' ');  // a curly quote now and then
        }
        text.push_back(u'\r');
        layout.paragraphs.push_back({text, p % 4 == 1, 0});
    }
    auto bytes = formats::testing::buildWordDocument(layout);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Paragraphs of words with code-page and Unicode escapes now and then.
void makeRtf(const fs::path& path, std::uintmax_t targetSize = kTargetSize) {
    std::ofstream out(path, std::ios::binary);
    out << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times;}}\n";
    WordSource words;
    std::uintmax_t written = 0;
    while (written < targetSize) {
        std::string paragraph = "{\\pard ";
        for (int i = 0; i < 80; ++i) {
            paragraph += words.next();
            paragraph += i % 13 == 0 ? " caf\\'e9 \\u8364? " : " ";
        }
        paragraph += "\\par}\n";
        out << paragraph;
        written += paragraph.size();
    }
    out << "}\n";
}

// Pages of one compressed content stream each, with lines of text placed by
// the positioning operators.
void makePdf(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "%PDF-1.4\n";
    WordSource words;
    int object = 1;
    while (static_cast<std::uintmax_t>(out.tellp()) < kTargetSize) {
        std::string content = "BT\n/F1 11 Tf\n72 720 Td\n";
        for (int line = 0; line < 50; ++line) {
            content += "0 -14 TD\n[(";
            for (int i = 0; i < 10; ++i) content += words.next() + " ";
            content += ") -250 (" + words.next() + ")] TJ\n";
        }
        content += "ET\n";
        uLongf size = compressBound(static_cast<uLong>(content.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
                 static_cast<uLong>(content.size()));
        packed.resize(size);
        out << object++ << " 0 obj\n<< /Length " << packed.size() << " /Filter /FlateDecode >>\nstream\r\n"
            << packed << "\r\nendstream\nendobj\n";
    }
    out << "trailer\n<< >>\n%%EOF\n";
}

// Prints throughput and peak memory of the command run in a child.
void measure(const std::string& label, const fs::path& file, std::vector<std::string> command) {
    const bench::ChildRun run = bench::runChildQuietly(std::move(command));
    const double seconds = run.seconds;
    double megabytes = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    std::printf("%-28s %-12s %7.1f MB  %7.2f s  %8.1f MB/s  peak %7.1f MB%s\n", label.c_str(),
                file.filename().c_str(), megabytes, seconds, megabytes / seconds,
                run.peakMegabytes, run.succeeded ? "" : "  (failed)");
}

double processorSecondsOfChildren() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One command's median run of three, the fastest machine noise and the
// slowest alike set aside, and its median processor time (user and system,
// which a busy machine inflates less than the time).
struct MedianRun {
    bench::ChildRun run;
    double processorSeconds = 0;
};

MedianRun medianRun(const std::vector<std::string>& command) {
    std::vector<bench::ChildRun> runs;
    std::vector<double> processorSeconds;
    for (int i = 0; i < 3; ++i) {
        const double before = processorSecondsOfChildren();
        runs.push_back(bench::runChildQuietly(command));
        processorSeconds.push_back(processorSecondsOfChildren() - before);
    }
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    std::sort(processorSeconds.begin(), processorSeconds.end());
    return {runs[1], processorSeconds[1]};
}

constexpr std::uintmax_t kSideBySideMegabytes[] = {1, 8};

fs::path sizedFile(const fs::path& folder, const char* kind, std::uintmax_t megabytes) {
    return folder / ("sized-" + std::to_string(megabytes) + "mb." + kind);
}

void makeSizedFiles(const fs::path& folder) {
    for (std::uintmax_t megabytes : kSideBySideMegabytes) {
        if (fs::path doc = sizedFile(folder, "doc", megabytes); !fs::exists(doc)) makeDoc(doc, megabytes << 20);
        if (fs::path rtfFile = sizedFile(folder, "rtf", megabytes); !fs::exists(rtfFile)) makeRtf(rtfFile, megabytes << 20);
    }
    if (fs::path doc = folder / "small.doc"; !fs::exists(doc)) makeDoc(doc, 20 << 10);
    if (fs::path rtfFile = folder / "small.rtf"; !fs::exists(rtfFile)) makeRtf(rtfFile, 4 << 10);
}

// "velmora convert FILE --to txt" as the person runs it, start-up
// included (the launcher, the lean program, its libraries), beside catdoc.
void compareConvertWithCatdoc(const fs::path& folder, const std::string& catdoc) {
    const std::string home = (folder / "convert-home").string();
    std::printf("\n%-26s %5s | %8s %8s %9s | %8s %8s | %s\n", "", "size", "ours s", "cpu s", "peak MB", "catdoc s", "cpu s",
                "time, cpu ours/catdoc");
    for (std::uintmax_t megabytes : kSideBySideMegabytes) {
        const fs::path file = sizedFile(folder, "doc", megabytes);
        const double size = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
        const MedianRun ours = medianRun({VELMORA_PATH, "--home", home, "convert", file.string(), "--to", "txt"});
        const MedianRun peer = medianRun({catdoc, file.string()});
        std::printf("%-26s %5.1f | %8.3f %8.3f %9.1f | %8.3f %8.3f | %.2f, %.2f%s\n", "velmora convert doc --to txt", size,
                    ours.run.seconds, ours.processorSeconds, ours.run.peakMegabytes, peer.run.seconds, peer.processorSeconds,
                    ours.run.seconds / peer.run.seconds, peer.processorSeconds > 0 ? ours.processorSeconds / peer.processorSeconds : 0.0,
                    ours.run.succeeded ? "" : "  (ours failed)");
    }
}

// DOC and RTF at 1 and 8 MB: ours beside catdoc in one table.
void compareWithCatdoc(const fs::path& folder, const std::string& self) {
    const std::string catdoc = bench::findTool("catdoc");
    // What our extracting child holds with next to nothing to extract (a
    // file of a few kilobytes of each kind, which loads the same code and
    // converters): the part of a peak that does not grow with the file.
    std::printf("\n\"above\" is (peak - our peak on a file of a few KB of that kind) / file size\n");
    std::printf("%-4s %5s | %8s %8s %8s %9s %6s | %8s %8s %8s %9s | %s\n", "", "size", "ours s", "cpu s", "MB/s", "peak MB",
                "above", "catdoc s", "cpu s", "MB/s", "peak MB", "time, cpu ours/catdoc");
    for (const char* kind : {"doc", "rtf"}) {
        const fs::path small = folder / (std::string("small.") + kind);
        const double floorMegabytes = medianRun({self, "--extract-readable", small.string()}).run.peakMegabytes;
        for (std::uintmax_t megabytes : kSideBySideMegabytes) {
            fs::path file = sizedFile(folder, kind, megabytes);
            double size = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
            const MedianRun ours = medianRun({self, "--extract-readable", file.string()});
            std::printf("%-4s %5.1f | %8.3f %8.3f %8.1f %9.1f %6.1f |", kind, size, ours.run.seconds, ours.processorSeconds,
                        size / ours.run.seconds, ours.run.peakMegabytes, (ours.run.peakMegabytes - floorMegabytes) / size);
            if (catdoc.empty()) {
                std::printf(" %37s | -\n", "(catdoc not installed)");
                continue;
            }
            const MedianRun peer = medianRun({catdoc, file.string()});
            std::printf(" %8.3f %8.3f %8.1f %9.1f | %.2f, %.2f%s%s\n", peer.run.seconds, peer.processorSeconds,
                        size / peer.run.seconds, peer.run.peakMegabytes, ours.run.seconds / peer.run.seconds,
                        peer.processorSeconds > 0 ? ours.processorSeconds / peer.processorSeconds : 0.0,
                        ours.run.succeeded ? "" : "  (ours failed)", peer.run.succeeded ? "" : "  (catdoc failed)");
        }
    }
    if (!catdoc.empty()) compareConvertWithCatdoc(folder, catdoc);
}

// What "velmora extract" does with the file: extraction, the DOC and DOCX
// post-processing, the text printed.
int extractReadable(const char* path) {
    formats::TextParser parser;
    formats::TextExtraction result = parser.extractTextOfFile(ns::String(path));
    if (result.error) return 1;
    if (result.format == formats::cTextFormatDOC || result.format == formats::cTextFormatDOCX) {
        std::atomic<bool> cancel{false};
        const auto markers = VLNWordMarkers::localized();
        ns::MutableString extracted;  // handed over without a copy, as the command does
        static_cast<ns::String&>(extracted) = std::move(result.text);
        auto text = result.format == formats::cTextFormatDOC
                        ? VLNWordPostProcessing::processDOC(std::move(extracted.mutableUTF16()), markers, cancel)
                        : VLNWordPostProcessing::processDOCX(std::move(extracted.mutableUTF16()), markers, cancel);
        if (text) result.text = ns::String(std::move(*text));
    }
    // A piece at a time, as the command prints.
    ns::utf8::write(std::cout, result.text.utf16());
    std::cout << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--extract") == 0) {
        formats::TextParser parser;
        auto result = parser.extractTextOfFile(ns::String(argv[2]));
        std::printf("%ld characters\n", static_cast<long>(result.text.length()));
        return result.error ? 1 : 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--extract-readable") == 0) return extractReadable(argv[2]);
    fs::path folder = "/tmp/velmora-bench";
    bool oursOnly = false, sideBySideOnly = false, withUnrtf = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) folder = argv[++i];
        if (std::strcmp(argv[i], "--ours-only") == 0) oursOnly = true;
        if (std::strcmp(argv[i], "--side-by-side") == 0) sideBySideOnly = true;
        if (std::strcmp(argv[i], "--with-unrtf") == 0) withUnrtf = true;
    }
    fs::create_directories(folder);
    fs::path docx = folder / "large.docx";
    fs::path doc = folder / "large.doc";
    fs::path rtfFile = folder / "large.rtf";
    fs::path pdf = folder / "large.pdf";
    // Made in a child, so the measuring parent stays small: a forked
    // child's peak memory starts from its parent's.
    if (pid_t maker = fork(); maker == 0) {
        if (!fs::exists(docx)) makeDocx(docx);
        if (!fs::exists(doc)) makeDoc(doc);
        if (!fs::exists(rtfFile)) makeRtf(rtfFile);
        if (!fs::exists(pdf)) makePdf(pdf);
        makeSizedFiles(folder);
        _exit(0);
    } else {
        waitpid(maker, nullptr, 0);
    }

    std::string self = fs::read_symlink("/proc/self/exe").string();
    if (sideBySideOnly) {
        compareWithCatdoc(folder, self);
        return 0;
    }
    for (const fs::path& file : {docx, doc, rtfFile, pdf}) measure("velmora extract", file, {self, "--extract", file.string()});
    if (oursOnly) return 0;
    compareWithCatdoc(folder, self);
    std::printf("\n");
    if (std::string pandoc = bench::findTool("pandoc"); !pandoc.empty()) {
        measure("pandoc -t plain", docx, {pandoc, "-t", "plain", docx.string()});
    }
    if (std::string antiword = bench::findTool("antiword"); !antiword.empty()) {
        measure("antiword", doc, {antiword, doc.string()});
    }
    if (std::string unrtf = bench::findTool("unrtf"); withUnrtf && !unrtf.empty()) {
        measure("unrtf --text", rtfFile, {unrtf, "--text", rtfFile.string()});
    }
    if (std::string pdftotext = bench::findTool("pdftotext"); !pdftotext.empty()) {
        measure("pdftotext", pdf, {pdftotext, pdf.string(), "-"});
    }
    return 0;
}
