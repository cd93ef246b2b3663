// The first step of reading bytes of undeclared encoding: a detector that
// answers only when it is sure, and otherwise fails so that the caller's own
// scoring decides.
#pragma once

#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ns {

class Data;

struct DetectedText {
    String text;
    StringEncoding encoding;
};

class EncodingDetector {
public:
    virtual ~EncodingDetector() = default;
    // The text and its encoding, or nil when the detector is not sure.
    virtual std::optional<DetectedText> detect(const Data& bytes) const = 0;

    // The standard detector:
    //  1. a byte-order mark (UTF-8, UTF-32, UTF-16) decides;
    //  2. zero bytes at odd offsets only (or even offsets only) in at least a
    //     quarter of the pairs, or fewer beside one other high byte (text of
    //     one script beyond Latin), are UTF-16 little-endian (big-endian),
    //     when the strict decode reads like text;
    //  3. seven-bit bytes with the escape sequence of a double-byte set are
    //     ISO-2022-JP or ISO-2022-KR, when they decode strictly;
    //  4. bytes without NUL that are valid UTF-8 are UTF-8;
    //  5. a statistical guess (uchardet) counts only for NUL-free bytes and an
    //     encoding outside Western Latin and the Mac 8-bit family (Cyrillic,
    //     Greek, Central European, Turkish, Baltic, Japanese, Chinese,
    //     Korean …), because for Western 8-bit text and byte-order-less
    //     UTF-16 its guesses are wrong where a caller's scoring is right. An
    //     ISO 8859 guess for bytes that are control characters there is its
    //     Windows sibling (ISO Latin 5 → Windows-1254), a KOI8-R guess for
    //     bytes of Ukrainian letters KOI8-U. A single-byte guess must read
    //     like text (no control characters, no symbol wedged between
    //     letters), which Mac OS Roman bytes read as Central European do not;
    //     one that reads the bytes as Windows Latin 1 does, where step 6
    //     holds, gives Windows Latin 1;
    //  6. bytes whose 0x85 and 0x91–0x97 stand mostly at word edges, as the
    //     quotes, dashes and ellipsis of Windows Latin 1 do, are Windows
    //     Latin 1 (read as Mac OS Roman they would be letters beside spaces);
    //     the code pages of step 5 put their own marks there too, so the
    //     guess goes first;
    //  7. otherwise it fails.
    static const EncodingDetector& standard();
};

// The standard detector's answer for bytes seen through a view (a mapped
// file), decoded only where the deciding looks at the text: `decoded` is
// that answer; otherwise `wholeIn`, when set, is the encoding whose strict
// decoding of all the bytes the standard detector answers (nil when that
// decoding fails), and with neither it is not sure. A UTF-8 or Windows Latin
// 1 file, most of what is read, is then written out without a decoded copy.
struct StandardEncodingChoice {
    std::optional<StringEncoding> wholeIn;
    std::optional<DetectedText> decoded;
};
StandardEncodingChoice chooseStandardEncoding(const std::uint8_t* bytes, std::size_t length);

}  // namespace ns
