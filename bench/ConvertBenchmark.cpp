// "velmora convert" in a child process on generated documents of 1 MB and
// 8 MB in every input format, to every output format, beside pandoc (plain
// text from markdown, HTML, RTF, DOCX, ODT and EPUB; markdown to HTML5, RTF
// and EPUB 2) and LibreOffice for DOC and PDF when they are installed.
// Prints seconds, MB/s, the child's peak memory and the ratio to the peer.
// Usage: ConvertBenchmark [megabytes…]   (default 1 8)
#include "bench/ChildProcess.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Repeats one numbered sentence between the given markers until the text has at least the wanted
// bytes. The last paragraph is kept whole, so the result can run over by less than one paragraph,
// and the markup stays balanced.
std::string paragraphs(std::size_t bytes, const char* open, const char* close, const char* bold, const char* boldEnd) {
    std::string out;
    for (int n = 0; out.size() < bytes; ++n)
        out += std::string(open) + "Paragraph " + std::to_string(n) + " tells of " + bold + "bold" + boldEnd +
               " words, caf\xC3\xA9s and the weather of the long summer evenings by the sea." + close;
    return out;
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before a child process reads it.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The inputs of one size; formats made by other programs only when they are installed.
std::map<std::string, fs::path> makeInputs(const fs::path& folder, std::size_t bytes, const std::string& pandoc,
                                           const std::string& soffice) {
    // Maps a format name to its file. A format that could not be made has no entry, and main then
    // leaves it out.
    std::map<std::string, fs::path> inputs;
    fs::create_directories(folder);
    write(folder / "in.txt", paragraphs(bytes, "", "\n\n", "", ""));
    // Not an input of its own: it is the source from which pandoc makes the DOCX, ODT and EPUB
    // files, and main times pandoc on it.
    write(folder / "in.md", paragraphs(bytes, "", "\n\n", "**", "**"));
    // The same paragraphs as the markdown file; the closing comment is what sets this one apart.
    write(folder / "in.markup.txt", paragraphs(bytes, "", "\n\n", "**", "**") + "<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->");
    write(folder / "in.html", "<html><body>" + paragraphs(bytes, "<p>", "</p>\n", "<b>", "</b>") + "</body></html>");
    write(folder / "in.rtf", "{\\rtf1\\ansi " + paragraphs(bytes, "", "\\par\n", "{\\b ", "}") + "}");
    inputs["text"] = folder / "in.txt";
    inputs["markup"] = folder / "in.markup.txt";
    inputs["html"] = folder / "in.html";
    inputs["rtf"] = folder / "in.rtf";
    if (!pandoc.empty()) {
        for (const char* format : {"docx", "odt", "epub"}) {
            const fs::path out = folder / (std::string("in.") + format);
            if (bench::runChildQuietly({pandoc, (folder / "in.md").string(), "-o", out.string()}).succeeded) inputs[format] = out;
        }
    }
    // The DOC and PDF files are converted from the DOCX one, so they need both programs and a
    // successful DOCX run before.
    if (!soffice.empty() && inputs.count("docx")) {
        for (const char* format : {"doc", "pdf"}) {
            if (bench::runChildQuietly({soffice, "--headless", "--convert-to", format, "--outdir", folder.string(),
                                        inputs["docx"].string()}).succeeded)
                inputs[format] = folder / (std::string("in.") + format);
        }
    }
    return inputs;
}

// A peer time of 0 means there is nothing to compare with. The ratio is the peer's time over ours,
// so above 1 we are faster: 2 s against 0.5 s prints 4.0x.
void report(const std::string& label, const bench::ChildRun& run, double megabytes, double peerSeconds) {
    std::printf("%-34s %8.3f s %8.2f MB/s %8.1f MB peak", label.c_str(), run.seconds, megabytes / run.seconds, run.peakMegabytes);
    if (peerSeconds > 0) std::printf("   peer %8.3f s  ratio %6.1fx", peerSeconds, peerSeconds / run.seconds);
    if (!run.succeeded) std::printf("   (failed)");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {1, 8};
    const std::string velmora = VELMORA_PATH, pandoc = bench::findTool("pandoc"), soffice = bench::findTool("soffice");
    // The process id keeps two runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("velmora-convert-bench-" + std::to_string(getpid()));
    // Names the pandoc reader for each input format. DOC and PDF are absent on purpose of the
    // lookup below: they go to LibreOffice, so a format has one peer at most.
    const std::map<std::string, std::string> pandocReaders = {{"text", "markdown"}, {"markup", "markdown"}, {"html", "html"},
                                                              {"rtf", "rtf"},       {"docx", "docx"},       {"odt", "odt"},
                                                              {"epub", "epub"}};
    for (double megabytes : sizes) {
        // The name keeps only the whole part of the size: 1.5 gives the folder "1".
        const fs::path folder = root / std::to_string(static_cast<int>(megabytes));
        auto inputs = makeInputs(folder, static_cast<std::size_t>(megabytes * 1024 * 1024), pandoc, soffice);
        std::printf("== %.2f MB inputs\n", megabytes);
        // The map is sorted by format name, so the report runs from doc to text whatever the order
        // in which the files were made.
        for (const auto& [format, path] : inputs) {
            double peer = 0;
            if (!pandoc.empty() && pandocReaders.count(format))
                peer = bench::runChildQuietly({pandoc, "-f", pandocReaders.at(format), "-t", "plain", path.string(), "-o",
                                               (folder / "peer.txt").string()}).seconds;
            if (!soffice.empty() && (format == "doc" || format == "pdf"))
                peer = bench::runChildQuietly({soffice, "--headless", "--convert-to", "txt", "--outdir", (folder / "lo").string(),
                                               path.string()}).seconds;
            // Taken from the file itself, since a DOCX or EPUB is compressed and can be far from
            // the nominal size. The MB/s figures refer to these bytes.
            const double inputMegabytes = static_cast<double>(fs::file_size(path)) / (1024 * 1024);
            for (const char* to : {"txt", "markup", "html", "enml", "pdf"}) {
                const fs::path out = folder / (std::string("out.") + to);
                // The home lies inside the temporary folder, so the measured runs do not use the
                // user's own, and it is shared by all conversions.
                auto run = bench::runChildQuietly({velmora, "--home", (root / "home").string(), "convert", path.string(), "--to", to,
                                                   "-o", out.string(), "--lossy"});
                // The peer was timed writing plain text, so its time is shown only beside our txt
                // output.
                report(format + " -> " + to, run, inputMegabytes, std::string(to) == "txt" ? peer : 0);
            }
        }
        // Pandoc's own times for writing other formats are printed as separate lines, without a
        // ratio, as they start from the markdown file.
        if (!pandoc.empty()) {
            for (const char* to : {"html5", "rtf", "epub2"}) {
                auto run = bench::runChildQuietly({pandoc, (folder / "in.md").string(), "-t", to, "-o", (folder / (std::string("peer.") + to)).string()});
                std::printf("%-34s %8.3f s %8.1f MB peak\n", (std::string("pandoc markdown -> ") + to).c_str(), run.seconds, run.peakMegabytes);
            }
        }
    }
    // Removes the inputs, the outputs and the temporary home together, after the last size.
    fs::remove_all(root);
    return 0;
}
