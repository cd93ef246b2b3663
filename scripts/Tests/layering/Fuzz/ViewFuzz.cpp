// A program of the headless folder that may still link the screens' library.
#include "High/Screens/Panel.hpp"
