// The RTF reader's tokenizer, group stack, control-word table and text
// buffer. Helpers first, the main loop (parsingText) last.
#include "Formats/Extraction/RtfTextReader.hpp"

#include "Formats/Extraction/CodePageDecoding.hpp"
#include "Formats/Extraction/FileBytes.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace formats {

namespace {

constexpr unsigned long kEncodingASCII = 1;
constexpr unsigned long kEncodingUTF8 = 4;
constexpr std::size_t kMaximumKeywordLength = 29;
constexpr std::size_t kMaximumParameterLength = 19;
// "\ucN" beyond this is nonsense and would swallow real text.
constexpr long kMaximumUnicodeSkipCount = 8;

bool isLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes the main loop does not show as they are: groups, escapes and
// line ends.
bool isMarkupByte(std::uint8_t c) { return c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n'; }

// The first markup byte at or after `position`, or `size`. Runs of text are
// long, so blocks of sixteen bytes (or words of eight) without one are
// passed at once.
std::int64_t skipShownBytes(const std::uint8_t* data, std::int64_t position, std::int64_t size) {
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), escape = _mm_set1_epi8('\\'),
                  ret = _mm_set1_epi8('\r'), feed = _mm_set1_epi8('\n');
    for (; position + 16 <= size; position += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
        const __m128i markup = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)),
            _mm_or_si128(_mm_cmpeq_epi8(block, escape), _mm_or_si128(_mm_cmpeq_epi8(block, ret), _mm_cmpeq_epi8(block, feed))));
        if (const int found = _mm_movemask_epi8(markup)) return position + std::countr_zero(static_cast<unsigned>(found));
    }
#endif
    constexpr std::uint64_t kBytes = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;
    auto holds = [](std::uint64_t word, std::uint8_t byte) {
        const std::uint64_t others = word ^ (kBytes * byte);  // zero bytes where the word holds `byte`
        return (others - kBytes) & ~others & kHighBits;
    };
    for (; position + 8 <= size; position += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + position, sizeof word);
        if (holds(word, '{') | holds(word, '}') | holds(word, '\\') | holds(word, '\r') | holds(word, '\n')) break;
    }
    while (position < size && !isMarkupByte(data[position])) ++position;
    return position;
}

bool startsWith(const std::uint8_t* data, std::int64_t size, std::int64_t position, const char* text) {
    auto length = static_cast<std::int64_t>(std::strlen(text));
    return position >= 0 && size - position >= length && std::memcmp(data + position, text, length) == 0;
}

// The reader's own UTF-8 bytes, which it writes well-formed, as units onto
// `out`; false (with `out` as it was) for bytes that are not. A byte-order
// mark at the start is dropped, as the string decoding drops it.
bool appendWellFormedUtf8(std::u16string& out, const std::uint8_t* bytes, std::size_t length) {
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < length;) {
        const std::uint8_t lead = bytes[i];
        std::size_t count = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (count == 0 || count > length - i) {
            out.resize(start);
            return false;
        }
        std::uint32_t value = count == 1 ? lead : lead & (0x7F >> count);
        for (std::size_t k = 1; k < count; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                out.resize(start);
                return false;
            }
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        i += count;
        if (value >= 0x10000) {
            value -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(value));
        }
    }
    if (out.size() > start && out[start] == 0xFEFF) out.erase(start, 1);
    return true;
}

// The code type named by the "\\ansicpg" at `position`.
unsigned long codePageAt(const std::uint8_t* data, std::int64_t size, std::int64_t position) {
    struct CodePage {
        const char* text;
        unsigned long encoding;
    };
    static const CodePage kCodePages[] = {{"\\ansicpg1250", 15}, {"\\ansicpg1251", 11}, {"\\ansicpg1252", 12},
                                          {"\\ansicpg1253", 13}, {"\\ansicpg1254", 14}, {"\\ansicpg932", 8}};
    for (const auto& entry : kCodePages) {
        if (startsWith(data, size, position, entry.text)) return entry.encoding;
    }
    return kEncodingASCII;
}

// The file read in windows instead of whole, so that a long document is not
// held beside its text. The main loop may work in a window up to its safe
// end: an escape that starts before it cannot read past the window. An
// escape reads a run of letters, digits, signs, spaces and line ends, and
// at most a few other bytes (the fallback of a Unicode escape: eight
// characters, two of them in each hex escape); so where 32 other bytes still
// follow in the window, the escape ends inside it. A window that has no such
// tail (a run of letters longer than a window) grows until it has, or until
// the file ends.
class RtfWindow {
public:
    RtfWindow(std::FILE* file, std::int64_t fileSize) : file_(file), fileSize_(static_cast<std::size_t>(fileSize)) {}

