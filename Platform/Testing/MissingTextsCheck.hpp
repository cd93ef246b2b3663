// A test during which the localizer gave a text key back as its own text
// fails, naming the key. Every test program installs the check before its
// tests run (the source add_subsystem_tests generates for it), and reads the
// app's own tables unless a test chooses a bundle. A test that
// looks up a missing key on purpose takes the record itself
// (ns::takeMissingTexts) and checks what it holds.
#pragma once

#include <string>

namespace ns::testing {

// Makes the bundle folder of the app's text tables the main bundle (a test
// may choose another) and adds the check to GoogleTest's listeners, once
// however often it is called.
void installMissingTextsCheck(const char* appTexts);

// Gives a test's own bundle folder the app's text tables: a link in
// FOLDER/<language>.lproj to each table the folder does not have yet.
void linkAppTexts(const std::string& folder);

}  // namespace ns::testing
