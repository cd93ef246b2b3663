// Book writing and reading speed and peak memory: books of 1 MB and 8 MB of
// chapter XHTML written by the EPUB writer, beside pandoc (HTML to EPUB 2) on
// the same pages when it is installed; then the written books (ours and
// pandoc's) imported as styled text by the reader, beside
// "pandoc -f epub -t plain"; then the same text exported by the share menu's
// export (split at headings) beside pandoc's plain text to EPUB 2; then our
// books made books again by "velmora convert BOOK --to epub" (the velmora
// program of the same build), beside "pandoc -f epub -t epub2", with the peak
// as a multiple of the XHTML (goal at most 10) and the time over the
// previous size's.
//
//   epub_benchmark [--folder DIR] [--ours-only] [--sizes 1,8,32] [--export-only]
//
// Makes the pages in DIR (default /tmp/velmora-bench-epub), then runs each
// step in a child process and prints seconds, MB/s of XHTML and the child's
// peak resident memory. Every time should grow linearly with the size: the
// export rows also print the peak as a multiple of the markup's size (goal at
// most 10), whole and above the floor (the peak of exporting an empty text,
// which is the libraries, fonts and home any export loads), and the time
// over the previous size's against the linear ratio. A peer is measured the
// same way, above its own floor (its export of an empty text).
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/EPUB/VLNEpubImport.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "bench/ChildProcess.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kChapterSize = 256u * 1024;

std::string chapterPage(int number, std::size_t size) {
    std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                       "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n<head><title>Chapter " +
                       std::to_string(number) + "</title></head>\n<body>\n<h1>Chapter " + std::to_string(number) +
                       "</h1>\n";
    unsigned seed = static_cast<unsigned>(number) * 2654435761u;
    while (page.size() < size) {
        page += "<p>";
        for (int word = 0; word < 60; ++word) {
            seed = seed * 1103515245u + 12345u;
            const int letters = 2 + static_cast<int>((seed >> 16) % 8);
            for (int i = 0; i < letters; ++i) {
                seed = seed * 1103515245u + 12345u;
                page += static_cast<char>('a' + (seed >> 16) % 26);
            }
            page += word == 59 ? "." : " ";
        }
        page += "</p>\n";
    }
    return page + "</body>\n</html>\n";
}

// The pages of one book: `megabytes` of XHTML in chapters of 256 KB.
std::vector<fs::path> makePages(const fs::path& folder, int megabytes) {
    std::vector<fs::path> pages;
    const int count = static_cast<int>(megabytes * 1024u * 1024u / kChapterSize);
    fs::create_directories(folder);
    for (int i = 1; i <= count; ++i) {
        fs::path page = folder / ("chapter-" + std::to_string(i) + ".xhtml");
        if (!fs::exists(page)) std::ofstream(page, std::ios::binary) << chapterPage(i, kChapterSize);
        pages.push_back(page);
    }
    return pages;
}

