/*
 * Declares the sum that View.cpp builds from mid and low.
 */
#pragma once

namespace high {
int shownValue();
}