    const std::uint8_t* data() const { return bytes_.get(); }
    std::int64_t size() const { return static_cast<std::int64_t>(length_); }
    std::int64_t safeEnd() const { return safeEnd_; }
    bool atEnd() const { return atEnd_; }

    // Drops the bytes before `from` and reads on; false when reading fails.
    bool refill(std::size_t from) {
        if (length_ > from) std::memmove(bytes_.get(), bytes_.get() + from, length_ - from);
        length_ -= std::min(from, length_);
        for (;;) {
            // The first window is no larger than the file; a full window
            // without a safe end grows by half again at least, so that a
            // long run is scanned a bounded number of times.
            if (length_ == capacity_) {
                reserve(capacity_ == 0 ? std::min(kWindowSize, std::max<std::size_t>(fileSize_, 1))
                                       : capacity_ + std::max(kWindowSize, capacity_ / 2));
            }
            const std::size_t read = std::fread(bytes_.get() + length_, 1, capacity_ - length_, file_);
            length_ += read;
            if (length_ < capacity_) {
                if (std::ferror(file_)) return false;
                atEnd_ = true;
            }
            safeEnd_ = atEnd_ ? size() : findSafeEnd();
            if (atEnd_ || safeEnd_ > 0) return true;
            if (read == 0) return false;  // a file that grew or shrank while read
        }
    }

private:
    static constexpr std::size_t kWindowSize = 1 << 20;
    static constexpr int kOtherBytesAfterSafeEnd = 32;

    static bool inRun(std::uint8_t c) {
        return isLetter(c) || isDigit(c) || c == '-' || c == ' ' || c == '\r' || c == '\n';
    }
    std::int64_t findSafeEnd() const {
        int others = 0;
        for (std::size_t at = length_; at > 0; --at) {
            if (!inRun(bytes_[at - 1]) && ++others == kOtherBytesAfterSafeEnd) return static_cast<std::int64_t>(at - 1);
        }
        return 0;
    }
    // Room for `capacity` bytes, left unfilled: the file fills it. It is
    // mapped in one call, since the file fills it whole at once and a page
    // fault every 4 KiB would cost more than the reading.
    void reserve(std::size_t capacity) {
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
        ns::mapLargeBufferStretch(larger.get(), capacity);
        if (length_ > 0) std::memcpy(larger.get(), bytes_.get(), length_);
        bytes_ = std::move(larger);
        capacity_ = capacity;
    }

    std::FILE* file_;
    std::size_t fileSize_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    std::int64_t safeEnd_ = 0;
    bool atEnd_ = false;
};

// The first position p of `text` in the file with p + its length before the
// file's end (as findText answers for the whole file); -1 when there is none.
std::int64_t findInFile(std::FILE* file, std::int64_t fileSize, const char* text) {
    const auto length = static_cast<std::int64_t>(std::strlen(text));
    // Most files name their code page at the start: the first chunk is
    // small, and only a search that goes on reads in larger ones.
    std::size_t chunkSize = std::min<std::size_t>(static_cast<std::size_t>(fileSize), 64 * 1024);
    std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[(1 << 20) + static_cast<std::size_t>(length)]);
    std::int64_t chunkStart = 0;
    std::size_t kept = 0;
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    for (;;) {
        const std::size_t read = std::fread(chunk.get() + kept, 1, chunkSize, file);
        const std::size_t available = kept + read;
        // Matches may end at the chunk's end; the file's end decides below.
        const auto found = rtf::findText_size_textToFind_textSize_start(
            chunk.get(), static_cast<std::int64_t>(available) + 1, text, length, 0);
        if (found >= 0 && static_cast<std::size_t>(found) + length <= available) {
            const std::int64_t position = chunkStart + found;
            return position + length < fileSize ? position : -1;
        }
        if (read == 0) return -1;
        // Keep the last length - 1 bytes: a match may start in them.
        kept = std::min<std::size_t>(available, static_cast<std::size_t>(length - 1));
        std::memmove(chunk.get(), chunk.get() + available - kept, kept);
        chunkStart += static_cast<std::int64_t>(available - kept);
        chunkSize = 1 << 20;
    }
}

