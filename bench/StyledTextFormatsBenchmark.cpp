// Styled-text formats: HTML and RTF import and writing of generated documents
// of about 1 MB and 8 MB (headings, emphasis, lists, highlights, scripts),
// beside pandoc reading the same HTML or RTF as plain text and writing the
// same content from its markdown as HTML or RTF. Prints MB/s, the ratio to
// pandoc and peak RSS.
//
//   StyledTextFormatsBenchmark [--no-pandoc]
#include "bench/BenchmarkSupport.hpp"

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/HTMLWriter.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Platform/Text/RTFWriter.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

// One section of the generated document, as styled text and as the same
// content in pandoc's markdown.
struct Section {
    // Both fields must describe the same content: this program writes from the styled text and
    // pandoc from the markdown, and their times are compared. A change to one in makeSection needs
    // its counterpart in the other.
    ns::MutableAttributedString text;
    std::string markdown;
};

// The number appears only in the heading and the list items, so sections differ in size by a few
// digits at most. makeDocument relies on this when it works out how many it needs.
Section makeSection(int number) {
    const auto body = ui::Font::fontWithName_size(u"HelveticaNeue", 17);
    const auto bold = ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 17);
    const auto italic = ui::Font::fontWithName_size(u"HelveticaNeue-Italic", 17);
    const auto heading = ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 24);
    static const auto highlight = ui::Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75);
    static const auto list = [] {
        auto style = std::make_shared<ui::MutableParagraphStyle>();
        style->setHeadIndent(36);
        return style->copy();
    }();
    Section section;
    // Each call appends one run with its own attributes. A paragraph ends only where the
    // characters contain a newline, so the pieces below join into one line.
    auto add = [&](const std::string& characters, ns::Dictionary attributes) {
        section.text.appendAttributedString(ns::AttributedString(ns::String(characters), attributes));
    };
    const std::string n = std::to_string(number);
    add("Section " + n + "\n", {{ns::FontAttributeName, heading}});
    section.markdown += "# Section " + n + "\n\n";
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        add("The quick brown fox jumps over the ", {{ns::FontAttributeName, body}});
        add("lazy", {{ns::FontAttributeName, italic}});
        add(" dog while the ", {{ns::FontAttributeName, body}});
        add("bold", {{ns::FontAttributeName, bold}});
        add(" reader marks ", {{ns::FontAttributeName, body}});
        add("this passage", {{ns::FontAttributeName, body}, {ns::BackgroundColorAttributeName, highlight}});
        add(" and writes x", {{ns::FontAttributeName, body}});
        add("2", {{ns::FontAttributeName, body}, {ns::SuperscriptAttributeName, 1}});
        add(" beside H", {{ns::FontAttributeName, body}});
        // The sign chooses the direction: 1 raises the 2 of x^2^, and -1 lowers the 2 of H~2~O.
        add("2", {{ns::FontAttributeName, body}, {ns::SuperscriptAttributeName, -1}});
        add("O in a sentence long enough to wrap over several lines of a page.\n", {{ns::FontAttributeName, body}});
        section.markdown += "The quick brown fox jumps over the *lazy* dog while the **bold** reader marks "
                            "[this passage]{.mark} and writes x^2^ beside H~2~O in a sentence long enough to wrap "
                            "over several lines of a page.\n\n";
    }
    for (int item = 1; item <= 3; ++item) {
        // In the styled text the bullet is literal characters between tabs, with the indent in the
        // paragraph style; the markdown marks the same item with "- ".
        add("\t•\tList item " + std::to_string(item) + " of section " + n + "\n",
            {{ns::FontAttributeName, body}, {ns::ParagraphStyleAttributeName, list}});
        section.markdown += "- List item " + std::to_string(item) + " of section " + n + "\n";
    }
    // The blank line ends the list, so that the next section's "# " line is read as a heading.
    section.markdown += "\n";
    return section;
}

// A document whose HTML page has about `bytes` bytes.
Section makeDocument(std::size_t bytes) {
    ns::MutableAttributedString two = makeSection(1).text;
    two.appendAttributedString(makeSection(2).text);
    // The difference between a page of two sections and a page of one is what a section adds,
    // without the fixed frame of the page. With a frame F and a section S it is (F + 2S) - (F + S)
    // = S.
    const std::size_t perSection = ui::HTMLWriter::pageFromAttributedString(two).size() -
                                   ui::HTMLWriter::pageFromAttributedString(makeSection(1).text).size();
    Section document;
    // The division rounds down and the 1 makes up for it, so there is at least one section. If a
    // section took 2,000 bytes, 1 MB would give 524 + 1 = 525 sections, or 1,050,000 bytes.
    for (std::size_t i = 1; i <= bytes / perSection + 1; ++i) {
        Section section = makeSection(static_cast<int>(i));
        document.text.appendAttributedString(section.text);
        document.markdown += section.markdown;
    }
    return document;
}

double peakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark, so it does not fall when
    // memory is freed; for RUSAGE_CHILDREN it is that of the largest child waited for.
    return usage.ru_maxrss / 1024.0;
}

double megabytes(std::size_t bytes) { return bytes / 1048576.0; }

// Seconds pandoc takes to convert the file, nil when it is missing or fails.
// RTF output is written standalone ("-s"), as a document.
std::optional<double> timePandoc(const char* from, const char* to, const std::string& path) {
    // Started before the fork, so pandoc's figure includes process start and reading the file,
    // while this program's own figures cover only calls on data in memory.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Looks pandoc up in PATH and returns only on failure. The closing null needs the cast
        // because a variadic call does not convert it to a pointer type.
        execlp("pandoc", "pandoc", "-s", "-f", from, "-t", to, "-o", "/dev/null", path.c_str(), static_cast<char*>(nullptr));
        // Leaves without running exit handlers or flushing the stdio buffers copied from the
        // parent, which would print pending output twice. The parent sees 127 as a failed run.
        _exit(127);
    }
    int status = 0;
    // The order of the tests matters: after a failed fork child is -1, which waitpid would take as
    // any child, and status means something only once waitpid has returned this child. Death by a
    // signal counts as failure too.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return bench::secondsSince(start);
}

// Seconds for one document size. run fills the fields by position, HTML before RTF and import
// before writing, so their order must match its return statement.
struct Figures {
    double importSeconds, writeSeconds, rtfImportSeconds, rtfWriteSeconds;
};

// The RTF side of one document; the seconds of import and writing.
std::pair<double, double> runRTF(const Section& document, bool withPandoc) {
    // Writing comes first because the import reads the text it produces. Both rates are therefore
    // based on the size of that same RTF.
    auto start = std::chrono::steady_clock::now();
    const std::string rtf = ui::RTFWriter::documentFromAttributedString(document.text);
    const double writeSeconds = bench::secondsSince(start);
    start = std::chrono::steady_clock::now();
    ns::ErrorPtr error;
    auto text = ui::RTFReader().read(rtf, nullptr, &error);
    const double importSeconds = bench::secondsSince(start);
    if (!text) std::printf("RTF import failed: %s\n", error->description().UTF8String().c_str());
    const double rtfMB = megabytes(rtf.size());
    std::printf("  %.1f MB RTF document\n", rtfMB);
    std::printf("  RTF import    %8.3f s  %8.1f MB/s\n", importSeconds, rtfMB / importSeconds);
    std::printf("  RTF writing   %8.3f s  %8.1f MB/s\n", writeSeconds, rtfMB / writeSeconds);
    // Covers everything up to here, including the building of the document and the HTML work that
    // run does before this call.
    std::printf("  peak RSS of this program so far: %.0f MB\n", peakMegabytes(RUSAGE_SELF));
    if (withPandoc) {
        // The process id separates simultaneous runs.
        const std::string rtfPath = "/tmp/velmora-bench-" + std::to_string(getpid()) + ".rtf";
        const std::string markdownPath = "/tmp/velmora-bench-" + std::to_string(getpid()) + "-rtf.md";
        std::ofstream(rtfPath, std::ios::binary) << rtf;
        std::ofstream(markdownPath, std::ios::binary) << document.markdown;
        // The ratio is pandoc's time over ours: 2 s against 0.1 s prints 20x.
        if (auto seconds = timePandoc("rtf", "plain", rtfPath)) {
            std::printf("  pandoc -f rtf -t plain       %8.3f s  %8.2f MB/s  (import is %.0fx as fast)\n", *seconds,
                        rtfMB / *seconds, *seconds / importSeconds);
        } else {
            std::printf("  pandoc -f rtf -t plain: not installed or failed\n");
        }
        // The MB/s here count markdown, which is pandoc's input, and so cannot be set beside the
        // RTF writing rate above. The ratio can, as both times are for the same content.
        if (auto seconds = timePandoc("markdown", "rtf", markdownPath)) {
            std::printf("  pandoc -s -f markdown -t rtf %8.3f s  %8.2f MB/s of markdown  (writing is %.0fx as fast)\n",
                        *seconds, megabytes(document.markdown.size()) / *seconds, *seconds / writeSeconds);
        } else {
            std::printf("  pandoc -s -f markdown -t rtf: not installed or failed\n");
        }
        std::remove(rtfPath.c_str());
        std::remove(markdownPath.c_str());
    }
    return {importSeconds, writeSeconds};
}

