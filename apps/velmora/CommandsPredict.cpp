// "velmora predict": what the prediction menu offers for TEXT with the caret
// at N, in an app run: the text is on a text page of the app, being edited,
// and the caret has rested past the menu's delay; the page tells the bar,
// the bar the menu, and the dictionary reads the page's text through the
// root. The menu setting is on for this run only; settings, learned words,
// corpus and the page are a volatile copy of the home's.
#include "apps/velmora/Lean/DictionaryLookupHome.hpp"
#include "apps/velmora/VolatileDictionaryApp.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Clock.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>

namespace velmora {

namespace {

constexpr std::size_t cMaximumTextBytes = 1024 * 1024;
constexpr double cLongestLookupWait = 60;

struct PredictOptions {
    std::string text, language, device = "phone", databases;
    long long at = -1;
    double width = 0;
    bool json = false;
};

const char* positionName(std::int64_t position) {
    switch (position) {
    case VLNPredictionCursorPositionBeforeWord: return "before-word";
    case VLNPredictionCursorPositionWordStart: return "word-start";
    case VLNPredictionCursorPositionInWord: return "in-word";
    case VLNPredictionCursorPositionNextWord: return "next-word";
    case VLNPredictionCursorPositionAfterWord: return "after-word";
    default: return "none";
    }
}

struct Offer {
    std::string title, word;
    bool special = false;
};

// The menu's items, or, when it shows nothing (no word, or none it may look
// up), the special buttons it has for the caret.
std::vector<Offer> offers(VLNDictionaryPredictionMenu& menu) {
    std::vector<Offer> out;
    auto controller = ui::MenuController::sharedMenuController();
    if (menu.isCurrentPredictionMenu()) {
        for (const auto& item : controller->menuItems()) {
            auto entry = std::dynamic_pointer_cast<VLNDictionaryPredictionMenuItem>(item);
            if (!entry) continue;
            out.push_back({entry->title().UTF8String(), entry->pRealWord.UTF8String(),
                           entry->pCallbackForWord == &VLNDictionaryPredictionMenu::menuCallbackSpecialButton});
        }
        return out;
    }
    for (const auto& special : menu.specialList())
        out.push_back({special->getDisplayWord().UTF8String(), special->getDisplayWord().UTF8String(), true});
    return out;
}

int printOffers(const PredictOptions& o, const std::string& word, const char* position, const std::vector<Offer>& items) {
    if (o.json) {
        nlohmann::ordered_json out{{"word", word}, {"position", position}, {"items", nlohmann::ordered_json::array()}};
        for (const auto& item : items)
            out["items"].push_back({{"title", item.title}, {"word", item.word}, {"kind", item.special ? "special" : "word"}});
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "word: " << word << " position: " << position << "\n";
    for (const auto& item : items) {
        std::cout << item.title;
        if (item.word != item.title) std::cout << "\t" << item.word;
        std::cout << "\n";
    }
    return 0;
}

// The text on a new page of the app, edited, the caret at `caret`; nil
// after the message when no text page came.
std::shared_ptr<VLNTextView> editOnNewPage(AppSession& app, const ns::String& text, ns::Integer caret, double width) {
    bool shown = false;
    app.root->openNewPageWithTextContent(text, [&](const VLNDocumentViewControllerPtr&, bool) { shown = true; });
    ns::RunLoop::main().runUntil([&] { return shown; }, cLongestLookupWait);
    app.settle();
    auto page = app.root->pCurrentTextDocumentViewController();
    if (!page || !page->pTextView) {
        fail("the text did not open on a text page");
        return nullptr;
    }
    auto view = page->pTextView;
    if (width > 0) {
        auto frame = view->frame();
        frame.size.width = width;
        view->setFrame(frame);
    }
    page->beginEditing();
    app.settle();
    view->setSelectedRange({caret, 0});
    return view;
}

int predictInApp(AppSession& app, const PredictOptions& o, const ns::String& text, ns::Integer caret) {
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, VLN_Settings_PredictionMenu);
    auto view = editOnNewPage(app, text, caret, o.width);
    if (!view) return 1;
    auto menu = VLNDictionaryPredictionMenu::getInstance();
    auto& loop = ns::RunLoop::main();
    loop.advanceBy(VLNDictionaryPredictionMenu::cUpdateDelay + 0.01);
    if (menu->pCurrentWord) loop.runUntil([&] { return menu->pCurrentOperation != nullptr; }, cLongestLookupWait);
    loop.advanceBy(0.01);

    const ns::String shown = view->getPlainText();
    const ns::Range range = menu->pCurrentWordRange;
    const bool hasWord = !range.isNotFound() && range.max() <= shown.length();
    const std::string word = hasWord ? shown.substringWithRange(range).UTF8String() : std::string();
    const int status = printOffers(o, word, hasWord ? positionName(menu->pCursorPosition) : "none", offers(*menu));
    menu->resetPredictionMenu();
    return status;
}

int predict(const PredictOptions& o, const std::string& credentials) {
    const std::string bytes = textArgument(o.text, cMaximumTextBytes);
    if (bytes.size() > cMaximumTextBytes) return fail("the text is over 1 MB");
    const ns::String text(bytes);
    const ns::Integer caret = o.at < 0 ? text.length() : static_cast<ns::Integer>(o.at);
    if (caret > text.length())
        return fail("offset " + std::to_string(o.at) + " is outside the text (0 to " + std::to_string(text.length()) + ")");
    if (!useDictionaryDevice(o.device)) return fail("unknown device: " + o.device + " (phone or pad)");
    if (o.width < 0 || o.width > 10000) return fail("the width must lie between 1 and 10000 points");

    // The caret rests on a virtual clock: the menu's delay passes at once.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
    return runVolatileDictionaryApp(credentials, o.language, o.databases,
                                    [&](AppSession& app) { return predictInApp(app, o, text, caret); });
}

void registerPredictCommand(CLI::App& app, HostContext& context) {
    auto o = std::make_shared<PredictOptions>();
    auto* cmd = app.add_subcommand("predict", "Print what the prediction menu offers for the caret in a text");
    cmd->add_option("TEXT", o->text, "The text (- reads it from stdin), at most 1 MB")->required();
    cmd->add_option("--language", o->language, "Language id (en_US, de_DE, …)")->required();
    cmd->add_option("--at", o->at, "The caret in UTF-16 units (default the end)");
    cmd->add_option("--device", o->device, "phone or pad (default phone)")->check(CLI::IsMember({"phone", "pad"}));
    cmd->add_option("--width", o->width, "The text view's width in points (default the screen's)");
    cmd->add_option("--databases", o->databases, "Read the word databases from this folder");
    cmd->add_flag("--json", o->json, "Print JSON");
    cmd->callback([&context, o] { context.action = [&context, o] { return predict(*o, context.credentials); }; });
}

CommandGroup predictCommandGroup("predict", registerPredictCommand);

}  // namespace

}  // namespace velmora