// readCodeType_size over the file, read in chunks.
unsigned long codeTypeOfFile(std::FILE* file, std::int64_t fileSize) {
    if (findInFile(file, fileSize, "\\ansi") < 0) return findInFile(file, fileSize, "\\mac") >= 0 ? 30 : kEncodingASCII;
    const std::int64_t codePage = findInFile(file, fileSize, "\\ansicpg");
    if (codePage < 0) return kEncodingASCII;
    std::uint8_t head[12] = {};
    const auto available = static_cast<std::int64_t>(std::min<std::int64_t>(12, fileSize - codePage));
    if (std::fseek(file, static_cast<long>(codePage), SEEK_SET) != 0 ||
        std::fread(head, 1, static_cast<std::size_t>(available), file) != static_cast<std::size_t>(available)) {
        return kEncodingASCII;
    }
    return codePageAt(head, available, 0);
}

}  // namespace

rtf::rtf() { initTagTable(); }

std::optional<std::vector<std::uint8_t>> rtf::readFile_size(const char* path) {
    if (!path) return std::nullopt;
    auto bytes = readWholeFile(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

std::int64_t rtf::findText_size_textToFind_textSize_start(const std::uint8_t* data, std::int64_t size,
                                                          const char* text, std::int64_t textSize,
                                                          std::int64_t start) {
    if (!data || !text || textSize <= 0 || start < 0) return -1;
    // Candidates are found by their first byte; the last start tried is
    // size - textSize - 1.
    const auto first = static_cast<std::uint8_t>(text[0]);
    for (std::int64_t p = start; p < size - textSize;) {
        const void* found = std::memchr(data + p, first, static_cast<std::size_t>(size - textSize - p));
        if (!found) return -1;
        p = static_cast<const std::uint8_t*>(found) - data;
        if (std::memcmp(data + p, text, static_cast<std::size_t>(textSize)) == 0) return p;
        ++p;
    }
    return -1;
}

unsigned long rtf::readCodeType_size(const std::uint8_t* data, std::int64_t size) {
    if (findText_size_textToFind_textSize_start(data, size, "\\ansi", 5, 0) < 0) {
        return findText_size_textToFind_textSize_start(data, size, "\\mac", 4, 0) >= 0 ? 30 : kEncodingASCII;
    }
    std::int64_t codePage = findText_size_textToFind_textSize_start(data, size, "\\ansicpg", 8, 0);
    if (codePage < 0) return kEncodingASCII;
    return codePageAt(data, size, codePage);
}

void rtf::initTagTable() {
    tagTable.clear();
    for (const char* property : {"b", "u", "i", "li", "ri", "fi", "cols", "sbknone", "sbkcol", "sbkeven", "sbkodd",
                                 "sbkpage", "pgnx", "pgny", "pgndec", "pgnucrm", "pgnlcrm", "pgnucltr", "pgnlcltr",
                                 "qc", "ql", "qr", "qj", "paperw", "paperh", "margl", "margr", "margt", "margb",
                                 "pgnstart", "facingp", "landscape"}) {
        tagTable.push_back({property, kwdProp, 0});
    }
    tagTable.insert(tagTable.end(), {{"par", kwdChar, 10},
                                     {"", kwdChar, 10},
                                     {"", kwdChar, 10},
                                     {"tab", kwdChar, 9},
                                     {"ldblquote", kwdChar, 34},
                                     {"rdblquote", kwdChar, 34},
                                     {"bin", kwdSpec, 0},
                                     {"*", kwdSpec, 2},
                                     {"'", kwdSpec, 1}});
    for (const char* destination : {"author", "buptim", "colortbl", "comment", "creatim", "doccomm", "fonttbl",
                                    "footer", "footerf", "footerl", "footerr", "footnote", "ftncn", "ftnsep",
                                    "ftnsepc", "header", "headerf", "headerl", "headerr", "info", "keywords",
                                    "operator", "pict", "printim", "private1", "revtim", "rxe", "stylesheet",
                                    "subject", "tc", "title", "txe", "xe"}) {
        tagTable.push_back({destination, kwdDest, 0});
    }
    tagTable.insert(tagTable.end(), {{"{", kwdChar, 123},
                                     {"}", kwdChar, 125},
                                     {"\\", kwdChar, 92},
                                     {"pard", kwdChar, 10},
                                     {"\n", kwdChar, 10}});
    tagTableSize = static_cast<int>(tagTable.size());
    tagIndex.clear();
    for (int i = 0; i < tagTableSize; ++i) tagIndex.emplace(tagTable[static_cast<std::size_t>(i)].keyword, i);
}

int rtf::pushRtfState() {
    bracketBlocks.push_back({rtfDestinationState, rtfInternalState, unicodeSkipCount});
    rtfInternalState = 0;
    ++bracketGroup;
    return 0;
}

int rtf::popRtfState() {
    if (bracketBlocks.empty()) return 1;
    rtfDestinationState = bracketBlocks.back().rtfDestinationState;
    rtfInternalState = bracketBlocks.back().rtfInternalState;
    unicodeSkipCount = bracketBlocks.back().unicodeSkipCount;
    bracketBlocks.pop_back();
    --bracketGroup;
    return 0;
}

int rtf::parseChar(int /*character*/) {
    if (rtfInternalState == 1) rtfInternalState = 0;
    return rtfDestinationState == 0 ? cShownCharacter : 0;
}

int rtf::changeDest(int /*index*/) {
    rtfDestinationState = 1;
    return 0;
}

int rtf::parseSpecialKeyword(int action) {
    if (rtfDestinationState == 1 && action != 0) return 0;
    switch (action) {
    case 0: rtfInternalState = 1; return 0;
    case 1: rtfInternalState = 2; return 0;
    case 2: fSkipDestIfUnk = true; return 0;
    default: return cNotApplied;
    }
}

int rtf::translateKeyword_param_fParam(const std::string& keyword, long param, bool fParam) {
    return translateKeyword_param_fParam(std::string_view(keyword), param, fParam);
}

int rtf::translateKeyword_param_fParam(std::string_view keyword, long param, bool fParam) {
    if (auto found = tagIndex.find(keyword); found != tagIndex.end()) {
        const symbol& entry = tagTable[static_cast<std::size_t>(found->second)];
        fSkipDestIfUnk = false;
        switch (entry.kwd) {
        case kwdChar: {
            int answer = parseChar(entry.idx);
            if (answer == cShownCharacter) addChar(static_cast<std::uint8_t>(entry.idx));
            return answer;
        }
        case kwdDest: return changeDest(entry.idx);
        case kwdSpec: return parseSpecialKeyword(entry.idx);
        default: return cNotApplied;
        }
    }
    // "\ucN" says how many characters stand in for each Unicode escape.
    if (keyword == "uc" && fParam) unicodeSkipCount = static_cast<int>(std::min(param, kMaximumUnicodeSkipCount));
    if (fSkipDestIfUnk) rtfDestinationState = 1;
    fSkipDestIfUnk = false;
    return 0;
}

int rtf::parseRtfKeyword_size_pos(const std::uint8_t* data, std::int64_t size, std::int64_t& position) {
    if (position >= size) return cEndOfData;
    const char* first = reinterpret_cast<const char*>(data + position++);
    if (!isLetter(static_cast<std::uint8_t>(*first))) return translateKeyword_param_fParam(std::string_view(first, 1), 0, false);
    std::size_t letters = 1;
    while (position < size && isLetter(data[position])) {
        ++letters;
        ++position;
    }
    // Longer words are consumed whole but kept to the field's size.
    const std::string_view keyword(first, std::min(letters, kMaximumKeywordLength));
    // The sign of a parameter is skipped, not applied: no word read here
    // needs it (Unicode escapes are read before words are parsed).
    if (position < size && data[position] == '-') {
        if (++position >= size) return cEndOfData;
    }
    long param = 0;
    bool fParam = false;
    std::size_t digits = 0;
    while (position < size && isDigit(data[position])) {
        if (digits++ < kMaximumParameterLength && param < 100000000000L) param = param * 10 + (data[position] - '0');
        fParam = true;
        ++position;
    }
    if (position < size && data[position] == ' ') ++position;
    return translateKeyword_param_fParam(keyword, param, fParam);
}

void rtf::addChar(std::uint8_t byte) {
    if (pendingHighSurrogate) {
        pendingHighSurrogate = 0;
        appendUtf8(0xFFFD);
    }
    if (isCurrentCodeUtf) {
        saveBufToNSString(kEncodingUTF8);
        isCurrentCodeUtf = false;
    }
    if (bufSize > cBufferSize - 1) saveBufToNSString(codeType);
    bufString[bufSize++] = byte;
}

void rtf::saveBufToNSString(unsigned long encoding) {
    if (bufSize > 0) appendBuffer(encoding);
    bufSize = 0;
}

void rtf::appendBuffer(unsigned long encoding) {
    std::u16string& units = result.mutableUTF16();
    // No byte gives more than one unit.
    resultAhead.beforeAppending(units, bufSize);
    if (encoding == kEncodingUTF8 && appendWellFormedUtf8(units, bufString.data(), bufSize)) return;
    if (encoding == codeType && codePage) return codePage->appendTo(units, bufString.data(), bufSize);
    units += decodeWithStringEncoding(bufString.data(), bufSize, encoding);
}

std::int64_t rtf::addShownRun(const std::uint8_t* data, std::int64_t position, std::int64_t size) {
    const std::int64_t start = position;
    position = skipShownBytes(data, position, size);
    // Byte by byte, addChar would fill the buffer and decode it when full;
    // whole pieces do the same with the same cuts.
    for (std::int64_t at = start; at < position;) {
        if (bufSize == cBufferSize) saveBufToNSString(codeType);
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(position - at, static_cast<std::int64_t>(cBufferSize - bufSize)));
        std::memcpy(bufString.data() + bufSize, data + at, count);
        bufSize += count;
        at += static_cast<std::int64_t>(count);
    }
    return position;
}

void rtf::addShownByte(std::uint8_t byte) {
    if (rtfDestinationState == 0) addChar(byte);
}

void rtf::appendUtf8(std::uint32_t codePoint) {
    std::uint8_t bytes[4];
    std::size_t count = 0;
    if (codePoint < 0x80) {
        bytes[count++] = static_cast<std::uint8_t>(codePoint);
    } else if (codePoint < 0x800) {
        bytes[count++] = static_cast<std::uint8_t>(0xC0 | (codePoint >> 6));
        bytes[count++] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes[count++] = static_cast<std::uint8_t>(0xE0 | (codePoint >> 12));
        bytes[count++] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
    } else {
        bytes[count++] = static_cast<std::uint8_t>(0xF0 | (codePoint >> 18));
        bytes[count++] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[count++] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
    }
    if (!isCurrentCodeUtf) {
        saveBufToNSString(codeType);
        isCurrentCodeUtf = true;
    }
    if (bufSize + count > cBufferSize) saveBufToNSString(kEncodingUTF8);
    std::memcpy(bufString.data() + bufSize, bytes, count);
    bufSize += count;
}

// Characters beyond the basic plane arrive as two escapes, one per surrogate.
void rtf::addUnicodeUnit(std::uint32_t unit) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        std::uint32_t high = pendingHighSurrogate;
        pendingHighSurrogate = 0;
        appendUtf8(high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
        return;
    }
    if (pendingHighSurrogate) {
        pendingHighSurrogate = 0;
        appendUtf8(0xFFFD);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHighSurrogate = unit;
        return;
    }
    appendUtf8(unit);
}

