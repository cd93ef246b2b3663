// The lookup pipeline against misspellings made by rule from the installed
// word lists (English, German): a letter deleted, two neighbours swapped, a
// keyboard neighbour typed, a letter doubled; words of four letters or more,
// kept only when the spell checker rejects the misspelling and accepts the
// intended word. Prints p50 and p95 per word for rating-only lookups,
// prediction lookups and their suggestion step, the top-1 rate (the first
// correction is the intended word), full lookups separately, and the same
// words through one "hunspell -a" and one "aspell -a" process. Then the
// typing path: the intended words typed a letter every 50 ms, each key asking
// for a prediction lookup, with the main thread's own time per key (request,
// answers) and the request's time, beside the loop's own time over a key's
// interval and a bare sleep of that interval. Last, "velmora dict suggest"
// as a process (the first run, which may build the spelling index, and the
// median of the next ones) beside one "hunspell -a" and "aspell -a" process
// per word.
// Before the timings, the quality of the corrections on five sets, top-1
// and top-3 beside hunspell's and aspell's guesses: English and German
// misspellings made by rule from the word lists (one vowel typed for another,
// a letter put in, a doubled letter typed once), English misspellings from a
// public list of common ones (codespell's, Debian codespell: the 500 the
// corrections were tuned on, and a sample of the others drawn by the seed),
// and English inflected forms (-ing, -ed, -ly, -ness, -ment, -ers, -ies,
// -ions) with a letter dropped, doubled, swapped or a vowel changed within
// their last three letters.
//
//   DictionaryLookupBenchmark [WORD-DATABASE-FOLDER]
//   VELMORA_BENCH_WORDS=N  misspellings per language (default 2000)
//   VELMORA_BENCH_MISSES=1 also print each word whose first correction is wrong
//   VELMORA_BENCH_SLOWEST=1 also print the words of the slowest twentieth of full lookups
//   VELMORA_BENCH_GUESSES=1 also print the spell checker's guesses for every word
//                           (to compare two builds' lists word by word)
//   VELMORA_BENCH_LANGUAGES=de_DE  only these languages (comma-separated ids)
//   VELMORA_BENCH_SET_WORDS=N  misspellings per quality set (default 1000; the
//                              tuned common misspellings are at most 500)
//   VELMORA_BENCH_SEED=N       the sets made by rule and the sample of common
//                              misspellings drawn with other seeds
//   VELMORA_BENCH_SETS_ONLY=1  only the quality sets
//   VELMORA_BENCH_LISTS=1  also print every list of each full lookup, words with
//                          their display forms and ratings (to compare two builds)
//   VELMORA_BENCH_LOOKUPS_ONLY=1  stop after the pipeline's timings (no peers,
//                              checker, typing or processes: for comparing builds)
//   VELMORA_BENCH_NO_PEERS=1   the quality sets without hunspell and aspell
//   VELMORA_BENCH_SET_FILE=F   one more quality set per language: the lines of F,
//                              "typed intended" each (a sample of other words
//                              than the sets', to check a change against)
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"
#include "bench/BenchmarkSupport.hpp"
#include "bench/ChildProcess.hpp"
#include "bench/Misspellings.hpp"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <ctime>
#include <malloc.h>
#include <string>
#include <vector>

#ifndef VELMORA_RESOURCES
#define VELMORA_RESOURCES "."
#endif
#ifndef VELMORA_PATH
#define VELMORA_PATH ""
#endif

namespace {

using bench::Language;
using bench::Misspelling;
using bench::Slip;
using bench::cLanguages;
using bench::commonMisspellings;
using bench::makeMisspellings;

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double percentile(double p) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(ms.size())))];
    }
};

class Waiter : public VLNDictionaryDelegate {
public:
    std::shared_ptr<VLNDictionaryOperation> result;
    bool ended = false;
    void lookUpDone(VLNDictionaryOperation& o) override {
        result = std::static_pointer_cast<VLNDictionaryOperation>(o.shared_from_this());
        ended = true;
    }
    void lookUpCanceled(VLNDictionaryOperation& o) override { lookUpDone(o); }
};

