// Rendering large styled texts to PDF: a generated text of 1 MB and of 8 MB
// (prose paragraphs with bold words and highlights) is rendered whole with
// page totals (so laid out twice), printing seconds, pages per second and the
// peak memory; pages per second stay flat when rendering is linear in the
// text. When LibreOffice is installed, the same text as a plain file goes
// through `soffice --headless --convert-to pdf` for comparison.
#include "Formats/Print/NSAttributedString+NYXAdditions_PDF.hpp"
#include "Formats/Print/PDFParameterKeys.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "bench/BenchmarkSupport.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The sample prose with every seventh word bold and every eleventh highlighted.
ns::MutableAttributedString makeStyledText(size_t units) {
    const ns::String plain = bench::sampleText(units);
    ns::MutableAttributedString text(plain, {{ns::FontAttributeName, ui::Font::fontWithName_size(u"Helvetica Neue", 18)}});
    const auto bold = ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 18);
    const auto yellow = ui::Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75);
    const std::u16string_view units16 = plain.view();
    ns::Integer word = 0, start = 0;
    for (ns::Integer i = 0; i <= static_cast<ns::Integer>(units16.size()); ++i) {
        if (i < static_cast<ns::Integer>(units16.size()) && units16[i] != u' ' && units16[i] != u'\n') continue;
        if (i > start) {
            if (word % 7 == 0) text.addAttribute_value_range(ns::FontAttributeName, bold, {start, i - start});
            if (word % 11 == 0) text.addAttribute_value_range(ns::BackgroundColorAttributeName, yellow, {start, i - start});
            ++word;
        }
        start = i + 1;
    }
    return text;
}

bool libreOfficeInstalled() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Seconds LibreOffice takes to convert the plain text to PDF; negative on failure.
double libreOfficeSeconds(const ns::String& plain, const std::string& folder) {
    const std::string input = folder + "/sample.txt";
    std::ofstream(input) << plain.UTF8String();
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "soffice --headless --convert-to pdf --outdir '" + folder + "' '" + input + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
    return bench::secondsSince(start);
}

}  // namespace

int main() {
    const bool withLibreOffice = libreOfficeInstalled();
    char folderTemplate[] = "/tmp/pdf-benchmark-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::printf("%-6s %10s %8s %10s %12s %12s %s\n", "size", "seconds", "pages", "pages/s", "text MB", "peak MB",
                withLibreOffice ? "LibreOffice seconds" : "(LibreOffice not installed)");
    const ns::Dictionary parameters = {{cPDFPara_AdaptToEditor, false}, {cPDFPara_PageWidthKey, 60}};
    for (size_t megabytes : {1, 8}) {
        const ns::MutableAttributedString text = makeStyledText(megabytes * 1024 * 1024 / 2);  // UTF-16: 2 bytes a unit
        // The peak so far is mostly the styled text itself; what rendering adds shows beside it.
        const long textMemory = peakMemoryMB();
        ns::UInteger pages = 0;
        const auto start = std::chrono::steady_clock::now();
        auto pdf = NSAttributedString_NYXAdditions::createPDFDataWithPageRange_andParameters_pageCount(text, {0, 0},
                                                                                                     parameters, &pages);
        const double seconds = bench::secondsSince(start);
        std::printf("%4zu MB %10.2f %8lu %10.1f %12ld %12ld", megabytes, seconds, static_cast<unsigned long>(pages),
                    static_cast<double>(pages) / seconds, textMemory, peakMemoryMB());
        if (withLibreOffice && folder) {
            const double office = libreOfficeSeconds(text.string(), folder);
            if (office >= 0) {
                std::printf(" %10.2f (%.1fx)", office, office / seconds);
            } else {
                std::printf(" failed");
            }
        }
        std::printf("   PDF %.1f MB\n", pdf ? static_cast<double>(pdf->length()) / (1024 * 1024) : 0.0);
    }
    if (folder) std::system((std::string("rm -rf '") + folder + "'").c_str());
    return 0;
}
