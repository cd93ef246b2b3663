// Step verbs for the print preview and the print options screen in scripted
// sessions (the screens' controls carry accessibility identifiers):
//
//   tap-tag N              taps the view with tag N (the preview's page buttons 100 to 103)
//   scroll-to NAME Y       scrolls the view NAME (a web view scrolls its pages) to the
//                          vertical offset Y, as a scroll that comes to rest there
//   slide NAME VALUE       drags the slider NAME to VALUE
//   switch NAME            taps the switch NAME
//   step NAME up|down      presses a half of the stepper NAME
//   segment NAME N         taps segment N (from 0) of the segmented control NAME
#pragma once

namespace VLNPrintSteps {

// Adds the verbs to the step language.
void registerStepVerbs();

}  // namespace VLNPrintSteps