// The child's work: a book of the pages with a small fixed record.
int writeBook(const fs::path& home, const fs::path& output, const std::vector<std::string>& pages) {
    ns::LogStore::setEchoToStandardError(false);
    ns::Sandbox::setHome(ns::String(home.string()));
    if (ns::Sandbox::createFolders()) return 1;
    auto record = std::make_shared<VLNExportMetaData>();
    record->setTitle(ns::String(u"Benchmark"));
    record->setLanguage(ns::String(u"en"));
    record->setIdentifier(ns::String(u"https://example.org/benchmark"));
    VLNEpub book;
    book.setMetaData(record);
    int number = 0;
    for (const std::string& page : pages) {
        std::ifstream in(page, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        book.addChapterWithName_andXHTML(ns::String("Chapter " + std::to_string(++number)), ns::String(text.str()));
    }
    return book.saveAs_andPath(ns::String(output.filename().string()), ns::String(output.parent_path().string())) ? 0 : 1;
}

// The child's work: the book read as the import reads it.
int importBook(const fs::path& home, const fs::path& book) {
    ns::LogStore::setEchoToStandardError(false);
    ns::Sandbox::setHome(ns::String(home.string()));
    if (ns::Sandbox::createFolders()) return 1;
    auto imported = VLNEpubImportBookAtPath(ns::String(book.string()));
    return imported && imported->text && imported->text->length() > 0 ? 0 : 1;
}

// The child's work: the markup text exported by the share menu, split at its headings.
int exportText(const fs::path& home, const fs::path& markup, const fs::path& output) {
    ns::LogStore::setEchoToStandardError(false);
    ns::Sandbox::setHome(ns::String(home.string()));
    if (ns::Sandbox::createFolders()) return 1;
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
    // The file's bytes go once they are decoded, as a converter's would.
    std::optional<ns::String> text;
    {
        std::ifstream in(markup, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(fs::file_size(markup)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        text = ns::String(bytes);
    }
    const ui::FontPtr font = ui::Font::fontWithName_size(u"HelveticaNeue", 12);
    auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
    // As "velmora convert --to epub" does: the view is never shown and lays nothing out.
    view->textStorage()->removeLayoutManager(view->layoutManager());
    view->setFont(font);
    view->pBaseFont = font;
    view->setAllowsEditingTextAttributes(true);
    view->setTextWithZVMarkdown(text);
    text.reset();
    auto record = std::make_shared<VLNExportMetaData>();
    record->setTitle(ns::String(u"Benchmark"));
    record->setLanguage(ns::String(u"en"));
    record->setIdentifier(ns::String(u"https://example.org/benchmark"));
    record->setMetaValue_forKey(ns::Id(ns::String(u"h1,h2,h3")), cVLN_MetaDataKey_AutoChapterSplit);
    VLNShareViewController menu;
    menu.pTextView = view;
    menu.pTextViewIsOnlyCarrier = true;
    auto bytes = menu.generateEPubWithMetaData(record);
    return bytes && bytes->writeToFile_options_error(ns::String(output.string()), 0, nullptr) ? 0 : 1;
}

// The pages' text as the in-house markup: a heading per chapter, a paragraph per line.
fs::path markupOfPages(const fs::path& folder, const std::vector<std::string>& pages) {
    const fs::path markup = folder / "text.md";
    std::ofstream out(markup, std::ios::binary);
    for (const std::string& page : pages) {
        std::ifstream in(page, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("<h1>", 0) == 0) out << "# " << line.substr(4, line.size() - 9) << "\n";
            else if (line.rfind("<p>", 0) == 0) out << line.substr(3, line.size() - 7) << "\n";
        }
    }
    out << "\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->";
    return markup;
}

bench::ChildRun measure(const std::string& label, double megabytes, std::vector<std::string> command) {
    const bench::ChildRun run = bench::runChildQuietly(std::move(command));
    std::printf("%-26s %5.1f MB XHTML  %7.2f s  %8.1f MB/s  peak %7.1f MB%s\n", label.c_str(), megabytes, run.seconds,
                megabytes / run.seconds, run.peakMegabytes, run.succeeded ? "" : "  (failed)");
    return run;
}

std::vector<int> parseSizes(const char* list) {
    std::vector<int> sizes;
    for (const char* at = list; *at;) {
        char* end = nullptr;
        const long size = std::strtol(at, &end, 10);
        if (end == at) break;
        if (size > 0) sizes.push_back(static_cast<int>(size));
        at = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--write") == 0) {
        return writeBook(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    }
    if (argc == 4 && std::strcmp(argv[1], "--import") == 0) return importBook(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "--export") == 0) return exportText(argv[2], argv[3], argv[4]);
    fs::path folder = "/tmp/velmora-bench-epub";
    bool oursOnly = false, exportOnly = false;
    std::vector<int> sizes = {1, 8};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) folder = argv[++i];
        if (std::strcmp(argv[i], "--ours-only") == 0) oursOnly = true;
        if (std::strcmp(argv[i], "--export-only") == 0) exportOnly = true;
        if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) sizes = parseSizes(argv[++i]);
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string pandoc = oursOnly ? std::string() : bench::findTool("pandoc");
    for (int megabytes : exportOnly ? std::vector<int>() : sizes) {
        const fs::path pagesFolder = folder / (std::to_string(megabytes) + "mb");
        std::vector<std::string> pages;
        for (const fs::path& page : makePages(pagesFolder, megabytes)) pages.push_back(page.string());
        std::vector<std::string> ours = {self, "--write", (folder / "home").string(),
                                         (folder / ("velmora-" + std::to_string(megabytes) + "mb.epub")).string()};
        ours.insert(ours.end(), pages.begin(), pages.end());
        measure("velmora EPUB writer", megabytes, ours);
        if (pandoc.empty()) continue;
        std::vector<std::string> theirs = {pandoc, "-f", "html", "-t", "epub2", "-o",
                                           (folder / ("pandoc-" + std::to_string(megabytes) + "mb.epub")).string()};
        theirs.insert(theirs.end(), pages.begin(), pages.end());
        measure("pandoc -f html -t epub2", megabytes, theirs);
    }
    // The floors: an empty text exported by us and by the peer.
    const fs::path emptyMarkup = folder / "empty.md";
    fs::create_directories(folder);
    std::ofstream(emptyMarkup, std::ios::binary) << "\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->";
    const double floor = measure("velmora export (empty)", 0, {self, "--export", (folder / "home").string(), emptyMarkup.string(),
                                                                (folder / "export-empty.epub").string()})
                             .peakMegabytes;
    const double peerFloor =
        pandoc.empty() ? 0
                       : measure("pandoc (empty)", 0, {pandoc, "-f", "markdown", "-t", "epub2", "-o",
                                                       (folder / "pandoc-export-empty.epub").string(), emptyMarkup.string()})
                             .peakMegabytes;
    double lastSeconds = 0, lastMegabytes = 0;
    for (int megabytes : sizes) {
        const std::string size = std::to_string(megabytes) + "mb";
        for (const char* maker : {"velmora", "pandoc"}) {
            if (exportOnly) break;
            const fs::path book = folder / (std::string(maker) + "-" + size + ".epub");
            if (!fs::exists(book)) continue;
            measure(std::string("velmora import (") + maker + ")", megabytes, {self, "--import", (folder / "home").string(), book.string()});
            if (!pandoc.empty()) measure(std::string("pandoc -t plain (") + maker + ")", megabytes, {pandoc, "-f", "epub", "-t", "plain", "-o", "/dev/null", book.string()});
        }
        std::vector<std::string> pages;
        for (const fs::path& page : makePages(folder / size, megabytes)) pages.push_back(page.string());
        const fs::path markup = markupOfPages(folder / size, pages);
        const bench::ChildRun exported = measure(
            "velmora export (split)", megabytes,
            {self, "--export", (folder / "home").string(), markup.string(), (folder / ("export-" + size + ".epub")).string()});
        const double markupMegabytes = static_cast<double>(fs::file_size(markup)) / (1024.0 * 1024.0);
        std::printf("%-26s %5.1f MB markup  peak %.1f x the markup (goal at most 10), %.1f x above the floor of %.1f MB", "", markupMegabytes,
                    exported.peakMegabytes / markupMegabytes, (exported.peakMegabytes - floor) / markupMegabytes, floor);
        if (lastSeconds > 0) std::printf("  time %.2f x the previous size's (linear %.2f)", exported.seconds / lastSeconds, markupMegabytes / lastMegabytes);
        std::printf("\n");
        lastSeconds = exported.seconds;
        lastMegabytes = markupMegabytes;
        if (!pandoc.empty()) {
            const bench::ChildRun peer = measure(
                "pandoc -f markdown -t epub2", megabytes,
                {pandoc, "-f", "markdown", "-t", "epub2", "-o", (folder / ("pandoc-export-" + size + ".epub")).string(), markup.string()});
            std::printf("%-26s %5.1f MB markup  peak %.1f x the markup, %.1f x above the floor of %.1f MB\n", "", markupMegabytes,
                        peer.peakMegabytes / markupMegabytes, (peer.peakMegabytes - peerFloor) / markupMegabytes, peerFloor);
        }
    }
    // Book to book: the whole program, its import of the book and its export, above its floor (an empty text converted).
    const fs::path velmora = fs::path(self).parent_path().parent_path() / "apps" / "velmora" / "velmora";
    if (!exportOnly && fs::exists(velmora)) {
        auto convert = [&](const fs::path& input, const fs::path& output) {
            return std::vector<std::string>{velmora.string(), "--home", (folder / "home").string(), "convert", input.string(), "--to", "epub",
                                            "-o", output.string(), "--title", "Benchmark", "--language", "en"};
        };
        const double bookFloor = measure("velmora convert (empty)", 0, convert(emptyMarkup, folder / "convert-empty.epub")).peakMegabytes;
        double lastBookSeconds = 0;
        int lastBookMegabytes = 0;
        for (int megabytes : sizes) {
            const std::string size = std::to_string(megabytes) + "mb";
            const fs::path book = folder / ("velmora-" + size + ".epub");
            if (!fs::exists(book)) continue;
            const bench::ChildRun run = measure("velmora convert book", megabytes, convert(book, folder / ("convert-" + size + ".epub")));
            std::printf("%-26s %5.1f MB XHTML  peak %.1f x the XHTML (goal at most 10), %.1f x above the floor of %.1f MB", "",
                        static_cast<double>(megabytes), run.peakMegabytes / megabytes, (run.peakMegabytes - bookFloor) / megabytes, bookFloor);
            if (lastBookSeconds > 0) {
                std::printf("  time %.2f x the previous size's (linear %.2f)", run.seconds / lastBookSeconds,
                            static_cast<double>(megabytes) / lastBookMegabytes);
            }
            std::printf("\n");
            lastBookSeconds = run.seconds;
            lastBookMegabytes = megabytes;
            if (!pandoc.empty()) {
                measure("pandoc -f epub -t epub2", megabytes,
                        {pandoc, "-f", "epub", "-t", "epub2", "-o", (folder / ("pandoc-convert-" + size + ".epub")).string(), book.string()});
            }
        }
    }
    if (!oursOnly && pandoc.empty()) std::printf("pandoc is not installed: no comparison\n");
    return 0;
}
