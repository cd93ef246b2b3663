// Text keys that reached the screen as themselves. The localizer gives a key
// back as its own text when no table it reads has the key and the caller
// named no fallback; every such look-up of a key-shaped key ("VLN_Dialog_OK":
// letters, digits and "_.-" with an underscore) lands here, so that the tests
// and the end-to-end sessions can fail on a key that has no text, however the
// key was made (a literal, a key built from parts, a key read from a table
// or from data). A title written as plain words ("OK") stands for itself.
//
// $VELMORA_MISSING_TEXTS names a file that receives one line per key and
// table, the first time the process misses it ("-": no file), and the same
// line goes to stderr: the sessions read the file, CTest the output of the
// programs it runs itself.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

namespace ns {

class Bundle;

struct MissingText {
    String table;
    String key;
    bool operator==(const MissingText&) const = default;
};

// Notes one look-up whose key was shown as its text (keys of a key's shape only).
void recordMissingText(const String& table, const String& key);
// The keys missed since the last take, each once, first missed first; the
// record is empty afterwards.
std::vector<MissingText> takeMissingTexts();
// "no text for the text key "KEY" in the table "TABLE"": the line of the
// record file and of stderr.
std::string missingTextLine(const MissingText& missing);

// Notes every app text key found inside a text about to be shown (a word
// starting "VLN_" or "DX_" after anything but a letter, digit or underscore),
// under the table "(shown)": a key handed over as a title, never looked up,
// passes no look-up, so the screen printers look at what they print.
// Gives back the text unchanged.
const std::string& noteKeysShownIn(const std::string& text);

// The bundle's text of the key in the table, nil when no table has it: a
// look-up whose caller shows a stand-in of its own records nothing.
std::optional<String> textForKeyIfAny(const Bundle& bundle, const String& key, const std::optional<String>& table);

}  // namespace ns