// Per-step times of the lookups, from each step's start to the next one's.
struct Steps {
    std::map<std::string, double> total;
    std::string current;
    std::chrono::steady_clock::time_point since;
    int lookups = 0;
    void enter(const char* name) {
        const auto now = std::chrono::steady_clock::now();
        if (!current.empty()) total[current] += std::chrono::duration<double, std::milli>(now - since).count();
        current = name == std::string("end") ? "" : name;
        since = now;
    }
    void print(const char* what) const {
        std::printf("    %s steps (mean ms):", what);
        for (const auto& [name, ms] : total) std::printf(" %s %.3f", name.c_str(), ms / std::max(lookups, 1));
        std::printf("\n");
    }
};

std::shared_ptr<VLNDictionaryOperation> lookUp(VLNDictionary& dictionary, const std::string& word,
                                               VLNDictionaryLookupType type, double* ms) {
    auto waiter = std::make_shared<Waiter>();
    const auto started = std::chrono::steady_clock::now();
    dictionary.lookUp_operationType_startDelay_cancelPriorOperation_delegate(ns::String(word), type, 0, true, waiter);
    ns::RunLoop::main().runUntil([&] { return waiter->ended; }, std::numeric_limits<double>::infinity());
    *ms = bench::secondsSince(started) * 1000;
    return waiter->result;
}

// Every list of a finished lookup, one line each, for comparing two builds.
void printLists(const std::string& typed, const VLNDictionaryOperation& op) {
    static const std::pair<VLNDictionaryList, const char*> lists[] = {
        {VLNDictionaryList::Adjacents, "adjacents"},     {VLNDictionaryList::Synonyms, "synonyms"},
        {VLNDictionaryList::SynonymsExtended, "synonyms+"}, {VLNDictionaryList::Completions, "completions"},
        {VLNDictionaryList::Suggestions, "corrections"}, {VLNDictionaryList::Suffixes, "suffixes"},
        {VLNDictionaryList::Fragments, "fragments"}};
    std::printf("    lists: %s rating %d\n", typed.c_str(), static_cast<int>(op.pRating()));
    for (const auto& [list, name] : lists) {
        std::printf("      %s:", name);
        for (const auto& entry : op.list(list))
            std::printf(" %s|%s|%.4f", entry->pWord().value_or(ns::String()).UTF8String().c_str(),
                        entry->pDisplay().value_or(ns::String()).UTF8String().c_str(), entry->pActualRating());
        std::printf("\n");
    }
}

