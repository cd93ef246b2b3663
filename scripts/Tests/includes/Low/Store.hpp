/*
 * Declares the base number that mid::parsedValue and high::shownValue add to.
 */
#pragma once

namespace low {
int storedValue();
}
