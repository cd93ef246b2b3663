// The pad's quick-controls row in the step language (Platform/UI/StepScript.hpp):
//
//   quick show|hide            shows or hides the row (as its bar button does;
//                              the search row goes first, the quick row 0.3 s later)
//   quick tap TAG              taps the control with that tag: 30 tab, 31 undo,
//                              32 redo, 33 delete forward, 34 case, 35 special
//                              characters, 36 accents, 37 brackets, 40 delete to
//                              the next stop, 41–47 styles
//   quick step 25 left|right   moves the caret one character
//   quick step 26 up|down      moves the caret one line
//   quick hold TAG SECONDS     holds the control down that long, then lets go
//                              (33 repeats while held; the others act once)
//   dump quick                 prints the row as JSON: shown, items (tags),
//                              undo_enabled, redo_enabled, repeating
#pragma once

#include <string>

class VLNAccessoryViewController;

namespace VLNAccessoryQuickSteps {

void registerStepVerbs();

// The row as "dump quick" prints it.
std::string quickJSON(const VLNAccessoryViewController& bar);

}  // namespace VLNAccessoryQuickSteps
