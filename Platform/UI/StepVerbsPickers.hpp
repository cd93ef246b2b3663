// Step verbs for the pickers of the front-most screen, registered by the
// sessions that show them:
//
//   pick-date YYYY-MM-DD  turns the front-most date picker to that day (noon, local time)
//   pick-row TEXT|#N      turns the front-most picker's first wheel to the row titled
//                         TEXT, or to row N (from 0)
#pragma once

namespace ui::testing {

// Adds the verbs to the step language (again: replaces them).
void registerPickerStepVerbs();

}  // namespace ui::testing
