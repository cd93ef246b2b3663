// A test during which the localizer gave a text key back as its own text
// fails, naming the key. Every test program installs the check before its
// tests run (the source add_subsystem_tests generates for it). A test that
// looks up a missing key on purpose takes the record itself
// (ns::takeMissingTexts) and checks what it holds.
#pragma once

namespace ns::testing {

// Adds the check to GoogleTest's listeners, once however often it is called.
void installMissingTextsCheck();

}  // namespace ns::testing
