// The lexical layer of RTF: groups, control words with their parameters,
// control symbols, hex-escaped bytes, plain text and binary data, read one
// token at a time without copying. What a token means is the reader's
// business; so is the group-scoped "\ucN" count, which the reader passes back
// when it asks to skip the stand-in characters after a "\uN".
//
// Bounds: control words longer than 32 letters are consumed whole but cut to
// 32; parameters keep at most 10 digits and are clamped to ±2^31-1; "\binN"
// past the end stops at the end; an escape cut off at the end of the data
// ends the token stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ui {

struct RTFToken {
    enum class Kind { End, GroupOpen, GroupClose, ControlWord, ControlSymbol, HexByte, Text, Binary };
    Kind kind = Kind::End;
    std::size_t offset = 0;       // of the token's first byte
    std::string_view word;        // ControlWord: the letters; Text and Binary: the bytes
    bool hasParameter = false;
    std::int32_t parameter = 0;
    char symbol = 0;              // ControlSymbol: the character after the backslash
    std::uint8_t byte = 0;        // HexByte
};

class RTFTokenizer {
public:
    static constexpr std::size_t cMaximumWordLength = 32;
    static constexpr std::size_t cMaximumParameterDigits = 10;

    explicit RTFTokenizer(std::string_view data) : data_(data) {}

    RTFToken next();
    // Skips the spaces-free fallback of a Unicode escape: `count` characters,
    // each a plain byte or a hex escape; never a group or another control word.
    void skipUnicodeFallback(int count);
    std::size_t position() const { return position_; }

private:
    RTFToken controlWord(std::size_t start);

    std::string_view data_;
    std::size_t position_ = 0;
};

}  // namespace ui
