/*
 * Lets a step script work the quick-controls row and print its state. Each "quick" argument has a
 * check, which judges its form alone, and a run, which acts on the live bar; an empty answer means
 * success in both, a string is the error message. The run takes the form for granted and reads
 * words and numbers without testing them again, so it needs an argument that has passed the check.
 * After acting it lets the driver run until idle, so that the next step sees a settled row.
 */
#include "Accessory/QuickControls/VLNAccessoryQuickSteps.hpp"

#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMagicViewController.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/ValueControls.hpp"

#include <nlohmann/json.hpp>

namespace VLNAccessoryQuickSteps {

namespace {

using Answer = std::optional<ns::String>;
using Session = ui::testing::StepSession;
using VLNAccessorySteps::number;
using VLNAccessorySteps::words;

// The limit in seconds is shared by the check, the run and the error message, so the three agree.
constexpr double kLongestHold = 600;

std::shared_ptr<VLNAccessoryViewController> bar() { return VLNAccessoryViewController::getInstance(); }

std::optional<ns::Integer> tagOf(const std::string& text) {
    auto value = number(text, 1, 999);
    // A fraction is refused by comparing the value with its truncated form: 31.5 becomes 31 and
    // differs, while 31 stays equal.
    if (!value || *value != static_cast<double>(static_cast<ns::Integer>(*value))) return std::nullopt;
    return static_cast<ns::Integer>(*value);
}

// "step 25 left" answers -1, "step 26 down" +1 (the stepper's halves).
std::optional<int> stepDirection(const std::vector<std::string>& parts) {
    // The tags are compared as text, so "025" gives no direction. A direction word of the other
    // stepper, as in "step 25 up", gives none either.
    if (parts.size() != 3 || parts[0] != "step") return std::nullopt;
    if (parts[1] == "25" && (parts[2] == "left" || parts[2] == "right")) return parts[2] == "left" ? -1 : 1;
    if (parts[1] == "26" && (parts[2] == "up" || parts[2] == "down")) return parts[2] == "up" ? -1 : 1;
    return std::nullopt;
}

Answer checkQuick(const ns::String& argument) {
    const auto parts = words(argument);
    if (parts.size() == 1 && (parts[0] == "show" || parts[0] == "hide")) return std::nullopt;
    // The tag only has to be a whole number from 1 to 999 here. Whether the row shows such a
    // control depends on its width and is found out in the run.
    if (parts.size() == 2 && parts[0] == "tap" && tagOf(parts[1])) return std::nullopt;
    if (parts.size() == 3 && parts[0] == "hold" && tagOf(parts[1]) && number(parts[2], 0, kLongestHold)) return std::nullopt;
    if (stepDirection(parts)) return std::nullopt;
    return ns::stringWithFormat("quick needs \"show\", \"hide\", \"tap TAG\", \"hold TAG SECONDS\" (at most %.0f seconds), "
                                "\"step 25 left|right\" or \"step 26 up|down\"",
                                kLongestHold);
}

// A press of a control: down, then (after `seconds`) up, as a finger does.
void press(Session& session, const std::shared_ptr<ui::Control>& control, double seconds) {
    control->setHighlighted(true);
    control->sendActionsForControlEvents(ui::ControlEventTouchDown);
    // The time must pass between the two events, since a repeat that starts on touch down can only
    // fire while the control is still held. With 0 seconds the press is a plain tap.
    if (seconds > 0) session.driver().advanceBy(seconds);
    control->setHighlighted(false);
    control->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

Answer runQuick(Session& session, const ns::String& argument) {
    auto accessory = bar();
    const auto parts = words(argument);
    if (parts[0] == "show" || parts[0] == "hide") {
        accessory->showQuickControls(parts[0] == "show");
        session.driver().runUntilIdle();
        return std::nullopt;
    }
    // This test comes after show and hide, because "show" has to work on a row that is still
    // hidden.
    if (!accessory->isQuickControlsVisible()) return ns::String(u"the quick controls are not shown");
    if (auto direction = stepDirection(parts)) {
        // The tag can be read without a test, since stepDirection accepts nothing but "25" and
        // "26".
        auto item = accessory->quickControlsToolbarButtonItemWithTag(*tagOf(parts[1]));
        auto stepper = item ? std::dynamic_pointer_cast<ui::Stepper>(item->customView()) : nullptr;
        if (!stepper) return ns::stringWithFormat("the quick controls show no stepper %s at this width", parts[1].c_str());
        // A bar item's custom view stands in the row, not in the view tree.
        stepper->performStep(*direction);
        session.driver().runUntilIdle();
        return std::nullopt;
    }
    // Only "tap" and "hold" are left at this point, and the check has made sure that both carry a
    // valid tag.
    const ns::Integer tag = *tagOf(parts[1]);
    auto item = accessory->quickControlsToolbarButtonItemWithTag(tag);
    if (!item) return ns::stringWithFormat("the quick controls show no control %ld at this width", tag);
    const double seconds = parts[0] == "hold" ? *number(parts[2], 0, kLongestHold) : 0;
    if (auto control = std::dynamic_pointer_cast<ui::Control>(item->customView())) {
        // A stepper is a control too, so it must be ruled out before the press: touch events alone
        // would not say which half was meant.
        if (std::dynamic_pointer_cast<ui::Stepper>(control)) return ns::String(u"a stepper is moved with \"quick step\"");
        press(session, control, seconds);
    } else {
        if (!item->isEnabled()) return ns::stringWithFormat("the quick control %ld is disabled", tag);
        if (!session.driver().tapBarButtonItem(item)) return ns::stringWithFormat("the quick control %ld did not respond", tag);
        // A plain bar item is tapped first and the time passes afterwards, so "hold 31 2" acts
        // once and then advances two seconds.
        if (seconds > 0) session.driver().advanceBy(seconds);
    }
    session.driver().runUntilIdle();
    return std::nullopt;
}

}  // namespace

std::string quickJSON(const VLNAccessoryViewController& accessory) {
    using nlohmann::ordered_json;
    // The ordered kind keeps the keys in the order they are added, so the printed text has a fixed
    // layout that can be compared.
    ordered_json out;
    out["shown"] = accessory.isQuickControlsVisible();
    ordered_json tags = ordered_json::array();
    // Without a toolbar the list stays empty; spaces are left out although most of them have tags.
    if (accessory.pQuickControlsToolbar)
        for (const auto& item : accessory.pQuickControlsToolbar->items())
            if (!item->isSpace()) tags.push_back(item->tag());
    out["items"] = tags;
    // A control that is not in the row gives null, which keeps "not shown" apart from false,
    // "shown but disabled".
    const auto enabled = [&](ns::Integer tag) -> ordered_json {
        auto item = accessory.quickControlsToolbarButtonItemWithTag(tag);
        return item ? ordered_json(item->isEnabled()) : ordered_json(nullptr);
    };
    out["undo_enabled"] = enabled(VLNAccessoryMagicViewController::cUndoTag);
    out["redo_enabled"] = enabled(VLNAccessoryMagicViewController::cRedoTag);
    out["repeating"] = accessory.pButtonRepeatTimer != nullptr;
    return out.dump(2);
}

void registerStepVerbs() { ui::testing::StepScript::registerVerb(u"quick", {checkQuick, runQuick}); }

}  // namespace VLNAccessoryQuickSteps
