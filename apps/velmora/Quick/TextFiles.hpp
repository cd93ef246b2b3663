// Text files as the host's text commands read them: decoding bytes of
// undeclared encoding as the app does, the editor's default base font, and
// styled text as the JSON runs that "markup read" prints.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Text/Font.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace velmora {

// The editor's default base font: its default face at the body text size
// (17 pt) plus one.
inline constexpr const char* kDefaultFont = "HelveticaNeue";
inline constexpr double kDefaultSize = 18;

// The names of the highlight colours in the JSON runs, by highlight value.
inline constexpr const char* kHighlightNames[] = {"none", "yellow", "green", "blue"};

struct DecodedFile {
    ns::String text;
    ns::StringEncoding encoding;
};

// Reads and decodes a file as the app does; an error message on failure.
std::optional<DecodedFile> decodeFile(const std::string& path, std::string* error);
// Writes the text decodeFile gives, with its line ends made line feeds, as
// UTF-8 (what "text decode" prints), straight from the file's mapped bytes
// where the detector takes the file for UTF-8 or Windows Latin 1 without
// decoding it: no copy of the file and no decoded text of twice its size.
// False, having written nothing, for any other file (the caller decodes it).
bool writeDecodedFileStraight(const std::string& path, std::ostream& out);
// decodeFile for a whole document that is held in memory at once: a file
// above `maximumBytes` is refused before it is read.
std::optional<DecodedFile> decodeFileAtMost(const std::string& path, std::uintmax_t maximumBytes, std::string* error);

// A markup file as the markup commands read it: UTF-8 text (without its
// byte-order mark, which is no character of the text) and the base font
// named on the command line; nil after printing the error, with `status`.
struct MarkupInputs {
    ns::MutableString text;
    ui::FontPtr font;
};
std::optional<MarkupInputs> readMarkupInputs(const std::string& path, const std::string& font, double size, int* status);

// A text argument as given, or stdin's bytes for "-", read up to just past
// `maximumBytes` so that the caller can refuse a longer one.
std::string textArgument(const std::string& argument, std::size_t maximumBytes);

// {"text": …, "runs": [{"location", "length", "bold", "italic", "underline",
// "strikethrough", "highlight", "script", "heading", "list"}, …]}
nlohmann::ordered_json styledTextJSON(const ns::AttributedString& styled, const ui::Font& baseFont);
// The same JSON as styledTextJSON(…).dump(2), written as it is made: a text of
// millions of runs is never held as a JSON document (some hundred bytes a run),
// and the text is escaped straight from its UTF-8, a megabyte at a time.
void writeStyledTextJSON(std::ostream& out, const ns::AttributedString& styled, const ui::Font& baseFont);

}  // namespace velmora
