// Keystroke savings of the prediction menu: a text is typed character by
// character through the editor's keyboard path; after each keystroke the
// caret rests past the menu's delay, the word is looked up and the menu is
// built, and when the menu offers the word being typed (or, one blank after a
// word, the next word) the simulated user taps it. Prints ms per keystroke
// (p50/p95, lookup included) and the savings (saved characters ÷ all
// characters, a tap counting as one keystroke) for the phone (375 points) and
// pad (1024) profiles, with an empty corpus and with the text's first half in
// the corpus (measured on the second half), how often the wanted word was in
// the lookup but cut by the menu's width, and the same text through
// presage_simulator when it is installed.
//
// The text is the King James Genesis from Debian's bible-kjv, verse labels
// stripped:   bible Ge1:1-50:26
//
//   PredictionKeystrokesBenchmark [--text FILE] [--chars N] [--databases DIR]
//   --chars: characters typed per run (default 6000; the whole half with 0)
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenuItem.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/Window.hpp"
#include "bench/ChildProcess.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELMORA_RESOURCES
#define VELMORA_RESOURCES "."
#endif

namespace {

bool isWordUnit(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'' || c > 0x7F; }

// The text, from a file or from `bible`, with "Genesis N" headings and the
// verse numbers taken out and the lines joined into paragraphs.
std::string readText(const std::string& file) {
    std::string raw;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        raw = buffer.str();
    } else {
        const std::string bible = bench::findTool("bible");
        if (bible.empty()) return {};
        FILE* pipe = popen((bible + " Ge1:1-50:26 2>/dev/null").c_str(), "r");
        if (!pipe) return {};
        char chunk[65536];
        while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) raw.append(chunk, read);
        pclose(pipe);
    }
    std::string out;
    std::istringstream lines(raw);
    std::string line;
    const std::regex heading("^Genesis [0-9]+\\s*$");
    const std::regex verse("^\\s*[0-9]+ ");
    while (std::getline(lines, line)) {
        if (std::regex_match(line, heading)) continue;
        line = std::regex_replace(line, verse, "");
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (!out.empty()) out += ' ';
        out += line.substr(first);
    }
    return out;
}

// The word of `text` that position `at` lies in or starts; empty when none.
std::u16string wordAt(const std::u16string& text, std::size_t at, std::size_t* start) {
    std::size_t begin = at;
    while (begin > 0 && isWordUnit(text[begin - 1])) --begin;
    std::size_t end = at;
    while (end < text.size() && isWordUnit(text[end])) ++end;
    *start = begin;
    return text.substr(begin, end - begin);
}

// Milliseconds per keystroke, kept to read percentiles from.
struct Times {
    std::vector<double> values;
    void add(double ms) { values.push_back(ms); }
    double percentile(int p) const {
        if (values.empty()) return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * static_cast<std::size_t>(p) / 100)];
    }
};

struct Run {
    Times keystrokeMs;
    std::size_t characters = 0, keystrokes = 0, taps = 0, cutByWidth = 0, drifts = 0;
};

bool menuOffers(const ns::String& word, ns::String* title) {
    auto controller = ui::MenuController::sharedMenuController();
    if (!controller->isMenuVisible()) return false;
    for (const auto& item : controller->menuItems()) {
        auto entry = std::dynamic_pointer_cast<VLNDictionaryPredictionMenuItem>(item);
        if (entry && entry->pCallbackForWord != &VLNDictionaryPredictionMenu::menuCallbackSpecialButton &&
            entry->pRealWord == word) {
            *title = entry->title();
            return true;
        }
    }
    return false;
}

bool lookupHad(const VLNDictionaryPredictionMenu& menu, const ns::String& word) {
    auto operation = menu.pCurrentOperation;
    if (!operation) return false;
    for (const auto& list : {operation->pCompletions(), operation->pSuggestions()}) {
        for (const auto& entry : list)
            if (entry->pWord() == word) return true;
    }
    return false;
}

