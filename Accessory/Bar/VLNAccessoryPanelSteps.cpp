/*
 * Checks and runs the steps that work a panel's segmented control, stepper or slider, and prints a
 * panel as JSON. accepts() tests the argument's form without looking at a panel; run() then splits
 * the same text again and unwraps numbers and indexes words without testing them, so it must
 * follow a successful accepts(). Controls are looked up afresh for each step, and a missing or
 * unresponsive one is reported as text.
 */
#include "Accessory/Bar/VLNAccessoryPanelSteps.hpp"

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMoreViewController.hpp"
#include "Accessory/Panels/VLNAccessoryStyleViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/ValueControls.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace VLNAccessoryPanelSteps {

namespace {

// Splits at runs of white space, so leading, trailing and doubled blanks leave no empty words; a
// blank argument gives an empty list.
std::vector<std::string> words(const ns::String& argument) {
    std::vector<std::string> out;
    std::istringstream in(argument.UTF8String());
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// A finite number of at most 12 characters (a sign, digits and a point).
std::optional<double> number(const std::string& text) {
    // The character filter keeps out forms strtod would take, such as "1e5", "0x10", "inf" and
    // "nan".
    if (text.empty() || text.size() > 12 || text.find_first_not_of("-0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1-2" and "1.2.3" pass the filter but
    // leave a rest and are refused here; a lone "-" is refused the same way.
    if (!end || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<ns::Integer> wholeNumber(const std::string& text) {
    auto value = number(text);
    // The upper limit keeps the cast below in range. "2.0" counts as whole and gives 2; "2.5" and
    // "-1" are refused.
    if (!value || *value != std::floor(*value) || *value < 0 || *value > 1e9) return std::nullopt;
    return static_cast<ns::Integer>(*value);
}

bool wellFormed(const std::vector<std::string>& parts) {
    if (parts.empty()) return false;
    // The indexing and unwrapping in run() depend on the word counts and number tests made here; a
    // change to one needs the same change in the other.
    if (parts[0] == "segment") return parts.size() == 3 && wholeNumber(parts[1]) && wholeNumber(parts[2]);
    if (parts[0] == "step") return parts.size() == 3 && wholeNumber(parts[1]) && (parts[2] == "up" || parts[2] == "down");
    if (parts[0] == "slide") {
        if (parts.size() == 2) return parts[1] == "end";
        // Slider values may be negative or broken, unlike tags and segment indexes: "slide to
        // -0.5" is well formed.
        return parts.size() == 3 && (parts[1] == "begin" || parts[1] == "to") && number(parts[2]);
    }
    return false;
}

template <class Control>
std::shared_ptr<Control> findControl(const ui::ViewPtr& view) {
    // Tests the view itself, then searches each subview to its full depth before the next one, so
    // with several controls of a kind the first in that order is found. The view must not be null.
    if (auto found = std::dynamic_pointer_cast<Control>(view)) return found;
    for (const auto& child : view->subviews())
        if (auto found = findControl<Control>(child)) return found;
    return nullptr;
}

std::string number(double value) {
    // Whole values print without a point, 3 as "3"; the size limit keeps the cast to long long in
    // range. Others get six significant digits, which hides the float's tail: a slider's 0.1
    // prints as "0.1".
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}

std::string range(ns::Range r) {
    // A range that was not found prints as null, without quotes, instead of its marker location.
    if (r.isNotFound()) return "null";
    return "{\"location\": " + std::to_string(r.location) + ", \"length\": " + std::to_string(r.length) + "}";
}

const char* flag(bool on) { return on ? "true" : "false"; }

}  // namespace

bool accepts(const ns::String& argument) { return wellFormed(words(argument)); }

std::optional<ns::String> run(ui::testing::StepSession& session, VLNAccessoryChildViewController& panel,
                              const ns::String& argument) {
    const auto parts = words(argument);
    auto& driver = session.driver();
    if (parts[0] == "segment") {
        const ns::Integer tag = *wholeNumber(parts[1]);
        // The cast turns a view of another kind into null, so a tag that belongs to a plain button
        // is reported like a missing one. Tag 0 is refused even if a control carries it.
        auto control = std::dynamic_pointer_cast<ui::SegmentedControl>(panel.view()->viewWithTag(tag));
        if (!control || tag == 0) return ns::stringWithFormat("the open panel has no segmented control with tag %ld", tag);
        if (!driver.tapSegment(control, *wholeNumber(parts[2])))
            return ns::stringWithFormat("segment %s of the control with tag %ld cannot be tapped", parts[2].c_str(), tag);
        return std::nullopt;
    }
    if (parts[0] == "step") {
        const ns::Integer tag = *wholeNumber(parts[1]);
        auto stepper = std::dynamic_pointer_cast<ui::Stepper>(panel.view()->viewWithTag(tag));
        if (!stepper || tag == 0) return ns::stringWithFormat("the open panel has no stepper with tag %ld", tag);
        if (!driver.step(stepper, parts[2] == "up" ? 1 : -1))
            return ns::stringWithFormat("the stepper with tag %ld cannot be pressed", tag);
        return std::nullopt;
    }
    // Slider steps name no tag: they work on the first slider found in the panel, the same one
    // panelJSON() prints.
    auto slider = findControl<ui::Slider>(panel.view());
    if (!slider) return ns::String(u"the open panel has no slider");
    bool done = false;
    if (parts[1] == "begin") done = driver.slideBegin(slider, static_cast<float>(*number(parts[2])));
    else if (parts[1] == "to") done = driver.slideTo(slider, static_cast<float>(*number(parts[2])));
    else done = driver.slideEnd(slider);
    // The driver refuses "begin" for other reasons than "to" and "end", so the message depends on
    // the phase that failed.
    if (!done)
        return ns::String(parts[1] == "begin" ? u"the slider cannot be touched (disabled, or a slide is under way)"
                                              : u"no slide is under way (\"panel slide begin VALUE\" starts one)");
    return std::nullopt;
}

std::string panelJSON(VLNAccessoryChildViewController& panel, const VLNTextView* view) {
    std::string out = "{\n  \"name\": \"" + std::string(panel.pGA_Action.UTF8String()) + "\",\n";
    auto segments = findControl<ui::SegmentedControl>(panel.view());
    out += "  \"mode\": " + (segments ? std::to_string(segments->selectedSegmentIndex()) : std::string("null")) + ",\n";
    if (auto slider = findControl<ui::Slider>(panel.view()))
        out += "  \"slider\": {\"min\": " + number(slider->minimumValue()) + ", \"max\": " + number(slider->maximumValue()) +
               ", \"value\": " + number(slider->value()) + ", \"enabled\": " + flag(slider->isEnabled()) + "},\n";
    else
        out += "  \"slider\": null,\n";
    out += "  \"roi\": " + range(panel.pROI) + ",\n";
    // Ends without a comma, since the sections below are optional; each of them starts with the
    // comma that parts it from the text before.
    out += "  \"selection\": " + (view ? range(view->selectedRange()) : std::string("null"));
    if (dynamic_cast<const VLNAccessoryMoreViewController*>(&panel)) {
        // The More panel is the phone's only way to its three panels: its
        // buttons are shown with the titles a user reads.
        nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
        // Looks at the panel's direct subviews only, so a button nested in another view is not
        // listed. A button without a title is listed with an empty one.
        for (const auto& child : panel.view()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(child))
                buttons.push_back({{"tag", button->tag()}, {"title", button->titleForState(ui::ControlStateNormal).value_or(ns::String()).UTF8String()}});
        out += ",\n  \"buttons\": " + buttons.dump();
    }
    if (auto* style = dynamic_cast<const VLNAccessoryStyleViewController*>(&panel)) {
        // These values come from the style panel's own fields, not from its buttons.
        out += ",\n  \"heading_level\": " + std::to_string(style->pHeadlineStyle) + ",\n";
        out += "  \"marker\": " + std::to_string(style->pMarkerColorIndex) + ",\n";
        out += "  \"script\": " + std::to_string(style->pSuperscriptStyle) + ",\n";
        out += std::string("  \"toggles\": {\"bold\": ") + flag(style->pBold) + ", \"italic\": " + flag(style->pItalics) +
               ", \"underline\": " + flag(style->pUnderlined) + ", \"strikethrough\": " + flag(style->pStriketrough) + "}";
    }
    return out + "\n}";
}

}  // namespace VLNAccessoryPanelSteps
