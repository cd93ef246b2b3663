// Text made safe for the XML documents of a book (package document, table of
// contents). User text may hold characters that XML forbids; they must never
// make a book that readers and checkers reject.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace formats {

// Every character as a hexadecimal character reference ("&#x", lower-case
// hexadecimal, ";"), one reference per code point, so a character outside the
// basic plane gives one reference and not two references to surrogates (which
// XML forbids). Characters XML does not allow (control characters other than
// tab, line feed and carriage return, U+FFFE, U+FFFF) are dropped; an unpaired
// surrogate becomes U+FFFD. An empty text gives an empty text.
ns::String encodedCharacterReferences(const ns::String& text);

// The text with "&", "<", ">" and '"' written as entity references, the
// characters XML forbids dropped and unpaired surrogates replaced by U+FFFD:
// fit for element content and attribute values.
ns::String escapedXMLText(const ns::String& text);

// The text of a piece of HTML, as chapter names are made from headings and
// titles: tags removed, entities and character references decoded (by the
// HTML import), no-break spaces as blanks, blanks at either end trimmed.
ns::String plainTextOfHTML(const ns::String& html);

}  // namespace formats
