// PDF text: stream discovery, bounded inflate and the content scanner.
#include "Formats/Extraction/PdfText.hpp"

#include "Formats/Extraction/CodePageDecoding.hpp"
#include "Formats/Extraction/FileBytes.hpp"
#include "Formats/Extraction/PdfFonts.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace formats {

namespace {

bool isWhitespace(std::uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

// Printable ASCII and the upper half (but 0xFF) are text; other bytes are
// dropped.
void writeLiteralByte(std::string& output, std::uint8_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE)) output += static_cast<char>(c);
}

// Inflates one zlib stream, growing the output as it comes up to the limit;
// none when the data is no complete zlib stream or inflates past the limit.
std::optional<std::vector<std::uint8_t>> inflateStream(const std::uint8_t* input, std::size_t length) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::vector<std::uint8_t> output;
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    try {
        while (status == Z_OK) {
            if (output.size() >= cPdfInflatedStreamLimit) {
                status = Z_MEM_ERROR;
                break;
            }
            std::size_t before = output.size();
            std::size_t grow = std::min<std::size_t>(std::max<std::size_t>(before, 64 * 1024),
                                                     cPdfInflatedStreamLimit - before);
            output.resize(before + grow);
            stream.next_out = output.data() + before;
            stream.avail_out = static_cast<uInt>(grow);
            status = inflate(&stream, Z_FINISH);
            output.resize(before + grow - stream.avail_out);
            // Z_BUF_ERROR with room left means the input ended early.
            if (status == Z_BUF_ERROR && stream.avail_out == 0) status = Z_OK;
        }
    } catch (const std::bad_alloc&) {
        status = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return output;
}

}  // namespace

std::int64_t pdfFindString(const std::uint8_t* data, const char* text, std::int64_t length) {
    auto textLength = static_cast<std::int64_t>(std::strlen(text));
    for (std::int64_t p = 0; p + textLength < length; ++p) {
        if (std::memcmp(data + p, text, static_cast<std::size_t>(textLength)) == 0) return p;
    }
    return -1;
}

double pdfExtractNumber(const std::uint8_t (&window)[cPdfWindowSize], int end) {
    int position = end;
    while (position > 0 && window[position] == ' ') --position;
    while (position > 0 && window[position] < 0x80 &&
           ((window[position] >= '0' && window[position] <= '9') || window[position] == '.')) {
        --position;
    }
    int first = position + 1;
    if (first > end) return -1;
    char candidate[21] = {};
    int count = std::min(end - first + 1, 20);
    std::memcpy(candidate, window + first, static_cast<std::size_t>(count));
    // Leading spaces are skipped as a scanf conversion would.
    const char* start = candidate;
    while (*start == ' ') ++start;
    double value = -1;
    auto [next, error] = std::from_chars(start, candidate + count, value);
    (void)next;
    return error == std::errc() ? value : -1;
}

