// The widget's text extraction on large documents: the paragraph at the
// saved selection (method 2), the first and the last paragraph holding a
// word (methods 4 and 5), on prose and on a text whose saved location sits
// deep inside a long run of blank lines, at 100 KB and 1 MB. Prints the
// milliseconds per request and the 1 MB / 100 KB ratio (goal: at most 12).
#include "bench/BenchmarkSupport.hpp"
#include "Extensions/Widget/VLNZeredezWidgetProvider.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

struct Sample {
    ns::String text;
    ns::String selection;
};

// Prose with the saved selection in the middle.
Sample prose(size_t units) {
    ns::String text = bench::sampleText(units);
    return {text, ns::String::stringWithFormat(u"{%ld, 0}", static_cast<long>(text.length() / 2))};
}

// A word, then blank lines and spaces filling the size, then a word; the
// saved location lies in the middle of the run, far from both words.
Sample blankRun(size_t units) {
    std::u16string text = u"Opening words.";
    while (text.size() < units) text += u"\n    \n";
    text += u"Closing words.";
    return {ns::String(text), ns::String::stringWithFormat(u"{%ld, 0}", static_cast<long>(text.size() / 2))};
}

double millisecondsPerRequest(const ns::UserDefaultsPtr& suite, const Sample& sample, ns::Integer method) {
    const ns::String identifier(u"Auto-Backups/bench.txt");
    suite->setObject_forKey(ns::Id(ns::Array{ns::Id(ns::Array{ns::Id(identifier), ns::Id(u"bench.txt"), ns::Id(sample.selection)})}),
                            VLNWidgetDocListKey);
    suite->setObject_forKey(ns::Id(ns::Dictionary{{identifier, ns::Id(sample.text)}}), VLNWidgetTextListKey);
    VLNZeredezWidgetProvider provider(suite, false);
    VLNZeredezIntent intent;
    intent.setChosenDocument(VLNOpenDocuments(identifier, u"bench.txt"));
    intent.setExtractionMethod(method);
    constexpr int cRounds = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < cRounds; ++round) (void)provider.getTextForConfiguration(intent, nullptr, VLNRotation::Leave, suite);
    return bench::secondsSince(start) * 1000.0 / cRounds;
}

}  // namespace

int main() {
    const auto home = std::filesystem::temp_directory_path() / ("widget-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ns::Sandbox::setHome(ns::String(home.string()));
    VLNZeredezWidgetProvider::setPrinter([](const std::string&) {});
    auto suite = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);

    constexpr size_t cSmall = 100 * 1024 / 2;  // UTF-16 units of a 100 KB text
    constexpr size_t cLarge = 1024 * 1024 / 2;
    std::printf("%-10s %-7s %12s %12s %8s\n", "text", "method", "100KB ms", "1MB ms", "ratio");
    const struct {
        const char* name;
        Sample (*make)(size_t);
    } kinds[] = {{"prose", prose}, {"blank-run", blankRun}};
    for (const auto& kind : kinds) {
        const Sample small = kind.make(cSmall);
        const Sample large = kind.make(cLarge);
        for (ns::Integer method : {2, 4, 5}) {
            const double smallMs = millisecondsPerRequest(suite, small, method);
            const double largeMs = millisecondsPerRequest(suite, large, method);
            std::printf("%-10s %-7ld %12.3f %12.3f %8.2f\n", kind.name, static_cast<long>(method), smallMs, largeMs, largeMs / smallMs);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
