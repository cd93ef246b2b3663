/*
 * Declares a global function that also reaches whatever includes High/View.hpp.
 */
#pragma once
int store();
