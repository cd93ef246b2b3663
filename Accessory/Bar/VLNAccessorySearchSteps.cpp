/*
 * Adds the "search" and "replace" steps, which drive the bar's search row, and prints that row as
 * JSON. For each verb a check looks at the argument's form before the run function splits it again
 * and relies on what the check let through. A run works on the shared bar, reports a missing row
 * or item as text, and otherwise lets the loop settle, so that a following dump shows the finished
 * state.
 */
#include "Accessory/Bar/VLNAccessorySearchSteps.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Search/VLNAccessorySearchViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Driver.hpp"

#include <nlohmann/json.hpp>

namespace VLNAccessorySearchSteps {

namespace {

using Answer = std::optional<ns::String>;
using Search = VLNAccessorySearchViewController;

std::shared_ptr<VLNAccessoryViewController> bar() { return VLNAccessoryViewController::getInstance(); }

// "WORD REST": the first word and the rest of the line after one blank.
std::pair<ns::String, ns::String> split(const ns::String& argument) {
    // Only the first blank separates: "type two words" gives "type" and "two words", and a second
    // blank in a row stays at the front of the rest. Without a blank the rest is empty.
    const auto blank = argument.rangeOfString(u" ");
    if (blank.isNotFound()) return {argument, ns::String()};
    return {argument.substringToIndex(blank.location), argument.substringFromIndex(blank.location + 1)};
}

std::optional<ns::Integer> tagOf(const ns::String& text) {
    // The switch is matched apart because its tag is not part of the run of tags the loop goes
    // through. Texts are compared, not numbers, so "053" or "53 " is refused.
    if (text == u"52") return Search::cSwitchTag;
    for (ns::Integer tag = Search::cPreviousTag; tag <= Search::cReplaceAllTag; ++tag)
        if (text == ns::stringWithFormat("%ld", tag)) return tag;
    return std::nullopt;
}

Answer checkSearch(const ns::String& argument) {
    auto [word, rest] = split(argument);
    if ((word == u"show" || word == u"hide") && rest.length() == 0) return std::nullopt;
    // Any rest is fine here, also an empty one: "search type" clears the field.
    if (word == u"type") return std::nullopt;
    if (word == u"tap" && tagOf(rest)) return std::nullopt;
    return ns::String(u"search needs \"show\", \"hide\", \"type TEXT\" or \"tap TAG\" (52 to 59)");
}

Answer runSearch(ui::testing::StepSession& session, const ns::String& argument) {
    auto accessory = bar();
    auto search = accessory->pSearchViewController;
    if (!search) return ns::String(u"the bar has no search row");
    auto [word, rest] = split(argument);
    if (word == u"show" || word == u"hide") {
        accessory->showSearchToolbar(word == u"show");
    } else if (word == u"type") {
        search->pSearchField->setText(rest);
    } else {
        // Safe to unwrap because checkSearch() has already found a tag for this text.
        const ns::Integer tag = *tagOf(rest);
        if (tag == Search::cSwitchTag) {
            // The switch's action is called directly, while the other tags are tapped as toolbar
            // items through the driver.
            search->customSwitchAction();
        } else {
            // Looks among the items the toolbar holds now, so a tag that is valid in itself can
            // still fail here.
            auto item = accessory->pSearchToolbar->itemWithTag(tag);
            if (!item) return ns::stringWithFormat("the search row shows no item %ld at this width", tag);
            if (!session.driver().tapBarButtonItem(item)) return ns::stringWithFormat("item %ld did not respond", tag);
        }
    }
    session.driver().runUntilIdle();
    return std::nullopt;
}

Answer runReplace(ui::testing::StepSession& session, const ns::String& argument) {
    auto search = bar()->pSearchViewController;
    if (!search) return ns::String(u"the bar has no search row");
    const ns::String text = split(argument).second;
    // The one-field row has no replace field to fill, so the text goes to the general pasteboard
    // and overwrites what was there.
    if (search->isOneFieldVersion()) ui::Pasteboard::generalPasteboard()->setString(text);
    else search->pReplaceField->setText(text);
    session.driver().runUntilIdle();
    return std::nullopt;
}

}  // namespace

std::string searchJSON(const VLNAccessoryViewController& accessory) {
    using nlohmann::ordered_json;
    auto search = accessory.pSearchViewController;
    // A plain "null" stands in for the whole object when the bar has no search row.
    if (!search) return "null";
    ordered_json out;
    out["shown"] = accessory.isSearchToolbarVisible();
    out["search"] = search->pSearchField->text().UTF8String();
    // Null tells a row without a replace field from one whose field is empty, which prints as "".
    out["replace"] = search->isOneFieldVersion() ? ordered_json(nullptr) : ordered_json(search->pReplaceField->text().UTF8String());
    out["one_field"] = search->isOneFieldVersion();
    out["case"] = search->pCaseSensitive;
    out["words"] = search->pEntireWord;
    if (accessory.pTextView) {
        const ns::Range hit = accessory.pTextView->selectedRange();
        out["hit"] = {{"location", hit.location}, {"length", hit.length}};
    } else {
        out["hit"] = nullptr;
    }
    // Only the presence of the key counts: a stored value of false still prints true.
    out["hint_shown"] =
        !ns::UserDefaults::standardUserDefaults()->objectForKey(ns::String(VLNAccessoryViewController::cReplaceIsNewKey)).isNil();
    ordered_json tags = ordered_json::array();
    // Lists the toolbar's items as they stand, in order, so the tags show which ones "search tap"
    // can reach at the moment.
    for (const auto& item : accessory.pSearchToolbar->items()) tags.push_back(item->tag());
    out["items"] = tags;
    out["failure"] = search->pLastFailure == VLNAccessorySearchFailure::None
                         ? ordered_json(nullptr)
                         : ordered_json(VLNAccessorySearchPattern::describe(search->pLastFailure, search->pLastFailureOffset).UTF8String());
    return out.dump(2);
}

void registerStepVerbs() {
    // Registered with the step script directly, so the run functions let the loop settle
    // themselves.
    ui::testing::StepScript::registerVerb(u"search", {checkSearch, runSearch});
    ui::testing::StepScript::registerVerb(
        u"replace", {[](const ns::String& argument) -> Answer {
                         if (split(argument).first == u"type") return std::nullopt;
                         return ns::String(u"replace needs \"type TEXT\"");
                     },
                     runReplace});
}

}  // namespace VLNAccessorySearchSteps
