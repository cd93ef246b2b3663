/*
 * Adds a global Reader's value to lib's; `using namespace lib` would make plain Reader ambiguous.
 */
#include "Lib.hpp"
struct Reader {
    int value = 3;
};
int fromPlain() { return Reader().value + lib::Reader().value; }
