// The document converter: note-markup (ENML 2) import and export and the
// bytes saving writes (UTF-8, Windows-1252, UTF-16) for generated notes of
// about 1 MB and 8 MB, beside pandoc reading the same body as HTML into plain
// text. Prints MB/s, the ratio to pandoc and peak RSS.
//
//   ConverterBenchmark [--no-pandoc]
#include "bench/BenchmarkSupport.hpp"
#include "bench/ChildProcess.hpp"

#include "Editor/TextRules/VLNTextRules.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// One section of a note: a heading, paragraphs with colours, bold and
// scripts, check boxes and a bullet list, all in the sizes of an editable note.
std::string section(int number) {
    // The number goes into the heading, the check boxes and the list, so sections differ in those
    // places while the paragraphs repeat.
    const std::string n = std::to_string(number);
    std::string body = "<div><span style=\"font-size: 18pt;\">Section " + n + "</span></div>";
    for (int paragraph = 0; paragraph < 3; ++paragraph)
        body += "<div>The quick brown fox jumps over the <b>lazy</b> dog while the reader marks "
                "<span style=\"color: #FF0000;\">this passage</span> and writes x<sup>2</sup> beside H<sub>2</sub>O "
                "in a sentence long enough to wrap over several lines of a page.</div>";
    body += "<div><en-todo checked=\"true\"/>done item " + n + "</div><div><en-todo/>open item " + n + "</div>";
    body += "<ul><li>List item one of section " + n + "</li><li>List item two</li></ul>";
    return body;
}

// Adds whole sections until the target is reached, so no tag is cut off and the size runs over by
// less than one section.
std::string noteBody(std::size_t bytes) {
    std::string body;
    for (int i = 1; body.size() < bytes; ++i) body += section(i);
    return body;
}

double megabytes(std::size_t bytes) { return bytes / 1048576.0; }

// On Linux ru_maxrss is in kilobytes, hence the single division. It is a high-water mark that does
// not fall again, so the figure after the large note also covers the small one.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The times of one note size, which main divides by those of the other size to show how the cost
// grows.
struct Figures {
    double importSeconds = 0, exportSeconds = 0;
};