// One long-running "-a" process, asked one word at a time.
class Peer {
public:
    explicit Peer(std::vector<std::string> command) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            if (std::FILE* devNull = std::fopen("/dev/null", "w")) dup2(fileno(devNull), STDERR_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<char*> argv;
            for (auto& part : command) argv.push_back(part.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
        ok_ = readLine().has_value();  // the version banner
    }
    ~Peer() {
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return ok_; }
    // The guesses in their order; none when there is none or the word is accepted.
    std::vector<std::string> guesses(const std::string& word) {
        std::fprintf(in_, "^%s\n", word.c_str());
        std::fflush(in_);
        std::vector<std::string> found;
        while (auto line = readLine()) {
            if (line->empty()) break;
            if ((*line)[0] != '&') continue;
            const auto colon = line->find(": ");
            if (colon == std::string::npos) continue;
            for (std::size_t at = colon + 2; at < line->size();) {
                const auto comma = line->find(", ", at);
                found.push_back(line->substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                at = comma == std::string::npos ? line->size() : comma + 2;
            }
        }
        return found;
    }
    std::string firstGuess(const std::string& word) {
        const auto all = guesses(word);
        return all.empty() ? std::string() : all.front();
    }

private:
    std::optional<std::string> readLine() {
        if (!out_) return std::nullopt;
        std::string line;
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n') return line;
            line += static_cast<char>(c);
        }
        return std::nullopt;
    }
    pid_t pid_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    bool ok_ = false;
};

void comparePeer(const char* name, std::vector<std::string> command, const std::vector<Misspelling>& words) {
    if (command.empty() || command[0].empty()) {
        std::printf("  %-10s not installed\n", name);
        return;
    }
    Peer peer(std::move(command));
    if (!peer.ok()) {
        std::printf("  %-10s no dictionary for this language\n", name);
        return;
    }
    Figures figures;
    int hits = 0;
    for (const auto& m : words) {
        const auto started = std::chrono::steady_clock::now();
        if (peer.firstGuess(m.typed) == m.intended) ++hits;
        figures.add(bench::secondsSince(started) * 1000);
    }
    std::printf("  %-10s p50 %.3f ms  p95 %.3f ms  top-1 %.1f %%\n", name, figures.percentile(0.5),
                figures.percentile(0.95), 100.0 * hits / std::max<std::size_t>(words.size(), 1));
}

double mainThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// How often the calling thread has blocked and been woken again.
long mainThreadWakeUps() {
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::strtol(line.c_str() + 24, nullptr, 10);
    return 0;
}

// Each intended word typed from its second letter on, a key every 50 ms; a
// key cancels the lookup of the one before, as in the prediction menu.
void measureTyping(VLNDictionary& dictionary, const std::vector<Misspelling>& words) {
    constexpr double cKeyInterval = 0.05;
    Figures request, mainThread;
    auto waiter = std::make_shared<Waiter>();
    const std::size_t count = std::min<std::size_t>(words.size(), 60);
    const long wakeUps = mainThreadWakeUps();
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string intended = ns::String(words[i].intended).utf16();
        for (std::size_t n = 2; n <= intended.size(); ++n) {
            const ns::String prefix(intended.substr(0, n));
            const double cpu = mainThreadMilliseconds();
            const auto started = std::chrono::steady_clock::now();
            dictionary.lookUp_operationType_startDelay_cancelPriorOperation_delegate(
                prefix, VLNDictionaryLookupType::Prediction, 0, true, waiter);
            request.add(bench::secondsSince(started) * 1000);
            ns::RunLoop::main().runUntil([] { return false; }, cKeyInterval);
            mainThread.add(mainThreadMilliseconds() - cpu);
        }
    }
    const double wakeUpsPerKey = static_cast<double>(mainThreadWakeUps() - wakeUps) / std::max<std::size_t>(request.ms.size(), 1);
    ns::RunLoop::main().runUntil([&] { return waiter->ended; }, 10);
    // The run loop's own time over a key's interval, without a lookup.
    Figures idle;
    for (int i = 0; i < 60; ++i) {
        const double cpu = mainThreadMilliseconds();
        ns::RunLoop::main().runUntil([] { return false; }, cKeyInterval);
        idle.add(mainThreadMilliseconds() - cpu);
    }
    // The machine's own price of blocking for a key's interval and waking:
    // the floor under the loop's figure (on a shared virtual machine a
    // wake-up alone is accounted tenths of a millisecond).
    Figures sleep;
    std::mutex mutex;
    std::condition_variable never;
    for (int i = 0; i < 60; ++i) {
        const double cpu = mainThreadMilliseconds();
        std::unique_lock lock(mutex);
        never.wait_for(lock, std::chrono::duration<double>(cKeyInterval), [] { return false; });
        sleep.add(mainThreadMilliseconds() - cpu);
    }
    std::printf("  typing (%zu keys): main thread per key p50 %.3f ms p95 %.3f ms, %.1f wake-ups (the loop alone p50 "
                "%.3f p95 %.3f; a bare sleep p50 %.3f p95 %.3f) | request p50 %.3f ms p95 %.3f ms\n",
                request.ms.size(), mainThread.percentile(0.5), mainThread.percentile(0.95), wakeUpsPerKey,
                idle.percentile(0.5), idle.percentile(0.95), sleep.percentile(0.5), sleep.percentile(0.95),
                request.percentile(0.5), request.percentile(0.95));
}

// The checker's own first guess, without the pipeline.
void measureChecker(const Language& language, const std::vector<Misspelling>& words) {
    svc::TextChecker checker;
    int hits = 0;
    Figures figures;
    for (const auto& m : words) {
        const ns::String typed(m.typed);
        const auto started = std::chrono::steady_clock::now();
        const auto guesses = checker.guessesForWordRange_inString_language({0, typed.length()}, typed, ns::String(language.id));
        figures.add(bench::secondsSince(started) * 1000);
        if (!guesses.empty() && guesses[0] == ns::String(m.intended)) ++hits;
        if (std::getenv("VELMORA_BENCH_GUESSES")) {
            std::printf("    guesses: %s ->", m.typed.c_str());
            for (const auto& guess : guesses) std::printf(" %s", guess.UTF8String().c_str());
            std::printf("\n");
        }
    }
    std::printf("  checker    p50 %.3f ms  p95 %.3f ms  top-1 %.1f %%\n", figures.percentile(0.5),
                figures.percentile(0.95), 100.0 * hits / std::max<std::size_t>(words.size(), 1));
}