// Generates the document once and uses it for HTML and then RTF, so both formats are measured on
// equal content. Generation stays outside the timed parts.
Figures run(std::size_t target, bool withPandoc) {
    const Section document = makeDocument(target);

    auto start = std::chrono::steady_clock::now();
    const std::string page = ui::HTMLWriter::pageFromAttributedString(document.text);
    const double writeSeconds = bench::secondsSince(start);

    start = std::chrono::steady_clock::now();
    ns::ErrorPtr error;
    // Reads back the page just written, so import is measured on this writer's own HTML.
    auto text = ui::HTMLReader().read(page, nullptr, &error);
    const double importSeconds = bench::secondsSince(start);
    if (!text) std::printf("import failed: %s\n", error->description().UTF8String().c_str());

    const double pageMB = megabytes(page.size());
    std::printf("\n%.1f MB HTML page (%.1f MB of text, %.1f MB of markdown)\n", pageMB,
                megabytes(document.text.string().UTF8String().size()), megabytes(document.markdown.size()));
    std::printf("  HTML import   %8.3f s  %8.1f MB/s\n", importSeconds, pageMB / importSeconds);
    std::printf("  HTML writing  %8.3f s  %8.1f MB/s\n", writeSeconds, pageMB / writeSeconds);
    std::printf("  peak RSS of this program so far: %.0f MB\n", peakMegabytes(RUSAGE_SELF));

    if (withPandoc) {
        const std::string htmlPath = "/tmp/velmora-bench-" + std::to_string(getpid()) + ".html";
        const std::string markdownPath = "/tmp/velmora-bench-" + std::to_string(getpid()) + ".md";
        std::ofstream(htmlPath, std::ios::binary) << page;
        std::ofstream(markdownPath, std::ios::binary) << document.markdown;
        if (auto seconds = timePandoc("html", "plain", htmlPath)) {
            std::printf("  pandoc -f html -t plain      %8.3f s  %8.2f MB/s  (import is %.0fx as fast)\n", *seconds,
                        pageMB / *seconds, *seconds / importSeconds);
        } else {
            std::printf("  pandoc -f html -t plain: not installed or failed\n");
        }
        if (auto seconds = timePandoc("markdown", "html5", markdownPath)) {
            std::printf("  pandoc -f markdown -t html5  %8.3f s  %8.2f MB/s of markdown  (writing is %.0fx as fast)\n",
                        *seconds, megabytes(document.markdown.size()) / *seconds, *seconds / writeSeconds);
        } else {
            std::printf("  pandoc -f markdown -t html5: not installed or failed\n");
        }
        // Spans all pandoc runs waited for so far. In the 1 MB call that is the two HTML
        // conversions above; in the 8 MB call it also takes in the earlier ones, RTF included.
        std::printf("  peak RSS of pandoc: %.0f MB\n", peakMegabytes(RUSAGE_CHILDREN));
        std::remove(htmlPath.c_str());
        std::remove(markdownPath.c_str());
    }
    const auto [rtfImportSeconds, rtfWriteSeconds] = runRTF(document, withPandoc);
    return {importSeconds, writeSeconds, rtfImportSeconds, rtfWriteSeconds};
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is looked at; anything else there leaves the comparison on.
    const bool withPandoc = !(argc > 1 && std::strcmp(argv[1], "--no-pandoc") == 0);
    std::printf("Styled-text formats: HTML and RTF import and writing\n");
    // The small document has to run first: peak memory never goes down within a process, so after
    // the large one its RSS lines would show the 8 MB peak.
    const Figures small = run(std::size_t{1} << 20, withPandoc);
    const Figures large = run(std::size_t{8} << 20, withPandoc);
    // An import of 0.1 s at 1 MB and 0.8 s at 8 MB prints 8.0x; a clearly higher figure means the
    // time grows faster than the document.
    std::printf("\n8 MB against 1 MB: import %.1fx the time, writing %.1fx the time (linear would be 8x)\n",
                large.importSeconds / small.importSeconds, large.writeSeconds / small.writeSeconds);
    std::printf("8 MB against 1 MB, RTF: import %.1fx the time, writing %.1fx the time\n",
                large.rtfImportSeconds / small.rtfImportSeconds, large.rtfWriteSeconds / small.rtfWriteSeconds);
    return 0;
}
