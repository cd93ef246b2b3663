// Markup example files for the reader and writer tests, and the dump of styled
// runs they expect.
//
// A file holds prose and examples. An example:
//   >>> name of the case [writes back]
//   markup lines (joined with line feeds, no final one)
//   === runs
//   "text of a run" bold italic underline strike yellow|green|blue sub|sup h1|h2|h3 list
//   <<<
// Run texts are quoted with \n, \t, \" and \\ escaped. "[writes back]" marks
// cases where the writer, given those runs, produces exactly the markup.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NYXStyleValues.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace markup_testing {

struct Example {
    std::string file;
    std::string name;
    std::string markup;
    std::string runs;
    bool writesBack = false;
};

// Names the case in test output instead of dumping its bytes.
inline void PrintTo(const Example& example, std::ostream* out) { *out << example.file << ": " << example.name; }

std::vector<Example> loadExamples(const std::vector<std::string>& files);
// The test base font: "HelveticaNeue" at 18 pt, the editor's default.
ui::FontPtr baseFont();
ns::Dictionary baseAttributes();
// Plain text in the base font.
ns::MutableAttributedString plain(const char* text);
std::string dumpRuns(const ns::AttributedString& text);
// The same against another base font.
std::string dumpRuns(const ns::AttributedString& text, const ui::Font& base);
// The styled text a dump describes, with the attributes the system sets.
ns::MutableAttributedString styledTextFromDump(const std::string& dump);

}  // namespace markup_testing
