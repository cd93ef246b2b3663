/*
 * Registers the steps that drive the accessory bar, its panels, the keyboard and the screen size,
 * and prints bar and panels as JSON. Each verb pairs a check, which tests the argument's form,
 * with a run function that splits the argument again and unwraps the result without testing it;
 * the two must therefore agree on what is valid. The registerVerb() wrapper lets the loop settle
 * after each run and remembers the open panel, which "dump panel" falls back on once no panel is
 * open.
 */
#include "Accessory/Bar/VLNAccessorySteps.hpp"

#include "Accessory/Bar/VLNAccessoryDictionarySteps.hpp"
#include "Accessory/Bar/VLNAccessoryPanelSteps.hpp"
#include "Accessory/Bar/VLNAccessorySearchSteps.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/QuickControls/VLNAccessoryQuickSteps.hpp"
#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/StepScript.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace VLNAccessorySteps {

// Splits at runs of white space, so " tap   12 " gives "tap" and "12", and a blank argument gives
// an empty list. Callers test the size before they index.
std::vector<std::string> words(const ns::String& argument) {
    std::vector<std::string> out;
    std::istringstream in(argument.UTF8String());
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::optional<double> number(const std::string& text, double lowest, double highest) {
    // The minus sign is not among the allowed characters, so negative values fail here whatever
    // the limits, as do exponents and "inf".
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // "1.2.3" passes the character filter, but strtod stops at the second point and the rest makes
    // it fail. Both limits are themselves allowed.
    if (!end || *end != '\0' || !std::isfinite(value) || value < lowest || value > highest) return std::nullopt;
    return value;
}

namespace {

using Answer = std::optional<ns::String>;
using Session = ui::testing::StepSession;

// The largest screen side "rotate" takes: beyond any device, and small
// enough that layouts of hostile sizes stay cheap.
constexpr double kLargestSide = 10000;
// In seconds, with 600 itself allowed. The "panel" verb's message prints the same constant, so the
// text follows a change of the limit.
constexpr double kLongestHold = 600;

std::optional<ui::Size> screenSize(const ns::String& argument) {
    auto parts = words(argument);
    if (parts.size() != 1) return std::nullopt;
    // Cuts at the first "x": "844x390" gives 844 and 390. In "844x390x2" the second part is
    // "390x2", which number() refuses, and "844 x 390" fails earlier because it is three words.
    auto x = parts[0].find('x');
    if (x == std::string::npos) return std::nullopt;
    auto width = number(parts[0].substr(0, x), 1, kLargestSide);
    auto height = number(parts[0].substr(x + 1), 1, kLargestSide);
    if (!width || !height) return std::nullopt;
    return ui::Size{*width, *height};
}

std::shared_ptr<VLNAccessoryViewController> bar() { return VLNAccessoryViewController::getInstance(); }

// The panel shown after the latest step that showed one: "dump panel" prints
// it even after it closed itself (the checkbox, the quick share).
std::weak_ptr<VLNAccessoryChildViewController>& lastShownPanel() {
    // Held weakly, so remembering a panel does not keep it alive; once it is destroyed, "dump
    // panel" reports that no panel is open.
    static std::weak_ptr<VLNAccessoryChildViewController> panel;
    return panel;
}

// A verb whose argument is checked by `check` and run by `run`; the loop
// turns once after it.
void registerVerb(const ns::String& name, std::function<Answer(const ns::String&)> check,
                  std::function<Answer(Session&, const ns::String&)> run) {
    ui::testing::StepVerb verb;
    verb.check = std::move(check);
    // The outer function is moved into the closure, which the step script keeps after this call
    // has returned.
    verb.run = [run = std::move(run)](Session& session, const ns::String& argument) -> Answer {
        Answer problem = run(session, argument);
        // Runs also when the step failed, and before the open panel is read, so that a panel
        // opened or closed by pending work is seen in its final state.
        session.driver().runUntilIdle();
        // Left alone when nothing is open. If "bar tap more" opens a panel and a later "panel tap"
        // makes it close itself, the closed panel is still the one remembered.
        if (auto open = bar()->openPanel()) lastShownPanel() = open;
        return problem;
    };
    ui::testing::StepScript::registerVerb(name, std::move(verb));
}

// ---- keyboard ------------------------------------------------------------------------------------

const std::vector<std::pair<std::string, std::function<void(ui::Keyboard&)>>>& keyboardChoices() {
    // The verb's check and its run function both walk this table, so a name added here is accepted
    // and runs at once; only the check's message lists the names apart. Each entry sets either the
    // hardware keyboard or the docking, not both.
    static const std::vector<std::pair<std::string, std::function<void(ui::Keyboard&)>>> choices = {
        {"onscreen", [](ui::Keyboard& k) { k.setHardwareKeyboardConnected(false); }},
        {"external", [](ui::Keyboard& k) { k.setHardwareKeyboardConnected(true); }},
        {"undock", [](ui::Keyboard& k) { k.setDocking(ui::KeyboardDocking::Undocked); }},
        {"dock", [](ui::Keyboard& k) { k.setDocking(ui::KeyboardDocking::Docked); }},
        {"float", [](ui::Keyboard& k) { k.setDocking(ui::KeyboardDocking::Floating); }},
    };
    return choices;
}

// ---- bar buttons ---------------------------------------------------------------------------------

struct BarChoice {
    // The word that follows "tap", also used in the failure messages. In each table entry exactly
    // one of the two members below is set: runBar() calls the opener without a test when there is
    // no button.
    const char* name;
    // A button of the bar (tapped only when the bar shows it), or nil.
    ui::BarButtonItemPtr VLNAccessoryViewController::*button;
    // For the panels without a button: their opener.
    void (VLNAccessoryViewController::*open)();
};

const std::vector<BarChoice>& barChoices() {
    // Holds pointers to members, not the buttons themselves, so the table is built once and still
    // reads the bar's current buttons at each step.
    static const std::vector<BarChoice> choices = {
        {"cursor", &VLNAccessoryViewController::pCursorViewButton, nullptr},
        {"selection", &VLNAccessoryViewController::pSelectionViewButton, nullptr},
        {"magic", &VLNAccessoryViewController::pMagicViewButton, nullptr},
        {"style", &VLNAccessoryViewController::pEditViewButton, nullptr},
        {"info", &VLNAccessoryViewController::pInfoViewButton, nullptr},
        {"dictionary", &VLNAccessoryViewController::pDictionaryViewButton, nullptr},
        {"more", &VLNAccessoryViewController::pMoreButton, nullptr},
        {"search", &VLNAccessoryViewController::pSearchToolbarButton, nullptr},
        {"quick", &VLNAccessoryViewController::pQuickControlsToolbarButton, nullptr},
        {"close", &VLNAccessoryViewController::pCloseButton, nullptr},
        {"accents", nullptr, &VLNAccessoryViewController::openEUCView},
        {"brackets", nullptr, &VLNAccessoryViewController::openBracketView},
        {"special", nullptr, &VLNAccessoryViewController::openSpecialCharsView},
        {"speech", nullptr, &VLNAccessoryViewController::openSpeechView},
    };
    return choices;
}

const BarChoice* findBarChoice(const ns::String& argument) {
    auto parts = words(argument);
    // Exactly two words are needed, so "tap" alone or "tap more now" finds nothing. A pointer that
    // is returned stays valid, since the table is static.
    if (parts.size() != 2 || parts[0] != "tap") return nullptr;
    for (const auto& choice : barChoices())
        if (parts[1] == choice.name) return &choice;
    return nullptr;
}

Answer runBar(Session& session, const ns::String& argument) {
    // The check has already found this choice; an argument that did not pass it would dereference
    // null here.
    const BarChoice& choice = *findBarChoice(argument);
    auto accessory = bar();
    if (choice.button) {
        // The item is compared by identity with those the toolbar holds now. A button the bar owns
        // but has left out at this width is reported instead of tapped.
        const auto& item = (*accessory).*(choice.button);
        const auto& items = accessory->pToolbar->items();
        if (std::find(items.begin(), items.end(), item) == items.end())
            return ns::stringWithFormat("the bar shows no %s button at this width", choice.name);
        if (!session.driver().tapBarButtonItem(item)) return ns::stringWithFormat("the %s button did not respond", choice.name);
        return std::nullopt;
    }
    // Panels that other panels open take the open panel's place at its button.
    if (!accessory->pPopoverButton) accessory->pPopoverButton = accessory->pMagicViewButton;
    ((*accessory).*(choice.open))();
    return std::nullopt;
}

// ---- panel buttons -------------------------------------------------------------------------------

std::optional<std::pair<ns::Integer, double>> panelArguments(const ns::String& argument, bool* hold) {
    // Reads "tap TAG" or "hold TAG SECONDS": "tap 12" gives 12 and 0 seconds, "hold 12 1.5" gives
    // 12 and 1.5 with *hold set. With fewer than two words *hold is not written, so callers
    // initialize it.
    auto parts = words(argument);
    if (parts.size() < 2) return std::nullopt;
    *hold = parts[0] == "hold";
    if (parts[0] != "tap" && parts[0] != "hold") return std::nullopt;
    // The count must fit the word exactly: "tap 12 3" and "hold 12" are both refused.
    if (parts.size() != (*hold ? 3u : 2u)) return std::nullopt;
    auto tag = number(parts[1], 0, 1e9);
    // "12.0" passes as 12 and "12.5" does not; the limit of 1e9 above keeps the cast to an integer
    // in range.
    if (!tag || *tag != std::floor(*tag)) return std::nullopt;
    double seconds = 0;
    if (*hold) {
        auto held = number(parts[2], 0, kLongestHold);
        if (!held) return std::nullopt;
        seconds = *held;
    }
    return std::make_pair(static_cast<ns::Integer>(*tag), seconds);
}

Answer tapEntry(Session& session, const VLNAccessoryPanelDumping& panel, ns::Integer index, bool hold) {
    const auto items = panel.entryItems();
    // Refused before the index is looked at, so a hold on an entry that does not exist gets this
    // message too.
    if (hold) return ns::String(u"the entries of this panel do not repeat");
    // The index counts from 0: with 5 entries, 0 to 4 are valid. The test must come before the
    // cast to size_t below, where a negative index would become a huge one.
    if (index < 0 || index >= static_cast<ns::Integer>(items.size()))
        return ns::stringWithFormat("the open panel has no entry %ld (it has %ld)", index, static_cast<long>(items.size()));
    const auto& item = items[static_cast<size_t>(index)];
    // An entry built around a control gets the touch-up event sent straight to that control; one
    // without a control is tapped as a bar button item through the driver.
    if (auto control = std::dynamic_pointer_cast<ui::Control>(item->customView())) {
        control->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        return std::nullopt;
    }
    if (!session.driver().tapBarButtonItem(item)) return ns::stringWithFormat("entry %ld did not respond", index);
    return std::nullopt;
}

Answer runPanel(Session& session, const ns::String& argument) {
    // Held in a shared pointer for the whole step, so the panel outlives an action that closes it.
    auto panel = bar()->openPanel();
    if (!panel) return ns::String(u"no panel is open");
    // The value controls: segments, steppers, the slider.
    if (VLNAccessoryPanelSteps::accepts(argument)) return VLNAccessoryPanelSteps::run(session, *panel, argument);
    // The value controls and links have to be handled before panelArguments() is unwrapped below,
    // because it gives nothing for "segment", "step", "slide" or "link".
    if (VLNAccessoryDictionarySteps::accepts(argument)) return VLNAccessoryDictionarySteps::run(*panel, argument);
    bool hold = false;
    // The verb's check lets through three forms and two are dealt with above, so this is a tap or
    // a hold and the optional has a value.
    auto [tag, seconds] = *panelArguments(argument, &hold);
    // The character panels' entries are reached by their place, as "dump panel" lists them.
    if (auto dumping = std::dynamic_pointer_cast<VLNAccessoryPanelDumping>(panel); dumping && !dumping->entryItems().empty())
        return tapEntry(session, *dumping, tag, hold);
    // Null for a missing view and for one that is not a control. Tag 0 is refused here, though it
    // is a valid place among a character panel's entries above.
    auto control = std::dynamic_pointer_cast<ui::Control>(panel->view()->viewWithTag(tag));
    if (!control || tag == 0) return ns::stringWithFormat("the open panel has no button with tag %ld", tag);
    if (!hold) {
        // The panel lies over the keyboard, in the keyboard's window.
        const ui::Point center = control->convertPoint_toView(ui::RectCenter(control->bounds()), nullptr);
        // The tap goes to a point on the screen, not to the button itself, so it succeeds only if
        // this very control answers. A button that is covered by another one fails.
        if (session.driver().tapScreenPoint(center) != control)
            return ns::stringWithFormat("the button with tag %ld cannot be tapped", tag);
        return std::nullopt;
    }
    auto keep = control;
    // A hold sends its events straight to the control, without the test by screen point used for a
    // tap. The driver's time moves on between touch down and touch up, so work timed to a pressed
    // button runs while it is highlighted.
    keep->setHighlighted(true);
    keep->sendActionsForControlEvents(ui::ControlEventTouchDown);
    session.driver().advanceBy(seconds);
    keep->setHighlighted(false);
    keep->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    return std::nullopt;
}

// ---- rotation ------------------------------------------------------------------------------------

Answer runRotate(Session& session, const ns::String& argument) {
    const ui::Size size = *screenSize(argument);
    auto accessory = bar();
    // The bar is told before the screen changes and again after it, with the same size both times.
    // The profile, the orientation and the text view's new frame must all lie between the two
    // calls, so that the second finds the new layout in place.
    accessory->willTransitionToSize(size);
    ui::DeviceProfile profile = ui::Device::profile();
    // The profile takes the portrait size, so the shorter side goes first: "844x390" is stored as
    // 390 by 844, and the orientation below then makes it wide.
    profile.portraitScreenSize = {std::min(size.width, size.height), std::max(size.width, size.height)};
    ui::Device::setProfile(profile);
    if (size.width > size.height) ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // The text fills its window, whatever the screen.
    if (auto view = std::dynamic_pointer_cast<VLNTextView>(session.textView())) view->setFrame(ui::Screen::mainScreen().bounds());
    accessory->didTransitionToSize(size);
    return std::nullopt;
}

// ---- the dump ------------------------------------------------------------------------------------

std::string number(double value) {
    // Whole values print without a point; the limit keeps the cast in range. Others are rounded to
    // four decimals and lose their trailing zeros: 12.5 becomes "12.5000" and then "12.5".
    if (value == std::floor(value) && std::fabs(value) < 1e12) return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out.precision(4);
    out << std::fixed << value;
    std::string text = out.str();
    while (!text.empty() && text.back() == '0') text.pop_back();
    // Needed when rounding leaves no decimals: 9.99999 becomes "10.0000", then "10.", and a number
    // ending in a point is not valid JSON. The point also stops the loop above from eating the
    // zero of "10".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string rect(const ui::Rect& r) {
    // In the order x, y, width, height.
    return "[" + number(r.minX()) + ", " + number(r.minY()) + ", " + number(r.width()) + ", " + number(r.height()) + "]";
}

std::string quoted(const ns::String& text) {
    std::string out = "\"";
    for (char c : std::string(text.UTF8String())) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped, not escaped, so a line break in a title disappears. The
        // cast matters where char is signed: the bytes of UTF-8 letters beyond ASCII would be
        // negative and be dropped as well.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

std::string kindOf(const VLNAccessoryViewController& accessory, const ui::BarButtonItemPtr& item) {
    // Points at the bar's own members, so no shared pointer is copied. The named buttons are
    // compared first; the kind of system item is asked only of an item that is none of them.
    const std::pair<const ui::BarButtonItemPtr*, const char*> names[] = {
        {&accessory.pQuickControlsToolbarButton, "quick"}, {&accessory.pMoreButton, "more"},
        {&accessory.pSearchToolbarButton, "search"},      {&accessory.pInfoViewButton, "info"},
        {&accessory.pDictionaryViewButton, "dictionary"}, {&accessory.pMagicViewButton, "magic"},
        {&accessory.pEditViewButton, "style"},            {&accessory.pSelectionViewButton, "selection"},
        {&accessory.pCursorViewButton, "cursor"},         {&accessory.pCloseButton, "close"},
    };
    for (const auto& [slot, name] : names)
        if (*slot == item) return name;
    if (item->systemItem() == ui::BarButtonSystemItem::FlexibleSpace) return "flex";
    if (item->systemItem() == ui::BarButtonSystemItem::FixedSpace) return "fixed";
    return "item";
}

}  // namespace

std::string barJSON(const VLNAccessoryViewController& accessory) {
    std::string out = "{\n  \"items\": [";
    const auto& items = accessory.pToolbar->items();
    // Read by the same index as the items, so the two lists must have the same length and order.
    const auto widths = accessory.pToolbar->itemWidths();
    for (size_t i = 0; i < items.size(); ++i) {
        // The comma goes before each item but the first, which leaves none after the last.
        out += i ? ",\n    " : "\n    ";
        out += "{\"tag\": " + std::to_string(items[i]->tag()) + ", \"kind\": \"" + kindOf(accessory, items[i]) +
               "\", \"width\": " + number(widths[i]) + "}";
    }
    out += "\n  ],\n";
    // The bar's height counted in rows and rounded, so a height slightly off a full row still
    // prints as a whole number.
    out += "  \"rows\": " + number(std::round(accessory.pAccessoryView->frame().height() / VLNAccessoryViewController::cRowHeight)) + ",\n";
    auto panel = accessory.openPanel();
    out += "  \"open_panel\": " + (panel ? quoted(panel->pGA_Action) : std::string("null")) + ",\n";
    auto popover = accessory.pPopoverController;
    // A popover controller without a view has no frame to print and counts as no popover.
    if (popover && popover->view()) {
        out += "  \"popover\": {\"anchor\": " + rect(popover->getRectOfCurrentButton()) + ", \"arrow\": \"" +
               (popover->popoverArrowDirection() == ui::PopoverArrowDirectionDown ? "down" : "up") +
               "\", \"frame\": " + rect(popover->view()->frame()) + "},\n";
    } else {
        out += "  \"popover\": null,\n";
    }
    out += "  \"keyboard\": {\"height\": " + number(accessory.pKeyboardHeight) +
           ", \"external\": " + (accessory.isExternalKeyboard() ? "true" : "false") +
           ", \"undocked\": " + (accessory.isUndockedKeyboard() ? "true" : "false") + "},\n";
    // A bar without a constraint prints 0, the same as a constraint whose constant is 0.
    const double constraint = accessory.pTextViewBottomLayoutConstraint ? accessory.pTextViewBottomLayoutConstraint->constant() : 0;
    out += "  \"constraint\": " + number(constraint) + "\n}";
    return out;
}

std::string panelJSON(const VLNAccessoryChildViewController& panel) {
    // "open" can be false here, since "dump panel" also passes a panel that has closed. Each
    // further member arrives as ready JSON text, name and value, and is added without quoting.
    std::string out = "{\n  \"panel\": " + quoted(panel.pGA_Action) + ",\n  \"open\": " + (panel.pVisible ? "true" : "false");
    if (auto dumping = dynamic_cast<const VLNAccessoryPanelDumping*>(&panel))
        for (const auto& member : dumping->panelJSONMembers()) out += ",\n" + member;
    return out + "\n}";
}

void registerStepVerbs(std::function<void(const std::string&)> print) {
    // The search verbs, and the quick verbs further down, are registered by their own namespaces
    // and not through registerVerb() here.
    VLNAccessorySearchSteps::registerStepVerbs();
    registerVerb(
        u"keyboard",
        [](const ns::String& argument) -> Answer {
            auto parts = words(argument);
            // Only the form is tested, with exactly one word allowed, which is why the run
            // function below may read parts[0] directly.
            for (const auto& [name, action] : keyboardChoices())
                if (parts.size() == 1 && parts[0] == name) return std::nullopt;
            return ns::String(u"keyboard needs one of onscreen, external, undock, dock, float");
        },
        [](Session&, const ns::String& argument) -> Answer {
            auto parts = words(argument);
            for (const auto& [name, action] : keyboardChoices())
                if (parts[0] == name) action(*ui::Keyboard::sharedKeyboard());
            return std::nullopt;
        });
    registerVerb(
        u"bar",
        [](const ns::String& argument) -> Answer {
            if (findBarChoice(argument)) return std::nullopt;
            return ns::String(u"bar needs \"tap\" and one of cursor, selection, magic, style, accents, brackets, special, "
                              u"info, speech, dictionary, more, search, quick, close");
        },
        runBar);
    registerVerb(
        u"panel",
        [](const ns::String& argument) -> Answer {
            bool hold = false;
            // Any one of the three forms will do, and no panel is asked: "tap 999" passes here and
            // fails when it runs if the open panel lacks that tag.
            if (panelArguments(argument, &hold) || VLNAccessoryPanelSteps::accepts(argument) ||
                VLNAccessoryDictionarySteps::accepts(argument))
                return std::nullopt;
            return ns::stringWithFormat("panel needs \"tap TAG\", \"hold TAG SECONDS\" (a whole tag, at most %.0f seconds), "
                                        "\"segment TAG INDEX\", \"step TAG up|down\", \"slide begin VALUE|to VALUE|end\" "
                                        "or \"link COMMAND [WORD]\"",
                                        kLongestHold);
        },
        runPanel);
    VLNAccessoryQuickSteps::registerStepVerbs();
    registerVerb(
        u"rotate",
        [](const ns::String& argument) -> Answer {
            if (screenSize(argument)) return std::nullopt;
            return ns::stringWithFormat("rotate needs a screen size WIDTHxHEIGHT (1 to %.0f points each)", kLargestSide);
        },
        runRotate);
    registerVerb(
        u"dump",
        [](const ns::String& argument) -> Answer {
            auto parts = words(argument);
            if (parts.size() == 1 && (parts[0] == "bar" || parts[0] == "panel" || parts[0] == "search" || parts[0] == "quick"))
                return std::nullopt;
            return ns::String(u"dump needs \"bar\", \"panel\", \"search\" or \"quick\"");
        },
        [print](Session& session, const ns::String& argument) -> Answer {
            if (words(argument)[0] == "search") {
                // An empty print function is allowed: the step then succeeds without output.
                if (print) print(VLNAccessorySearchSteps::searchJSON(*bar()));
                return std::nullopt;
            }
            if (words(argument)[0] == "quick") {
                if (print) print(VLNAccessoryQuickSteps::quickJSON(*bar()));
                return std::nullopt;
            }
            if (words(argument)[0] == "panel") {
                auto panel = bar()->openPanel();
                // An open panel goes first; the remembered one is used only when none is open, and
                // may be gone by then.
                if (!panel) panel = lastShownPanel().lock();
                if (!panel) return ns::String(u"no panel is open");
                // The character and magic panels describe themselves; the
                // moving and styling panels are read from their controls.
                if (std::dynamic_pointer_cast<VLNAccessoryPanelDumping>(panel)) {
                    // Prints the members the panel lists for itself, in another layout than the
                    // one the control-based dump below produces.
                    if (print) print(panelJSON(*panel));
                } else {
                    // Null when the session's text view is of another kind; the selection is then
                    // printed as null.
                    auto view = std::dynamic_pointer_cast<VLNTextView>(session.textView());
                    if (print) print(VLNAccessoryPanelSteps::panelJSON(*panel, view.get()));
                }
                return std::nullopt;
            }
            if (print) print(barJSON(*bar()));
            return std::nullopt;
        });
}

}  // namespace VLNAccessorySteps
