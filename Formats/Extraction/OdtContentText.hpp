// The text of an ODT document's content part, read with a streaming XML
// reader: every paragraph and heading one a line, in document order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace formats {

// Elements nested deeper than this are refused: real documents stay far
// below it, and a hostile part must not drive the reader's stack.
inline constexpr int cOdtMaximumDepth = 200;
// One space element stands for at most this many spaces, and the whole text
// for at most cOdtTextLimit bytes, so a small part cannot expand to gigabytes.
inline constexpr long cOdtMaximumSpaceCount = 1000;
inline constexpr std::size_t cOdtTextLimit = 256u * 1024 * 1024;

// The character content of every paragraph and heading (one a line, joined
// by line feeds): text before and after inline elements, spaces, tabs and line
// breaks written as elements, white space collapsed as the format says. Notes,
// annotations and frames inside a paragraph follow it as lines of their own;
// deleted text of tracked changes is left out. None when the part is not
// well-formed, declares a document type (so that no entity can expand), nests
// too deeply or expands past the limit; `failure` then says why.
std::optional<std::string> odtContentText(const std::uint8_t* xml, std::size_t length, std::string* failure = nullptr);

}  // namespace formats
