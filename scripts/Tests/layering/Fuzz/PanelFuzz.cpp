// A program of the headless folder, named nowhere, that reads a screen.
#include "High/Screens/Panel.hpp"
