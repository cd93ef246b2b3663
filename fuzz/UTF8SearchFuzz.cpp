// The search row's byte search over a UTF-8 file against the regular
// expression over the text the app decodes the file to: when the bytes are
// taken as the text, the app's reading must give that very text, its line
// ends turned into line feeds; and when the byte search answers for a field,
// it must give the expression's hits, at the same UTF-16 places, each byte
// range holding its hit's text. The byte search may always decline (the
// caller then searches the text).
//
// The same file read a few bytes at a time in small blocks must give the
// hits of the file searched whole, or decline.
//
// Input: the first byte holds the options (bit 0 case-sensitive, bit 1
// whole words, bit 2 line ends turned into line feeds, bits 3-5 the block
// size and bits 6-7 the read size of the block search), the second the
// length of the field, then the field's bytes and the file's.
#include "Accessory/TextSearch/VLNAccessoryUTF8Search.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The plain text as the reading gives it back: each CR LF and lone CR one
// line feed.
std::string lineFed(std::string_view plain) {
    std::string out(plain);
    for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) out.erase(at, 1);
    std::replace(out.begin(), out.end(), '\r', '\n');
    return out;
}

// hitsInBlocks over the file read `piece` bytes at a time in blocks of
// `block`: nil, or hitsInFile's hits, each with its bytes.
void checkBlocks(std::string_view file, std::string_view field, const VLNAccessorySearchOptions& options,
                 VLNAccessoryUTF8Search::LineEnds lineEnds, std::size_t block, std::size_t piece) {
    std::size_t at = 0;
    const auto read = [&](char* into, std::size_t size) {
        const std::size_t n = std::min({size, piece, file.size() - at});
        std::memcpy(into, file.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
    const auto found = VLNAccessoryUTF8Search::hitsInBlocks(read, field, options, lineEnds, block);
    if (!found) return;
    const auto whole = VLNAccessoryUTF8Search::hitsInFile(file, field, options, lineEnds);
    check(whole.has_value());
    check(found->hits.size() == whole->hits.size());
    check(found->found.size() == found->hits.size() * field.size());
    for (std::size_t i = 0; i < found->hits.size(); ++i) {
        const auto& hit = whole->hits[i];
        check(found->hits[i].bytes == hit.bytes && found->hits[i].range == hit.range);
        check(found->found.substr(i * field.size(), field.size()) ==
              whole->text.substr(static_cast<std::size_t>(hit.bytes.location), static_cast<std::size_t>(hit.bytes.length)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const VLNAccessorySearchOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const auto lineEnds =
        (data[0] & 4) != 0 ? VLNAccessoryUTF8Search::LineEnds::TurnedIntoLineFeeds : VLNAccessoryUTF8Search::LineEnds::AsTheyAre;
    const std::size_t fieldLength = std::min<std::size_t>(data[1], size - 2);
    const std::string_view field(reinterpret_cast<const char*>(data) + 2, fieldLength);
    const std::string_view file(reinterpret_cast<const char*>(data) + 2 + fieldLength, size - 2 - fieldLength);

    static const std::size_t blocks[] = {1, 2, 3, 5, 8, 64, 4096, VLNAccessoryUTF8Search::cSearchBlock};
    static const std::size_t pieces[] = {1, 3, 7, std::size_t{1} << 20};
    checkBlocks(file, field, options, lineEnds, blocks[(data[0] >> 3) & 7], pieces[(data[0] >> 6) & 3]);

    const auto plain = VLNAccessoryUTF8Search::plainText(file, lineEnds);
    if (!plain) return 0;
    const ns::Data bytes(file.data(), file.size());
    ns::StringEncoding used{};
    const auto decoded = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&bytes, &used, nullptr);
    check(decoded.has_value());
    check(!NSString_NYXAdditions::isZVMarkdownByTag(*decoded));
    check(decoded->UTF8String() == lineFed(*plain));

    const auto fast = VLNAccessoryUTF8Search::hits(*plain, field, options);
    if (!fast) return 0;
    std::vector<ns::Range> expected;
    const ns::String& text = *decoded;
    if (!field.empty()) {
        const auto compiled = VLNAccessorySearchPattern::compile(ns::String(field), options);
        check(compiled.expression != nullptr);
        const auto slow = VLNAccessorySearchPattern::hits(*compiled.expression, text, options.entireWord);
        // The expression's time bound is no answer to compare with.
        if (slow.failure == VLNAccessorySearchFailure::TooSlow) return 0;
        expected = slow.ranges;
    }
    check(fast->size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& hit = (*fast)[i];
        check(hit.range == expected[i]);
        const std::string_view hitBytes =
            plain->substr(static_cast<std::size_t>(hit.bytes.location), static_cast<std::size_t>(hit.bytes.length));
        check(std::string(hitBytes) == text.substringWithRange(hit.range).UTF8String());
    }
    return 0;
}