Run typeThrough(const std::u16string& text, double width) {
    Run run;
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, width, 480));
    window->addSubview(view);
    auto standIn = std::make_shared<VLNCurrentTextViewStandIn>();
    standIn->setTextView(view);
    VLNDictionary::getInstance()->setPRootViewController(standIn);
    view->becomeFirstResponder();
    auto menu = VLNDictionaryPredictionMenu::getInstance();
    ui::testing::Driver driver;
    auto& loop = ns::RunLoop::main();

    std::size_t at = 0;
    while (at < text.size()) {
        const auto started = std::chrono::steady_clock::now();
        driver.typeText(view, ns::String(text.substr(at, 1)));
        ++at;
        ++run.keystrokes;
        menu->updateMenu(*view);
        loop.runUntil([] { return false; }, VLNDictionaryPredictionMenu::cUpdateDelay + 0.01);
        run.keystrokeMs.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());

        // The word the user wants now: the one being typed, or after a
        // blank that follows a word, the next one.
        std::size_t start = 0;
        std::u16string wanted;
        if (at < text.size() && isWordUnit(text[at]) && at > 0 && isWordUnit(text[at - 1])) {
            wanted = wordAt(text, at - 1, &start);
        } else if (at < text.size() && text[at - 1] == u' ' && isWordUnit(text[at]) && at > 1 && isWordUnit(text[at - 2])) {
            wanted = wordAt(text, at, &start);
        }
        if (wanted.empty()) continue;
        const ns::String word(wanted);
        ns::String title;
        if (!menuOffers(word, &title)) {
            if (lookupHad(*menu, word)) ++run.cutByWidth;
            continue;
        }
        if (!driver.tapMenuItem(title)) continue;
        loop.runUntil([] { return false; }, 0.05);
        ++run.taps;
        std::size_t end = start + wanted.size();
        // The tap wrote the word, and with a next word the blank after it,
        // which the user then need not type; the text view is put back on
        // the source text when the menu wrote anything else (a drift).
        if (end < text.size() && text[end] == u' ' && view->text().utf16() == text.substr(0, end + 1)) ++end;
        const std::u16string expected = text.substr(0, end);
        if (view->text().utf16() != expected) {
            if (std::getenv("VELMORA_BENCH_VERBOSE") && run.drifts < 5) {
                const std::u16string got = view->text().utf16();
                const std::size_t from = end > 30 ? end - 30 : 0;
                std::printf("  drift: wanted \"%s\" got \"%s\"\n", ns::String(expected.substr(from)).UTF8String().c_str(),
                            ns::String(got.substr(std::min(from, got.size()))).UTF8String().c_str());
            }
            ++run.drifts;
            view->setText(ns::String(expected));
        }
        view->setSelectedRange({static_cast<ns::Integer>(end), 0});
        at = end;
    }
    run.characters = text.size();
    menu->resetPredictionMenu();
    view->resignFirstResponder();
    VLNDictionaryPredictionMenu::releaseInstance();
    return run;
}

void print(const char* label, const Run& run) {
    const double savings = run.characters ? 1.0 - static_cast<double>(run.keystrokes) / run.characters : 0;
    std::printf("%-30s %7zu chars  %7zu keys  %5zu taps  savings %5.1f%%  p50 %6.2f ms  p95 %6.2f ms  cut by width %zu  drifts %zu\n",
                label, run.characters, run.keystrokes, run.taps, savings * 100, run.keystrokeMs.percentile(50),
                run.keystrokeMs.percentile(95), run.cutByWidth, run.drifts);
}

void presage(const std::string& text) {
    const std::string tool = bench::findTool("presage_simulator");
    if (tool.empty()) {
        std::printf("presage_simulator: not installed (Debian presage, libpresage-data)\n");
        return;
    }
    const std::string file = "/tmp/velmora-prediction-bench.txt";
    std::ofstream(file, std::ios::binary) << text;
    FILE* pipe = popen(("'" + tool + "' -q '" + file + "' 2>&1").c_str(), "r");
    if (!pipe) return;
    std::string out;
    char chunk[4096];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, read);
    pclose(pipe);
    std::printf("presage_simulator on the same text:\n%s", out.c_str());
    std::filesystem::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, databases = VELMORA_RESOURCES;
    long chars = 6000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--text") == 0) file = argv[i + 1];
        if (std::strcmp(argv[i], "--chars") == 0) chars = std::strtol(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--databases") == 0) databases = argv[i + 1];
    }
    const std::string utf8 = readText(file);
    if (utf8.empty()) {
        std::fprintf(stderr, "no text: install bible-kjv or give --text FILE\n");
        return 1;
    }
    const std::u16string all = ns::String(utf8).utf16();
    std::u16string firstHalf = all.substr(0, all.size() / 2);
    std::u16string measured = all.substr(all.size() / 2);
    if (chars > 0 && measured.size() > static_cast<std::size_t>(chars)) measured.resize(static_cast<std::size_t>(chars));

    ns::RunLoop::initMain();
    char home[] = "/tmp/velmora-prediction-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    ns::Sandbox::setHome(ns::String(std::string(home)));
    ns::Sandbox::createFolders();
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    VLNDictionary::registerServices();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, VLN_Settings_PredictionMenu);
    defaults->setBool_forKey(true, VLNDictionary::standardSettingKey(u"en_US"));
    defaults->setBool_forKey(true, *VLNDictionary::extendedSettingKey(u"en_US"));
    auto dictionary = VLNDictionary::getInstance();
    dictionary->setWordDatabaseFolder(ns::String(databases));
    dictionary->setLanguage(u"en_US");
    std::printf("Genesis, %zu characters typed per run (of %zu in the second half)\n", measured.size(), all.size() - all.size() / 2);

    for (bool corpus : {false, true}) {
        if (corpus) {
            VLNDictionaryCorpus::getInstance()->addText(ns::String(firstHalf));
            ns::RunLoop::main().runUntil([] { return false; }, 3.0);
        }
        for (const auto& [name, width, tablet] : {std::tuple{"phone", 375.0, false}, std::tuple{"pad", 1024.0, true}}) {
            ui::DeviceProfile profile = tablet ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone();
            if (tablet) profile.modelIdentifier = u"iPad7,5";
            ui::Device::setProfile(profile);
            const std::string label = std::string(name) + (corpus ? ", first half in corpus" : ", empty corpus");
            print(label.c_str(), typeThrough(measured, width));
        }
    }
    presage(ns::String(measured).UTF8String());
    std::filesystem::remove_all(home);
    return 0;
}
