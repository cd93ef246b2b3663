/*
 * Lets a script wait for the prediction menu and print it, by wrapping whatever "dump" verb is
 * already registered. Both halves of the new verb trim the argument and compare it with the
 * subject, handing anything else to the earlier verb or answering with an error text if there is
 * none. A run lets the session settle, waits for the lookup, then prints what the shared menu
 * controller holds. The earlier verb is looked up once, at registration, so it must be registered
 * first.
 */
#include "Dictionary/Prediction/VLNPredictionMenuSteps.hpp"

#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/UI/StepScript.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace VLNPredictionMenuSteps {

namespace {

using Answer = std::optional<ns::String>;
const ns::String kSubject = u"menu";
// How long "dump menu" waits for the lookup of the word at the caret; the
// lookup runs off the main thread on real time, not on the session's clock.
constexpr double cLookupWait = 10.0;

}  // namespace

std::string menuJSON() {
    auto controller = ui::MenuController::sharedMenuController();
    nlohmann::ordered_json out{{"visible", controller->isMenuVisible()}, {"items", nlohmann::ordered_json::array()}};
    for (const auto& item : controller->menuItems()) {
        // Items of other classes are left out, so a visible menu can be printed with an empty
        // list.
        auto entry = std::dynamic_pointer_cast<VLNDictionaryPredictionMenuItem>(item);
        if (!entry) continue;
        // The callback tells the kinds apart; items carry no separate flag for it.
        const bool special = entry->pCallbackForWord == &VLNDictionaryPredictionMenu::menuCallbackSpecialButton;
        out["items"].push_back({{"title", entry->title().UTF8String()},
                                {"word", entry->pRealWord.UTF8String()},
                                {"kind", special ? "special" : "word"}});
    }
    return out.dump(2);
}

void registerStepVerbs(std::function<void(const std::string&)> print) {
    std::optional<ui::testing::StepVerb> before;
    // Copied by value, so both lambdas own the earlier verb's functions and don't depend on a
    // pointer into the registry.
    if (auto* verb = ui::testing::StepScript::verbNamed(u"dump")) before = *verb;
    ui::testing::StepVerb verb;
    verb.check = [before](const ns::String& argument) -> Answer {
        if (argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()) == kSubject) return std::nullopt;
        if (before) return before->check(argument);
        return ns::String(u"dump needs \"menu\"");
    };
    verb.run = [before, print](ui::testing::StepSession& session, const ns::String& argument) -> Answer {
        if (argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()) != kSubject)
            return before ? before->run(session, argument) : Answer(u"dump needs \"menu\"");
        session.driver().runUntilIdle();
        // The menu as the user sees it once the word's lookup has answered.
        auto menu = VLNDictionaryPredictionMenu::getInstance();
        // The result of the wait is ignored: if the lookup is still running when the time is up,
        // the menu is printed as it stands.
        ns::RunLoop::main().runUntil([&] { return !menu->isLookingUp(); }, cLookupWait);
        if (print) print(menuJSON());
        return std::nullopt;
    };
    ui::testing::StepScript::registerVerb(u"dump", std::move(verb));
}

}  // namespace VLNPredictionMenuSteps
