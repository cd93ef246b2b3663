// Cold starts of the app: "velmora launch" in a child process on a fresh home
// and on homes holding many pages and closed documents, then "velmora open"
// of a large markup file beside cmark on the same file when it is installed.
// Each home is created by one launch and then filled straight through the
// document store's classes in one transaction (StartupHomeFill), neither of
// which is measured. Prints the best of three runs in ms and the child's peak
// memory, and how long each fill took.
// Usage: ShellStartupBenchmark [pages…]   (default 0 100 1000)
//        ShellStartupBenchmark --fill HOME PAGES CLOSED   (the filler, run in a child)
#include "bench/ChildProcess.hpp"
#include "bench/StartupHomeFill.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int cRuns = 3;
// Closed documents kept beside the pages of a filled home (the app keeps the newest 100).
constexpr int cClosedDocuments = 150;
constexpr std::size_t cLargeMarkupBytes = 10 * 1024 * 1024;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bench::ChildRun bestOf(const std::vector<std::string>& command) {
    bench::ChildRun best;
    for (int run = 0; run < cRuns; ++run) {
        auto once = bench::runChildQuietly(command);
        if (!once.succeeded) return once;
        if (run == 0 || once.seconds < best.seconds) best = once;
    }
    return best;
}

void report(const std::string& label, const bench::ChildRun& run) {
    if (!run.succeeded) {
        std::printf("%-44s failed\n", label.c_str());
        return;
    }
    std::printf("%-44s %9.1f ms %8.1f MB peak\n", label.c_str(), run.seconds * 1000.0, run.peakMegabytes);
}

// A home whose store holds `pages` text pages and, when it holds any, closed
// documents of other files: one launch makes the store, then this program
// fills it in a child of its own (a fresh process for each home).
bool fillHome(const fs::path& home, int pages) {
    if (!bench::runChildQuietly({VELMORA_PATH, "--home", home.string(), "launch"}).succeeded) return false;
    if (pages == 0) return true;
    const auto started = std::chrono::steady_clock::now();
    const bool filled = bench::runChildQuietly({fs::read_symlink("/proc/self/exe").string(), "--fill", home.string(),
                                                std::to_string(pages), std::to_string(cClosedDocuments)})
                            .succeeded;
    if (filled)
        std::printf("(%d pages and %d closed documents written in %.1f s)\n", pages, cClosedDocuments,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return filled;
}

std::string largeMarkup() {
    std::string text;
    text.reserve(cLargeMarkupBytes + 256);
    for (int n = 0; text.size() < cLargeMarkupBytes; ++n) {
        if (n % 40 == 0) text += "# Chapter " + std::to_string(n / 40) + "\n\n";
        text += "Paragraph " + std::to_string(n) + " tells of **bold** words, *caf\xC3\xA9s* and the weather of the long summer evenings.\n\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--fill") {
        const std::string resources = (fs::path(VELMORA_PATH).parent_path() / "Resources").string();
        return bench::fillStartupHome(argv[2], resources, std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    }
    // Each figure shows as soon as it is known.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {0, 100, 1000};
    const fs::path scratch = fs::temp_directory_path() / ("velmora-startup-bench-" + std::to_string(getpid()));
    fs::remove_all(scratch);

    std::printf("velmora launch, best of %d cold starts\n", cRuns);
    for (int pages : counts) {
        const fs::path home = scratch / ("home-" + std::to_string(pages));
        if (!fillHome(home, pages)) {
            std::printf("%d pages: the home could not be filled\n", pages);
            continue;
        }
        const std::string label = pages == 0 ? std::string("fresh home (start page only)")
                                             : std::to_string(pages) + " pages, " + std::to_string(cClosedDocuments) + " closed";
        report(label, bestOf({VELMORA_PATH, "--home", home.string(), "launch"}));
    }

    const fs::path home = scratch / "home-large";
    write(home / "Documents" / "large.md", largeMarkup());
    std::printf("\nopen of a %zu MB markup file\n", cLargeMarkupBytes / (1024 * 1024));
    bench::ChildRun open;
    for (int run = 0; run < cRuns; ++run) {
        // Each run opens on a fresh store, so the file is converted every time.
        fs::remove_all(home / "Documents" / "VelmoraPindle.sqlite");
        fs::remove_all(home / "Documents" / "Repository");
        auto once = bench::runChildQuietly({VELMORA_PATH, "--home", home.string(), "open", "large.md"});
        if (!once.succeeded) {
            open = once;
            break;
        }
        if (run == 0 || once.seconds < open.seconds) open = once;
    }
    report("velmora open large.md", open);
    const std::string cmark = bench::findTool("cmark");
    if (!cmark.empty()) {
        auto peer = bestOf({cmark, (home / "Documents" / "large.md").string()});
        report("cmark large.md", peer);
        if (open.succeeded && peer.succeeded) std::printf("ratio to cmark: %.1fx\n", open.seconds / peer.seconds);
    } else {
        std::printf("cmark is not installed: no comparison\n");
    }
    fs::remove_all(scratch);
    return 0;
}