// After "\uN" come the delimiting space and the characters that stand in for
// readers without Unicode: plain bytes or hex escapes. Control words and
// groups are never swallowed.
std::int64_t rtf::skipUnicodeFallback(const std::uint8_t* data, std::int64_t size, std::int64_t position) const {
    if (position < size && data[position] == ' ') ++position;
    for (int skipped = 0; skipped < unicodeSkipCount && position < size;) {
        std::uint8_t c = data[position];
        if (c == '\r' || c == '\n') {
            ++position;
            continue;
        }
        if (c == '\\') {
            if (position + 3 < size && data[position + 1] == '\'' && hexValue(data[position + 2]) >= 0 &&
                hexValue(data[position + 3]) >= 0) {
                position += 4;
                ++skipped;
                continue;
            }
            break;
        }
        if (c == '{' || c == '}') break;
        ++position;
        ++skipped;
    }
    return position;
}

std::int64_t rtf::handleEscape(const std::uint8_t* data, std::int64_t size, std::int64_t position) {
    if (startsWith(data, size, position, "row")) addShownByte('\n');
    if (startsWith(data, size, position, "cell")) addShownByte(' ');
    if (position + 2 < size && data[position] == '\'' && hexValue(data[position + 1]) >= 0 &&
        hexValue(data[position + 2]) >= 0) {
        addShownByte(static_cast<std::uint8_t>(hexValue(data[position + 1]) * 16 + hexValue(data[position + 2])));
        return position + 3;
    }
    bool unicode = position + 1 < size && data[position] == 'u' && isDigit(data[position + 1]);
    bool negativeUnicode = position + 2 < size && data[position] == 'u' && data[position + 1] == '-' &&
                           isDigit(data[position + 2]);
    if (unicode || negativeUnicode) {
        position += negativeUnicode ? 2 : 1;
        long value = 0;
        while (position < size && isDigit(data[position])) {
            value = (value * 10 + (data[position] - '0')) % 65536;
            ++position;
        }
        // Values above 32767 are written as negative numbers.
        if (negativeUnicode) value = (65536 - value) % 65536;
        position = skipUnicodeFallback(data, size, position);
        if (rtfDestinationState == 0) addUnicodeUnit(static_cast<std::uint32_t>(value));
        return position;
    }
    parseRtfKeyword_size_pos(data, size, position);
    return position;
}

