// The interface files of the cursor, selection and style panels, as
// code-registered nib builders that wire each control to its panel.
#pragma once

namespace VLNAccessoryPanelNibs {

// Registers the cursor (both sizes), selection and style nibs over the
// placeholders; calling it again changes nothing.
void registerMovingPanelNibs();

}  // namespace VLNAccessoryPanelNibs