// One correction per process: velmora dict suggest beside hunspell and aspell.
void measureProcesses(const Language& language, const std::string& folder, const std::vector<Misspelling>& words) {
    const std::string velmora = VELMORA_PATH;
    if (velmora.empty() || words.empty() || access(velmora.c_str(), X_OK) != 0) {
        std::printf("  per process: velmora not built\n");
        return;
    }
    char home[] = "/tmp/velmora-suggest-bench-XXXXXX";
    if (!mkdtemp(home)) return;
    const std::string lang = language.id;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    constexpr std::size_t cRuns = 9;
    std::vector<double> ours, hunspell, aspell;
    double first = 0;
    for (std::size_t i = 0; i <= cRuns; ++i) {
        const std::string& word = words[i % words.size()].typed;
        const auto run = bench::runChildQuietly(
            {velmora, "--home", home, "dict", "suggest", word, "--language", lang, "--databases", folder});
        if (i == 0)
            first = run.seconds * 1000;
        else
            ours.push_back(run.seconds * 1000);
        const std::string h = bench::findTool("hunspell"), a = bench::findTool("aspell");
        if (!h.empty())
            hunspell.push_back(bench::runChildQuietly({"/bin/sh", "-c", "echo '" + word + "' | " + h + " -a -d " + lang}).seconds * 1000);
        if (!a.empty())
            aspell.push_back(bench::runChildQuietly({"/bin/sh", "-c", "echo '" + word + "' | " + a + " -a --lang=" + lang}).seconds * 1000);
    }
    std::printf("  per process: velmora dict suggest first %.1f ms, then median %.1f ms | hunspell %.1f ms | aspell %.1f ms\n",
                first, median(ours), median(hunspell), median(aspell));
    std::filesystem::remove_all(home);
}

// Top-1 and top-3 of a list of corrections.
struct Hits {
    int first = 0, three = 0, words = 0;
    void add(const std::vector<std::string>& list, const std::string& intended) {
        ++words;
        const auto at = std::find(list.begin(), list.end(), intended);
        first += at == list.begin() && at != list.end();
        three += at != list.end() && at - list.begin() < 3;
    }
    std::string text() const {
        char line[64];
        std::snprintf(line, sizeof line, "top-1 %5.1f %%  top-3 %5.1f %%", 100.0 * first / std::max(words, 1),
                      100.0 * three / std::max(words, 1));
        return line;
    }
};

// The quality of the corrections on one set: the pipeline's (a prediction
// lookup's corrections) beside hunspell's and aspell's guesses.
void measureSet(VLNDictionary& dictionary, const Language& language, const char* title,
                const std::vector<Misspelling>& words) {
    std::printf("  set %s: %zu misspellings\n", title, words.size());
    if (words.empty()) return;
    Hits ours;
    const bool misses = std::getenv("VELMORA_BENCH_MISSES") != nullptr;
    for (const auto& m : words) {
        double ms = 0;
        auto op = lookUp(dictionary, m.typed, VLNDictionaryLookupType::Prediction, &ms);
        std::vector<std::string> list;
        for (const auto& entry : op ? op->pSuggestions() : VLNDictionaryEntries())
            list.push_back(entry->pWord().value_or(ns::String()).UTF8String());
        ours.add(list, m.intended);
        if (misses && (list.empty() || list[0] != m.intended)) {
            std::printf("    miss: %s -> %s, ours", m.typed.c_str(), m.intended.c_str());
            for (std::size_t i = 0; i < list.size() && i < 3; ++i) std::printf(" %s", list[i].c_str());
            std::printf("\n");
        }
    }
    std::printf("    %-10s %s\n", "ours", ours.text().c_str());
    const std::string lang = language.id;
    const std::pair<const char*, std::vector<std::string>> peers[] = {
        {"hunspell", {bench::findTool("hunspell"), "-a", "-d", lang}},
        {"aspell", {bench::findTool("aspell"), "-a", "--lang=" + lang}}};
    for (const auto& [name, command] : peers) {
        if (std::getenv("VELMORA_BENCH_NO_PEERS")) break;
        if (command[0].empty()) {
            std::printf("    %-10s not installed\n", name);
            continue;
        }
        Peer peer(command);
        if (!peer.ok()) {
            std::printf("    %-10s no dictionary for this language\n", name);
            continue;
        }
        Hits hits;
        for (const auto& m : words) hits.add(peer.guesses(m.typed), m.intended);
        std::printf("    %-10s %s\n", name, hits.text().c_str());
    }
}

