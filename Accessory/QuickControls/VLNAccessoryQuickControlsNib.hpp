// The interface file of the pad's quick-controls row,
// "VLNAccessoryQuickControls", as a code-registered nib: a view whose first
// subview is a toolbar holding every control, laid out for a 1024-point bar.
// The bar thins the list out for narrower widths by the layout tags below.
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

namespace VLNAccessoryQuickControlsNib {

inline constexpr const char16_t* cNibName = u"VLNAccessoryQuickControls";

// The steppers and the two delete buttons are custom views of these widths.
inline constexpr double cStepperWidth = 94;
inline constexpr double cStepperHeight = 29;
inline constexpr double cButtonWidth = 40;
// The steppers rest here, so that a press leaves one less or one more.
inline constexpr double cStepperRestingValue = 3;

// Fixed spaces and the gap item that the layout resizes or removes.
inline constexpr ns::Integer cStepperGapTag = 97;
inline constexpr ns::Integer cOldSystemGapTag = 99;
inline constexpr ns::Integer cCursorGapTag = 100;
inline constexpr ns::Integer cUndoGapTag = 101;
inline constexpr ns::Integer cCharactersGapTag = 102;
inline constexpr ns::Integer cStyleGapTag = 103;
inline constexpr ns::Integer cDeleteGapTag = 110;

// Registers the file once; later calls do nothing.
void registerNib();

}  // namespace VLNAccessoryQuickControlsNib
