// UTF-8 of long UTF-16 pages a slice at a time: a book's chapter can be as
// long as the whole document, and holding its UTF-8 beside its UTF-16 (and a
// copy of that for the file) would hold the text several times over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Appends the UTF-8 of `text`; the same bytes as converting it whole (slices
// never cut a surrogate pair).
void appendUTF8(std::u16string_view text, std::vector<std::uint8_t>& out);

// Writes the UTF-8 of `text` to the file at `path`, created or truncated. NO
// when it cannot be written whole; no part of the file is left then.
bool writeUTF8File(std::u16string_view text, const std::string& path);

}  // namespace formats
