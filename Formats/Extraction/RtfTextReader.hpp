// A small RTF reader that turns a file into plain text: a stack of groups, a
// destination state that hides the text of skipped destinations, a table of
// control words, the document's code page and Unicode escapes.
//
// It keeps its own lexical layer instead of the styled-text RTF tokenizer of
// the platform: its word and parameter cuts (29 and 19 characters), the sign
// it ignores on parameters and "\row"/"\cell" matched as prefixes decide what
// text comes out of files users already have, and its code pages come from
// the extraction layer, which the platform's reader cannot depend on.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <array>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace formats {

class SingleByteCodePage;

class rtf : public ns::Object {
public:
    // Kinds of control words in the table.
    enum Kind { kwdChar = 0, kwdDest = 1, kwdProp = 2, kwdSpec = 3 };
    // Answers of the parsing steps.
    static constexpr int cShownCharacter = 888;
    static constexpr int cEndOfData = 7;
    static constexpr int cNotApplied = 5;
    static constexpr std::size_t cBufferSize = 10000;

    struct symbol {
        const char* keyword;
        int kwd;
        int idx;
    };

    rtf();

    // The whole file; none when it cannot be opened or is empty.
    static std::optional<std::vector<std::uint8_t>> readFile_size(const char* path);
    // First p with start <= p < size - textSize where the text occurs; -1
    // otherwise (a match that ends at the last byte is not found).
    static std::int64_t findText_size_textToFind_textSize_start(const std::uint8_t* data, std::int64_t size,
                                                                 const char* text, std::int64_t textSize,
                                                                 std::int64_t start);
    // The platform string-encoding number of the document's 8-bit text.
    static unsigned long readCodeType_size(const std::uint8_t* data, std::int64_t size);

    void initTagTable();
    int pushRtfState();
    int popRtfState();
    int parseChar(int character);
    int changeDest(int index);
    int parseSpecialKeyword(int action);
    int translateKeyword_param_fParam(const std::string& keyword, long param, bool fParam);
    int translateKeyword_param_fParam(std::string_view keyword, long param, bool fParam);
    // `position` is just after a backslash; it is moved past the control word.
    int parseRtfKeyword_size_pos(const std::uint8_t* data, std::int64_t size, std::int64_t& position);
    void addChar(std::uint8_t byte);
    void saveBufToNSString(unsigned long encoding);

    // YES when the file has at least 11 bytes and begins with "{\rtf".
    bool isRtf(const char* path);
    // The document's visible text: the empty string for an empty or
    // unreadable file, nil for a malformed one (a group closed that was never
    // opened), with a log line.
    std::optional<ns::String> parsingText(const char* path);
    // The same from the file's bytes in memory.
    std::optional<ns::String> parsingText(ByteView bytes);

    ns::String className() const override { return u"rtf"; }

private:
    // The main loop over an open stream; `path` names it in log lines.
    std::optional<ns::String> parsingTextOfFile(std::FILE* file, const char* path);
    struct bracketBlock {
        int rtfDestinationState;
        int rtfInternalState;
        int unicodeSkipCount;
    };

    // Text appended by escapes and characters reaches the buffer only while
    // the destination is shown.
    void addShownByte(std::uint8_t byte);
    // Adds the shown bytes from `position` up to the next markup byte or
    // `size`, as addChar would one by one after a shown byte; gives where
    // they end.
    std::int64_t addShownRun(const std::uint8_t* data, std::int64_t position, std::int64_t size);
    void addUnicodeUnit(std::uint32_t unit);
    void appendUtf8(std::uint32_t codePoint);
    std::int64_t skipUnicodeFallback(const std::uint8_t* data, std::int64_t size, std::int64_t position) const;
    std::int64_t handleEscape(const std::uint8_t* data, std::int64_t size, std::int64_t position);
    // Decodes the buffer's bytes onto the end of `result`.
    void appendBuffer(unsigned long encoding);

    int bracketGroup = 0;
    bool fSkipDestIfUnk = false;
    int rtfDestinationState = 0;  // 0 shown, 1 skipped
    int rtfInternalState = 0;     // 0 normal, 1 binary, 2 hex
    std::vector<symbol> tagTable;
    // Each keyword's first entry in tagTable: the table's own search order,
    // looked up at once instead of compared entry by entry.
    std::unordered_map<std::string_view, int> tagIndex;
    std::vector<bracketBlock> bracketBlocks;
    int tagTableSize = 0;
    bool isCurrentCodeUtf = false;
    std::size_t bufSize = 0;
    std::array<std::uint8_t, cBufferSize> bufString{};
    unsigned long codeType = 1;
    // The table of codeType when it is a single-byte page, else none.
    const SingleByteCodePage* codePage = nullptr;
    ns::MutableString result;
    // Maps the result's reserved room as the text reaches it.
    ns::LargeBufferAhead resultAhead;
    // Characters that stand in for each Unicode escape ("\ucN", 1 unless set).
    int unicodeSkipCount = 1;
    // A high surrogate from one Unicode escape waiting for the low one.
    std::uint32_t pendingHighSurrogate = 0;
};

}  // namespace formats
