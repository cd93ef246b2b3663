// What the steps of a session print as the app's screen (dumps of the bar,
// the panels and the menus): one line, with every app text key in it noted
// as shown, so a key handed over as a title without a look-up fails the
// sessions as a key without text does.
#pragma once

#include "Platform/Foundation/Services/MissingTexts.hpp"

#include <iostream>
#include <string>

namespace velmora {

inline void printShown(const std::string& text) { std::cout << ns::noteKeysShownIn(text) << "\n" << std::flush; }

}  // namespace velmora