// Measures one note from import through export to saving, then pandoc on the same body. An empty
// pandoc path skips the comparison.
Figures run(std::size_t target, const std::string& pandoc) {
    // Kept apart from its ENML wrapper because the same body is later put into an HTML page for
    // pandoc.
    const std::string body = noteBody(target);
    const std::string enml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"" +
                             cVLNENML2SystemIdentifier.UTF8String() + "\"><en-note style=\"font-size: 12pt;\">" + body +
                             "</en-note>";
    const double noteMB = megabytes(enml.size());
    std::printf("\n%.1f MB note\n", noteMB);

    VLNTextConverter converter;
    // The source is handed over before the clock starts, so building the string is not counted as
    // import time.
    converter.setPRaw(ns::MutableString(ns::String(enml)));
    auto start = std::chrono::steady_clock::now();
    auto text = converter.convertFromENML2();
    Figures figures;
    figures.importSeconds = bench::secondsSince(start);
    // Export and saving both work on the imported text, so without it the run ends here.
    if (!text) {
        std::printf("  import failed\n");
        return figures;
    }
    // The note counts as editable only if the import set neither of the two lossy flags.
    std::printf("  ENML import   %8.3f s  %8.1f MB/s  (editable: %s)\n", figures.importSeconds, noteMB / figures.importSeconds,
                converter.pStyleIsLossy() || converter.pContentIsLossy() ? "no" : "yes");

    start = std::chrono::steady_clock::now();
    auto exported = converter.convertFromAttributed(text);
    figures.exportSeconds = bench::secondsSince(start);
    // The export speed is measured in bytes written, not in the size of the imported note; a
    // missing result counts as 0 MB.
    const double exportMB = megabytes(exported ? exported->UTF8String().size() : 0);
    std::printf("  ENML export   %8.3f s  %8.1f MB/s of note\n", figures.exportSeconds, exportMB / figures.exportSeconds);

    // Gives the converter the text to save. The save call below takes only an encoding, so this
    // has to come first, and it stays outside the timing.
    converter.updateAttributedString_withBaseFont(text, VLNTextRules::getUserSettingsBaseFont());
    const struct {
        const char* name;
        ns::StringEncoding encoding;
    } encodings[] = {{"UTF-8", ns::UTF8StringEncoding},
                     {"Windows-1252", ns::WindowsCP1252StringEncoding},
                     {"UTF-16", ns::UTF16StringEncoding}};
    for (const auto& encoding : encodings) {
        start = std::chrono::steady_clock::now();
        auto bytes = converter.getDataForRemoteSaving_withEncoding(encoding.encoding);
        const double seconds = bench::secondsSince(start);
        // Each speed refers to the bytes of its own encoding. Plain English letters take two bytes
        // in UTF-16 and one in UTF-8, so equal times show about twice the MB/s for UTF-16.
        const double savedMB = megabytes(bytes ? static_cast<std::size_t>(bytes->length()) : 0);
        std::printf("  save %-12s %8.3f s  %8.1f MB/s  (%.1f MB)\n", encoding.name, seconds, savedMB / seconds, savedMB);
    }
    std::printf("  peak RSS of this program so far: %.0f MB\n", peakMegabytes());

    if (!pandoc.empty()) {
        const std::string path = "/tmp/velmora-converter-bench-" + std::to_string(getpid()) + ".html";
        std::ofstream(path, std::ios::binary) << "<html><body>" << body << "</body></html>";
        // The output is thrown away, but the time still includes starting the process, which the
        // import inside this program does not have.
        const auto child = bench::runChildQuietly({pandoc, "-f", "html", "-t", "plain", "-o", "/dev/null", path});
        // The factor is pandoc's time over the import's: 3 s against 0.1 s prints 30x. The MB/s
        // uses the size of the ENML note for both, so the two speeds compare directly.
        if (child.succeeded)
            std::printf("  pandoc -f html -t plain %8.3f s  %8.2f MB/s  (import is %.0fx as fast; pandoc peak RSS %.0f MB)\n",
                        child.seconds, noteMB / child.seconds, child.seconds / figures.importSeconds, child.peakMegabytes);
        else
            std::printf("  pandoc -f html -t plain: failed\n");
        std::remove(path.c_str());
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // The option is recognised only as the first argument.
    const bool withPandoc = !(argc > 1 && std::strcmp(argv[1], "--no-pandoc") == 0);
    // Registered settings are never written: the settings font, 18-point HelveticaNeue.
    ns::UserDefaults::standardUserDefaults()->registerDefaults(
        {{VLN_Settings_FontFace, ns::String(u"HelveticaNeue")}, {VLN_Settings_FontSize, ns::Integer(18)}});
    // Empty both when the comparison is switched off and when pandoc is not found; only the second
    // case gets a message.
    const std::string pandoc = withPandoc ? bench::findTool("pandoc") : std::string();
    if (withPandoc && pandoc.empty()) std::printf("pandoc is not installed: no comparison\n");
    std::printf("Document converter: note markup and saving\n");
    // The shifts give 1,048,576 and 8,388,608 bytes. The small note goes first so that its peak
    // memory is printed before the large one raises it.
    const Figures small = run(std::size_t{1} << 20, pandoc);
    const Figures large = run(std::size_t{8} << 20, pandoc);
    // Import of 0.05 s and then 0.5 s prints 10.0x, more than the 8x of a cost that grows in step
    // with the size.
    std::printf("\n8 MB against 1 MB: import %.1fx the time, export %.1fx the time (linear would be 8x)\n",
                large.importSeconds / small.importSeconds, large.exportSeconds / small.exportSeconds);
    return 0;
}