namespace {

bool isDelimiter(std::uint8_t c) {
    return isWhitespace(c) || c == '\t' || c == '\f' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' ||
           c == ']' || c == '/' || c == '%';
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The gap that a positioning number before a string stands for.
const char* gapBefore(const std::uint8_t (&window)[cPdfWindowSize]) {
    auto gap = static_cast<long>(pdfExtractNumber(window, cPdfWindowSize - 1));
    if (gap > 1000) return "\t";
    if (gap >= 101) return " ";
    return "";
}

// A hex string being read: its bytes, and the gap to write before them once
// it is known that they are text.
struct HexString {
    bool open = false;
    int high = -1;
    std::string bytes;
    const char* gap = "";
};

}  // namespace

void pdfProcessContentStream(std::string& output, const std::uint8_t* bytes, std::size_t length,
                             PdfContentState* state) {
    PdfContentState local;
    if (!state) state = &local;
    const bool simpleFontsKnown = state->simpleFonts != nullptr;
    bool inText = false;
    bool inLiteral = false;
    bool escape = false;
    bool dictionaryOpens = false;
    int octalDigits = 0;
    int octalValue = 0;
    std::size_t literalStart = 0;
    HexString hex;
    bool inName = false;
    std::string name;
    std::uint8_t window[cPdfWindowSize];
    std::memset(window, ' ', sizeof window);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t c = bytes[i];
        if (hex.open) {
            if (c == '>') {
                if (hex.high >= 0) hex.bytes += static_cast<char>(hex.high << 4);
                hex.open = false;
                if (!simpleFontsKnown || state->simpleFonts->count(state->font)) {
                    std::size_t before = output.size();
                    output += hex.gap;
                    for (char b : hex.bytes) writeLiteralByte(output, static_cast<std::uint8_t>(b));
                    if (output.size() > before) ++state->report.stringsRead;
                    output += "\r\n";
                } else {
                    ++state->report.stringsUnread;
                }
            } else if (int value = hexValue(c); value >= 0) {
                if (hex.high < 0) {
                    hex.high = value;
                } else {
                    hex.bytes += static_cast<char>((hex.high << 4) | value);
                    hex.high = -1;
                }
            }
        } else if (inText && !inLiteral) {
            bool operatorEnds = isWhitespace(window[11]) && isWhitespace(window[14]);
            if (operatorEnds && window[12] == 'E' && window[13] == 'T') {
                output += "\r\n";
                inText = false;
            } else {
                if (operatorEnds && window[12] == 'T' && window[13] == 'D') {
                    double step = pdfExtractNumber(window, 10);
                    if (step > 1) {
                        output += "\r\n";
                    } else if (step < 1) {
                        output += '\t';
                    }
                }
                if (c == '(' && !escape) {
                    output += gapBefore(window);
                    literalStart = output.size();
                    inLiteral = true;
                    escape = false;
                } else if (c == '<' && !dictionaryOpens) {
                    // "<<" opens a dictionary (marked content), "<" a hex string.
                    if (i + 1 < length && bytes[i + 1] == '<') {
                        dictionaryOpens = true;
                    } else {
                        hex = HexString{true, -1, {}, gapBefore(window)};
                    }
                } else {
                    dictionaryOpens = false;
                }
            }
        } else if (inText) {
            // An octal escape names one byte: writers encode accented
            // letters this way, so its digits are not the text.
            bool handled = false;
            if (octalDigits > 0) {
                if (c >= '0' && c <= '7' && octalDigits < 3) {
                    octalValue = octalValue * 8 + (c - '0');
                    handled = true;
                    if (++octalDigits == 3) {
                        writeLiteralByte(output, static_cast<std::uint8_t>(octalValue & 0xFF));
                        octalDigits = 0;
                    }
                } else {
                    writeLiteralByte(output, static_cast<std::uint8_t>(octalValue & 0xFF));
                    octalDigits = 0;
                }
            }
            if (handled) {
                // a digit of an octal escape
            } else if (c == ')' && !escape) {
                if (output.size() > literalStart) ++state->report.stringsRead;
                output += "\r\n";
                inLiteral = false;
                escape = false;
            } else if (c == '\\' && !escape) {
                escape = true;
            } else if (escape && c >= '0' && c <= '7') {
                octalDigits = 1;
                octalValue = c - '0';
                escape = false;
            } else {
                writeLiteralByte(output, c);
                escape = false;
            }
        }
        // The font is the name before the Tf operator, inside or outside a
        // text object.
        if (!inLiteral && !hex.open) {
            if (inName && isDelimiter(c)) inName = false;
            if (inName && name.size() < 127) name += static_cast<char>(c);
            if (c == '/') {
                inName = true;
                name.clear();
            }
            if (isDelimiter(c) && window[13] == 'T' && window[14] == 'f' && isDelimiter(window[12])) {
                state->font = name;
            }
        }
        std::memmove(window, window + 1, cPdfWindowSize - 1);
        window[cPdfWindowSize - 1] = c;
        if (!inText && window[12] == 'B' && window[13] == 'T' && isWhitespace(window[11]) && isWhitespace(c)) {
            inText = true;
            ++state->report.textObjects;
        }
    }
}

ns::String pdfExtractText(const ns::String& path, PdfTextReport* report) {
    auto file = readWholeFile(path.UTF8String());
    ns::Log("convertPDF: %ld", static_cast<long>(file ? 1 : 0));
    if (!file) return ns::String();
    std::string output;
    const std::uint8_t* data = file->data();
    auto remaining = static_cast<std::int64_t>(file->size());
    const std::set<std::string> simpleFonts = pdfSimpleFontNames(data, file->size());
    PdfContentState state;
    state.simpleFonts = &simpleFonts;
    long streams = 0;
    long inflatedStreams = 0;
    std::int64_t start = pdfFindString(data, "stream", remaining);
    std::int64_t end = pdfFindString(data, "endstream", remaining);
    try {
        while (start > 0 && end > start) {
            ++streams;
            std::int64_t dataStart = start + 6;
            if (dataStart + 1 < remaining && data[dataStart] == '\r' && data[dataStart + 1] == '\n') {
                dataStart += 2;
            } else if (dataStart < remaining && data[dataStart] == '\n') {
                dataStart += 1;
            }
            std::int64_t dataEnd = end;
            if (dataEnd >= 2 && data[dataEnd - 2] == '\r' && data[dataEnd - 1] == '\n') {
                dataEnd -= 2;
            } else if (dataEnd >= 1 && data[dataEnd - 1] == '\n') {
                dataEnd -= 1;
            }
            // An empty stream has its end before its start: nothing to inflate.
            if (dataEnd > dataStart) {
                std::int64_t inputLength = std::min(dataEnd - dataStart + 1, remaining - dataStart);
                if (auto inflated = inflateStream(data + dataStart, static_cast<std::size_t>(inputLength))) {
                    ++inflatedStreams;
                    pdfProcessContentStream(output, inflated->data(), inflated->size(), &state);
                    output += "\r\n";
                }
            }
            std::int64_t advance = std::min(dataEnd + 7, remaining);
            data += advance;
            remaining -= advance;
            start = pdfFindString(data, "stream", remaining);
            end = pdfFindString(data, "endstream", remaining);
        }
    } catch (const std::bad_alloc&) {
        ns::Log("PDF: out of memory; the text read so far is kept");
    }
    // One record per file: a line per stream would bury the log under a
    // large document's thousands of streams.
    ns::Log("PDF %@: %ld streams, %ld inflated, %ld text objects, %ld strings read, %ld not readable", path, streams,
            inflatedStreams, state.report.textObjects, state.report.stringsRead, state.report.stringsUnread);
    if (report) *report = state.report;
    // Literal bytes above 0x7F are read as WinAnsi text, so one accented
    // letter does not spoil the whole result.
    return ns::String(decodeWindows1252(reinterpret_cast<const std::uint8_t*>(output.data()), output.size()));
}

}  // namespace formats
