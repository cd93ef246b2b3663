// Runs pdfinfo, pdftotext and pdftoppm on a PDF written to a test folder.
#include "Formats/Tests/PopplerTools.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <cstdio>
#include <regex>
#include <sstream>

namespace formats_testing {

namespace {

// Standard error is thrown away, so callers see a failure only as missing text: a pipe that cannot
// open gives an empty string, just like a tool that prints nothing.
std::string output(const std::string& command) {
    std::string result;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    // The loop below ends when fread returns 0; appending by count keeps a short last chunk exact.
    char buffer[4096];
    while (std::size_t count = fread(buffer, 1, sizeof buffer, pipe)) result.append(buffer, count);
    pclose(pipe);
    return result;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

PdfReader::PdfReader(const ns::Data& pdf, const std::string& folder)
    : path_(folder + "/made.pdf"), folder_(folder) {
    // The name is fixed, so two readers given the same folder share one file; use separate folders
    // to read two PDFs side by side.
    pdf.writeToFile_atomically(ns::String(path_), false);
}

int PdfReader::pageCount() const {
    std::smatch match;
    // Kept in a named string because the match holds iterators into it.
    const std::string info = output("pdfinfo " + quoted(path_));
    static const std::regex pages("Pages:\\s+(\\d+)");
    return std::regex_search(info, match, pages) ? std::stoi(match[1]) : -1;
}

std::string PdfReader::text(int page) const {
    // Page 2 gives " -f 2 -l 2"; 0 or less adds no range.
    const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return output("pdftotext -raw -enc UTF-8" + range + " " + quoted(path_) + " -");
}

std::vector<PdfWord> PdfReader::words() const {
    std::vector<PdfWord> words;
    const std::string html = output("pdftotext -bbox -enc UTF-8 " + quoted(path_) + " -");
    // Page tags and words are matched by one pattern so that they arrive in document order, which
    // lets the page counter number the words that follow it.
    static const std::regex item("<page |<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">([^<]*)</word>");
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it) {
        const auto& match = *it;
        // The first group takes part only in the word alternative, so an unmatched one means a
        // page tag.
        if (!match[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, match[5], std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4])});
    }
    return words;
}

ui::ImagePtr PdfReader::pageImage(int page) const {
    const std::string base = folder_ + "/page" + std::to_string(page);
    // With -singlefile the tool writes exactly base.png, without a page number added, which is the
    // name loaded below. The tool has finished by then, since output reads to the end and pclose
    // waits.
    output("pdftoppm -png -r 72 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
           quoted(path_) + " " + quoted(base));
    return ui::Image::imageWithContentsOfFile(ns::String(base + ".png"));
}

std::string collapseWhiteSpace(const std::string& text) {
    std::istringstream in(text);
    // Extraction with >> skips blanks, tabs and line ends, so "  a \n b " becomes "a b"; text of
    // white space alone becomes empty.
    std::string word, result;
    while (in >> word) result += (result.empty() ? "" : " ") + word;
    return result;
}

}  // namespace formats_testing
