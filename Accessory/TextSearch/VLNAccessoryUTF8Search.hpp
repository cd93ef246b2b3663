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

#include <cstddef>
#include <functional>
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

// hitsInFile over a file read a block at a time, so that a large file is
// never held whole nor mapped: `read` fills at most `size` bytes and gives
// how many (0 at the file's end, less than 0 on a failure). The same hits,
// and the bytes of each one after another in `found` (a hit's bytes are
// the field's length). Nil where hitsInFile gives nil, and also where the
// blocks kept cannot tell: a failure to read, a word boundary whose
// combining marks reach further back than the bytes kept, white space at
// the text's end longer than them. The caller then searches the file whole.
struct BlockHits {
    std::vector<Hit> hits;
    std::string found;
};
using BlockReader = std::function<std::ptrdiff_t(char* into, size_t size)>;
inline constexpr size_t cSearchBlock = 256 * 1024;
std::optional<BlockHits> hitsInBlocks(const BlockReader& read, std::string_view field, const VLNAccessorySearchOptions& options,
                                      LineEnds lineEnds, size_t block = cSearchBlock);

// plainText of a file read a block at a time, given to `onLines` a block of
// whole lines at a time (each ending after a line feed, or at the text's
// end; `last` for the text's last): about `block` bytes, or a longer line
// whole. True when the text is plain with its line ends as they are
// (plainText gives it) and every `onLines` gave true; false when it is not,
// when the file cannot be read, or when the blocks kept cannot tell (white
// space at the text's end longer than them).
using OnLines = std::function<bool(std::string_view lines, bool last)>;
bool plainLinesInBlocks(const BlockReader& read, const OnLines& onLines, size_t block = cSearchBlock);

}  // namespace VLNAccessoryUTF8Search
