// The drag and drop verbs of the step language (Platform/UI/StepScript.hpp),
// on the session's text view:
//
//   drag FROM LENGTH TO     a finger lifts the text (FROM, LENGTH) and drops it
//                           at the caret position TO of the same text (positions
//                           of the text before the drag)
//   drop TO TEXT            text of another app dropped at position TO (escapes
//                           as in type; text ending in the markup's marker
//                           comment drops as styled text)
//   drop-items TO A|B…      several items of another app, split at "|"
//
// Each step runs the whole drop; a dialog it asks stays up for `alert N`,
// and the follow-up steps wait for `wait`.
#pragma once

namespace VLNTextViewDropSteps {

// Adds the verbs to the one verb table; calling it again changes nothing.
void registerStepVerbs();

}  // namespace VLNTextViewDropSteps
