// The highlight (marker) colours of styled text: black for "no marker", then
// yellow, green and blue, built identically by every user of highlights.
#pragma once

#include "Platform/Text/Color.hpp"

#include <vector>

// Entries 0 black, 1 yellow, 2 green, 3 blue.
const std::vector<ui::ColorPtr>& NYXHighlightColorTable();

// The table index a background colour stands for: 2 for the table's green, 3
// for its blue, 1 (yellow) for every other colour, black included.
int NYXHighlightIndexOfColor(const ui::Color& color);