void measureSets(VLNDictionary& dictionary, const Language& language) {
    const char* count = std::getenv("VELMORA_BENCH_SET_WORDS");
    const std::size_t wanted = count ? std::strtoul(count, nullptr, 10) : 1000;
    measureSet(dictionary, language, "vowel typed for another, letter put in, double typed once",
               makeMisspellings(language, wanted, {Slip::Vowel, Slip::Inserted, Slip::DoubleDropped},
                                bench::seedFor(20261217)));
    if (std::string(language.id) == "en_US") {
        measureSet(dictionary, language, "common misspellings (codespell's list)",
                   commonMisspellings(language, std::min<std::size_t>(wanted, 500)));
        measureSet(dictionary, language, "inflected forms, a slip in the last three letters",
                   bench::inflectedMisspellings(language, wanted, bench::seedFor(20261218)));
        measureSet(dictionary, language, "common misspellings, a sample of the others",
                   bench::otherCommonMisspellings(language, wanted, bench::seedFor(20261219)));
    }
    if (const char* file = std::getenv("VELMORA_BENCH_SET_FILE"))
        measureSet(dictionary, language, file, bench::misspellingsFromFile(language, file));
}

// The heap in use and the resident set, in MB.
double heapMegabytes() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1e3;
    return 0;
}