bool rtf::isRtf(const char* path) {
    // The head alone decides; the file is read whole only to be parsed.
    if (!path) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(file.get());
    if (size < 11 || size > cMaximumDocumentFileSize || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    char head[5];
    return std::fread(head, 1, sizeof head, file.get()) == sizeof head && head[0] == '{' &&
           std::memcmp(head + 1, "\\rtf", 4) == 0;
}

std::optional<ns::String> rtf::parsingText(const char* path) {
    if (!path) return ns::String();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    return parsingTextOfFile(file.get(), path);
}

std::optional<ns::String> rtf::parsingText(ByteView bytes) {
    if (bytes.empty()) return ns::String();
    // The reader works through a stream; one over the bytes in memory reads
    // nothing from the file system.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
    return parsingTextOfFile(file.get(), "the document");
}

std::optional<ns::String> rtf::parsingTextOfFile(std::FILE* opened, const char* path) {
    if (!opened || std::fseek(opened, 0, SEEK_END) != 0) return ns::String();
    const long fileSize = std::ftell(opened);
    if (fileSize <= 0 || fileSize > cMaximumDocumentFileSize) return ns::String();
    struct Borrowed {
        std::FILE* handle;
        std::FILE* get() const { return handle; }
    } file{opened};
    codeType = codeTypeOfFile(file.get(), fileSize);
    codePage = SingleByteCodePage::forEncoding(codeType);
    initTagTable();
    isCurrentCodeUtf = false;
    result = ns::MutableString();
    // No byte gives more than one unit of text, so the text fits in as many
    // units as the file has bytes and is never moved while it grows (the
    // room is only reserved, and mapped a stretch at a time as the text
    // reaches it: what the text does not fill costs nothing).
    result.mutableUTF16().reserve(static_cast<std::size_t>(fileSize));
    resultAhead = ns::LargeBufferAhead();
    bufSize = 0;
    RtfWindow window(file.get(), fileSize);
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 || !window.refill(0)) return ns::String();
    const std::uint8_t* data = window.data();
    std::int64_t size = window.size();
    bool malformed = false;
    for (std::int64_t position = 0; !malformed;) {
        if (position >= window.safeEnd() && !window.atEnd()) {
            if (!window.refill(static_cast<std::size_t>(position))) {
                ns::Log("RTF: %s could not be read to its end", path);
                break;
            }
            data = window.data();
            size = window.size();
            position = 0;
            continue;
        }
        if (position >= size) break;
        std::uint8_t c = data[position++];
        if (rtfInternalState == 1) {
            if (parseChar(c) == cShownCharacter) addChar(c);
            continue;
        }
        switch (c) {
        case '{': malformed = pushRtfState() != 0; break;
        case '}': malformed = popRtfState() != 0; break;
        case '\r':
        case '\n': break;
        case '\\': position = handleEscape(data, size, position); break;
        default:
            if (parseChar(c) != cShownCharacter) break;
            addChar(c);
            // The plain bytes after it are shown as well: nothing before the
            // next group, escape or line end changes the state.
            position = addShownRun(data, position, size);
        }
    }
    if (pendingHighSurrogate) {
        pendingHighSurrogate = 0;
        appendUtf8(0xFFFD);
    }
    saveBufToNSString(isCurrentCodeUtf ? kEncodingUTF8 : codeType);
    if (malformed) {
        ns::Log("RTF: %s closes a group that was never opened; no text is returned", path);
        return std::nullopt;
    }
    std::u16string& text = result.mutableUTF16();
    // A file mostly of markup leaves most of the room unused: give it back.
    if (text.size() < text.capacity() / 2) text.shrink_to_fit();
    return ns::String(std::move(text));
}

}  // namespace formats
