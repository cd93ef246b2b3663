// Step verbs for the metadata screens in scripted sessions, besides the
// platform's screen and picker verbs:
//
//   pick-image PATH       the image picker on screen picks the picture file at PATH
//   type-view TEXT        types TEXT (escapes as type) into the text view of the
//                         front-most detail screen, replacing what it held
#pragma once

namespace VLNExportMetaDataSteps {

// Adds the verbs, and the platform's picker verbs, to the step language.
void registerStepVerbs();

}  // namespace VLNExportMetaDataSteps
