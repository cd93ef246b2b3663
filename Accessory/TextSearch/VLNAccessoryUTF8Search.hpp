// The search row's literal and whole-word search run over the UTF-8 bytes of
// a file instead of its decoded text: a large file is then scanned a block
// of bytes at a time and decoded only where a hit is, and the hits are the
// ones VLNAccessorySearchPattern finds in the decoded text, at the same
// UTF-16 places. Where the bytes could give other hits (a regular
// expression, letters whose case folds across bytes, a file whose decoded
// text is not its bytes) the caller gets nothing and searches the text.
//
// Example:
//   if (auto text = VLNAccessoryUTF8Search::plainText(fileBytes))
//       if (auto found = VLNAccessoryUTF8Search::hits(*text, "cat", {.entireWord = true}))
//           for (const auto& hit : *found) print(hit.range, text->substr(hit.bytes.location, hit.bytes.length));
#pragma once

#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VLNAccessoryUTF8Search {

// Whether the app's reading may turn line ends into line feeds: a carriage
// return and line feed, or a lone carriage return, each become one line
// feed. Hits keep their places in the decoded text; the text between them
// is then not the bytes as they are.
enum class LineEnds { AsTheyAre, TurnedIntoLineFeeds };

// The bytes of the text that a file decodes to as the app reads it (see
// NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error) and a
// page shows, when that text is those very bytes (with `lineEnds`, but for
// its line ends): strict UTF-8 (past a byte-order mark, which is no part of
// the text) with no NUL or escape that could make the reading try another
// encoding, and not ending in the editor's markup tag. Nil otherwise, and
// for no bytes.
std::optional<std::string_view> plainText(std::string_view fileBytes, LineEnds lineEnds = LineEnds::AsTheyAre);

struct Hit {
    ns::Range bytes;  // in the UTF-8 text
    ns::Range range;  // in its UTF-16 units, as the decoded text's hit
};

// The hits of the field's text (UTF-8) in `text`, a plainText, in order:
// those that VLNAccessorySearchPattern::hits finds in the decoded text
// (its line ends turned into line feeds). Nil when the bytes cannot answer
// for that: a "grep:" expression, a field that is not UTF-8, a field with a
// line end in a text with carriage returns, a case-insensitive field with
// other than ASCII, or a text holding a character whose case folding makes
// it match some of such a field's letters ("ß" for "ss", the Kelvin sign
// for "k").
std::optional<std::vector<Hit>> hits(std::string_view text, std::string_view field,
                                     const VLNAccessorySearchOptions& options);

// plainText and hits in one pass over a file's bytes, a block at a time, so
// that a large file is read from memory once: the same text and hits, or nil
// where either gives nil.
struct FileHits {
    std::string_view text;  // the plainText
    std::vector<Hit> hits;
};
std::optional<FileHits> hitsInFile(std::string_view fileBytes, std::string_view field, const VLNAccessorySearchOptions& options,
                                   LineEnds lineEnds);

}  // namespace VLNAccessoryUTF8Search
