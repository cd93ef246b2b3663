// The accessory bar's verbs of the step language (Platform/UI/StepScript.hpp),
// for scripted editing sessions whose text view the bar serves:
//
//   keyboard onscreen|external|undock|dock|float
//                          the on-screen keys, a hardware keyboard (only the
//                          bar shows), the pad's undocked keys, docked keys,
//                          a floating keyboard (no bar)
//   bar tap NAME           taps a bar button or opens a panel: cursor,
//                          selection, magic, style, info, dictionary, more,
//                          search, quick, close (buttons the bar shows), and
//                          accents, brackets, special, speech (panels other
//                          panels open, at the open panel's button, else the
//                          magic button)
//   panel tap TAG          taps the open panel's button with that tag; in the
//                          character panels (accents, brackets, special) the
//                          entry at that place (from 0, as "dump panel" lists them)
//   panel hold TAG SECONDS holds it down that long (it repeats), then lets go
//   quick …, dump quick    the pad's quick-controls row (VLNAccessoryQuickSteps.hpp)
//   panel segment|step|slide …, dump panel
//                          the open panel's value controls and its state
//                          (VLNAccessoryPanelSteps.hpp)
//   rotate WIDTHxHEIGHT    turns the screen to that size, as the root screen
//                          does around a size transition
//   dump bar               prints the bar as JSON: items (tag, kind, width),
//                          rows, open_panel, popover (anchor, arrow, frame),
//                          keyboard (height, external, undocked), constraint
//   dump panel             prints the open panel (else the one shown last) as
//                          JSON: panel, open, and the panel's own members —
//                          entries, per_row, rows, content_height (character
//                          panels), undo_enabled, redo_enabled, shared (magic)
//
// Every step turns the run loop once afterwards, so what it scheduled at
// once has run; "wait" moves time for what comes later.
//
// Example:
//   VLNAccessorySteps::registerStepVerbs([](const std::string& line) { std::cout << line << "\n"; });
//   // (inside an app run, whose text page binds the bar)
//   auto script = ui::testing::StepScript::read("bar tap cursor\ndump bar\n", &error);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VLNAccessoryViewController;

namespace ns {
class String;
}
class VLNAccessoryChildViewController;

namespace VLNAccessorySteps {

// Adds the verbs; `print` receives what "dump bar" prints (one JSON text).
void registerStepVerbs(std::function<void(const std::string&)> print);

// The bar as "dump bar" prints it.
std::string barJSON(const VLNAccessoryViewController& bar);

// A panel as "dump panel" prints it.
std::string panelJSON(const VLNAccessoryChildViewController& panel);

// The words of a step's argument, split at blanks.
std::vector<std::string> words(const ns::String& argument);
// A plain decimal number (no sign, no exponent) within the bounds, or nil.
std::optional<double> number(const std::string& text, double lowest, double highest);

}  // namespace VLNAccessorySteps
