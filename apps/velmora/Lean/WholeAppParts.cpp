/*
 * Holds the process's one WholeAppParts, made on the first call and handed out by reference, so
 * what one caller fills in the others see.
 */
#include "apps/velmora/Lean/WholeAppParts.hpp"

namespace velmora {

WholeAppParts& wholeAppParts() {
    static WholeAppParts parts;
    return parts;
}

}  // namespace velmora
