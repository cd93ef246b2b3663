// The step verbs that work the open panel's value controls and read the
// panel back, added to the bar's "panel" and "dump" verbs:
//
//   panel segment TAG INDEX   taps that segment of the segmented control
//   panel step TAG up|down    presses the stepper's increment or decrement half
//   panel slide begin VALUE   puts a finger on the panel's slider at VALUE,
//   panel slide to VALUE      moves it (values are clamped to the slider),
//   panel slide end           lifts it
//   dump panel                prints the open panel as JSON: name, mode,
//                             slider (min, max, value), roi, selection, and
//                             for the style panel heading_level, marker and
//                             toggles (bold, italic, underline, strikethrough)
#pragma once

#include "Platform/UI/StepScript.hpp"

#include <optional>
#include <string>

class VLNAccessoryChildViewController;
class VLNTextView;

namespace VLNAccessoryPanelSteps {

// YES when the argument of "panel" names one of these control verbs and is well formed.
bool accepts(const ns::String& argument);
// Runs such a step on the open panel; nil when it went well.
std::optional<ns::String> run(ui::testing::StepSession& session, VLNAccessoryChildViewController& panel,
                              const ns::String& argument);
// The open panel as "dump panel" prints it.
std::string panelJSON(VLNAccessoryChildViewController& panel, const VLNTextView* view);

}  // namespace VLNAccessoryPanelSteps