void measure(const Language& language, const std::string& folder, std::size_t wanted) {
    auto words = makeMisspellings(language, wanted);
    std::printf("%s: %zu misspellings\n", language.id, words.size());
    if (words.empty()) return;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, VLNDictionary::standardSettingKey(ns::String(language.id)));
    defaults->setBool_forKey(true, *VLNDictionary::extendedSettingKey(ns::String(language.id)));
    auto dictionary = VLNDictionary::getInstance();
    dictionary->setWordDatabaseFolder(ns::String(folder));
    dictionary->setLanguage(ns::String(language.id));
    const bool database = dictionary->pExtendedDictionary() && dictionary->pExtendedDictionary()->isOpen();
    std::printf("  word database: %s\n", database ? "open" : "missing (run the worddbs target or name its folder)");
    measureSets(*dictionary, language);
    if (std::getenv("VELMORA_BENCH_SETS_ONLY")) return;
    Steps steps;
    dictionary->setPipelineStepObserver([&](const char* name) { steps.enter(name); });

    Figures rating, prediction, suggestion, full;
    int hits = 0;
    double ms = 0;
    for (const auto& m : words) lookUp(*dictionary, m.typed, VLNDictionaryLookupType::RatingOnly, &ms), rating.add(ms);
    steps = {};
    for (const auto& m : words) {
        const double before = steps.total["corrections"];
        auto op = lookUp(*dictionary, m.typed, VLNDictionaryLookupType::Prediction, &ms);
        prediction.add(ms);
        suggestion.add(steps.total["corrections"] - before);
        ++steps.lookups;
        const auto corrections = op ? op->pSuggestions() : VLNDictionaryEntries();
        if (!corrections.empty() && corrections[0]->pWord() == ns::String(m.intended))
            ++hits;
        else if (std::getenv("VELMORA_BENCH_MISSES"))
            std::printf("    miss: %s -> %s, first %s\n", m.typed.c_str(), m.intended.c_str(),
                        corrections.empty() ? "(none)" : corrections[0]->pWord().value_or(ns::String()).UTF8String().c_str());
    }
    const Steps predictionSteps = steps;
    steps = {};
    const std::size_t fullCount = std::min<std::size_t>(words.size(), 200);
    // Only full lookups search the words that end with or contain the word:
    // what they keep afterwards is the folded word text and its run lists.
    const double heapBefore = heapMegabytes(), residentBefore = residentMegabytes();
    // Each lookup's own steps, to tell what the slowest twentieth spends.
    std::vector<std::pair<double, std::map<std::string, double>>> fullEach;
    std::vector<std::pair<double, std::string>> fullWords;
    for (std::size_t i = 0; i < fullCount; ++i) {
        const auto before = steps.total;
        auto op = lookUp(*dictionary, words[i].typed, VLNDictionaryLookupType::Full, &ms);
        full.add(ms);
        if (op && std::getenv("VELMORA_BENCH_LISTS")) printLists(words[i].typed, *op);
        ++steps.lookups;
        auto own = steps.total;
        for (auto& [name, total] : own) total -= before.count(name) ? before.at(name) : 0.0;
        fullEach.emplace_back(ms, std::move(own));
        fullWords.emplace_back(ms, words[i].typed);
    }
    std::printf("  pipeline   rating p50 %.3f p95 %.3f ms | prediction p50 %.3f p95 %.3f ms | suggestion p50 %.3f "
                "p95 %.3f ms | top-1 %.1f %%\n",
                rating.percentile(0.5), rating.percentile(0.95), prediction.percentile(0.5),
                prediction.percentile(0.95), suggestion.percentile(0.5), suggestion.percentile(0.95),
                100.0 * hits / words.size());
    std::printf("  full lookups (%zu): p50 %.3f ms  p95 %.3f ms\n", fullCount, full.percentile(0.5), full.percentile(0.95));
    std::printf("  memory: heap %.1f MB, resident %.1f MB; the full lookups kept %.1f MB more heap, %.1f MB more resident\n",
                heapMegabytes(), residentMegabytes(), heapMegabytes() - heapBefore, residentMegabytes() - residentBefore);
    if (prediction.percentile(0.95) > 1.0 || suggestion.percentile(0.95) > 1.0) predictionSteps.print("prediction");
    if (full.percentile(0.95) > 1.0) {
        steps.print("full");
        std::sort(fullEach.begin(), fullEach.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        Steps slowest;
        slowest.lookups = static_cast<int>(std::max<std::size_t>(fullEach.size() / 20, 1));
        for (int i = 0; i < slowest.lookups && i < static_cast<int>(fullEach.size()); ++i)
            for (const auto& [name, spent] : fullEach[static_cast<std::size_t>(i)].second) slowest.total[name] += spent;
        slowest.print("slowest twentieth's full");
        if (std::getenv("VELMORA_BENCH_SLOWEST")) {
            std::sort(fullWords.rbegin(), fullWords.rend());
            for (int i = 0; i < slowest.lookups && i < static_cast<int>(fullWords.size()); ++i)
                std::printf("    slow: %s %.3f ms\n", fullWords[static_cast<std::size_t>(i)].second.c_str(),
                            fullWords[static_cast<std::size_t>(i)].first);
        }
    }
    dictionary->setPipelineStepObserver(nullptr);
    if (std::getenv("VELMORA_BENCH_LOOKUPS_ONLY")) return;

    const std::string lang = language.id;
    comparePeer("hunspell", {bench::findTool("hunspell"), "-a", "-d", lang}, words);
    comparePeer("aspell", {bench::findTool("aspell"), "-a", "--lang=" + lang}, words);
    measureChecker(language, words);
    dictionary->setPipelineStepObserver(nullptr);
    measureTyping(*dictionary, words);
    measureProcesses(language, folder, words);
}

}  // namespace

int main(int argc, char** argv) {
    ns::RunLoop::initMain();
    char home[] = "/tmp/velmora-lookup-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    ns::Sandbox::setHome(ns::String(std::string(home)));
    ns::Sandbox::createFolders();
    const std::string folder = argc > 1 ? argv[1] : VELMORA_RESOURCES;
    const char* count = std::getenv("VELMORA_BENCH_WORDS");
    const std::size_t wanted = count ? std::strtoul(count, nullptr, 10) : 2000;
    const std::string only = std::getenv("VELMORA_BENCH_LANGUAGES") ? std::getenv("VELMORA_BENCH_LANGUAGES") : "";
    for (const auto& language : cLanguages)
        if (only.empty() || ("," + only + ",").find("," + std::string(language.id) + ",") != std::string::npos)
            measure(language, folder, wanted);
    std::filesystem::remove_all(home);
    return 0;
}
