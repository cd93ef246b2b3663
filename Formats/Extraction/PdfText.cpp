// PDF text: stream discovery, bounded inflate and the content scanner.
#include "Formats/Extraction/PdfText.hpp"

#include "Formats/Extraction/ReadBudget.hpp"

#include "Formats/Extraction/CodePageDecoding.hpp"
#include "Formats/Extraction/FileBytes.hpp"
#include "Formats/Extraction/PdfFonts.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <utility>

namespace formats {

namespace {

bool isWhitespace(std::uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

// Printable ASCII and the upper half (but 0xFF) are text, the upper half
// read as Windows-1252; other bytes are dropped.
void writeLiteralByte(std::u16string& output, std::uint8_t c) {
    static const std::u16string upperHalf = [] {
        std::uint8_t bytes[128];
        for (int i = 0; i < 128; ++i) bytes[i] = static_cast<std::uint8_t>(0x80 + i);
        return decodeWindows1252(bytes, sizeof bytes);
    }();
    if (c >= 0x20 && c <= 0x7E) {
        output += static_cast<char16_t>(c);
    } else if (c >= 0x80 && c <= 0xFE) {
        output += upperHalf[c - 0x80];
    }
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

bool isPdfDelimiter(std::uint8_t c) {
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

// A string operand being read, literal or hex: its bytes, and the gap that
// its position stands for.
struct StringOperand {
    bool hex = false;
    int high = -1;  // a hex digit waiting for its pair
    std::string bytes;
    const char* gap = "";
};

// Writes each string in its font's reading, and keeps the pieces of one
// word in a TJ array on one line.
class StringWriter {
public:
    StringWriter(std::u16string& output, PdfContentState& state) : pOutput(output), pState(state) {}

    void write(const StringOperand& string, bool inArray) {
        const PdfFontReading* reading = nullptr;
        if (pState.fonts) {
            auto found = pState.fonts->find(pState.font);
            if (found != pState.fonts->end()) reading = &found->second;
        }
        // Literal strings are read whatever their font, as they always were.
        if (string.hex && pState.fonts && !reading) {
            ++pState.report.stringsUnread;
            return;
        }
        // Writers kern within words: strings closer than a space are pieces
        // of one word.
        if (inArray && *string.gap == '\0' && pRunEnd == pOutput.size()) pOutput.resize(pOutput.size() - 2);
        for (const char* gap = string.gap; *gap; ++gap) pOutput += static_cast<char16_t>(*gap);
        std::size_t before = pOutput.size();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(string.bytes.data());
        if (reading && reading->toUnicode) {
            writeMapped(*reading, bytes, string.bytes.size());
        } else {
            for (std::size_t i = 0; i < string.bytes.size(); ++i) writeLiteralByte(pOutput, bytes[i]);
        }
        if (pOutput.size() > before) ++pState.report.stringsRead;
        pOutput += u"\r\n";
        pRunEnd = inArray ? pOutput.size() : std::u16string::npos;
    }

    void arrayEdge() { pRunEnd = std::u16string::npos; }

private:
    // Codes of one byte for simple fonts; for composite ones as the map's
    // codespace ranges say, else two. A code the map lacks is a WinAnsi
    // character in a font with a simple encoding, else nothing.
    void writeMapped(const PdfFontReading& reading, const std::uint8_t* bytes, std::size_t length) {
        const PdfCMap& map = *reading.toUnicode;
        for (std::size_t i = 0; i < length;) {
            int codeLength = reading.composite ? map.codeLength(bytes + i, length - i) : 1;
            if (codeLength == 0) codeLength = static_cast<int>(std::min<std::size_t>(2, length - i));
            std::uint32_t code = 0;
            for (int k = 0; k < codeLength; ++k) code = (code << 8) | bytes[i + k];
            if (!map.append(code, codeLength, pOutput) && codeLength == 1 && reading.simpleEncoding) {
                writeLiteralByte(pOutput, bytes[i]);
            }
            i += static_cast<std::size_t>(codeLength);
        }
    }

    std::u16string& pOutput;
    PdfContentState& pState;
    std::size_t pRunEnd = std::u16string::npos;  // where the last string of the array ended
};

}  // namespace

void pdfProcessContentStream(std::u16string& output, const std::uint8_t* bytes, std::size_t length,
                             PdfContentState* state) {
    PdfContentState local;
    if (!state) state = &local;
    StringWriter writer(output, *state);
    bool inText = false;
    bool inLiteral = false;
    bool inArray = false;
    bool escape = false;
    bool dictionaryOpens = false;
    int octalDigits = 0;
    int octalValue = 0;
    StringOperand string;
    bool inHex = false;
    bool inName = false;
    std::string name;
    std::uint8_t window[cPdfWindowSize];
    std::memset(window, ' ', sizeof window);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t c = bytes[i];
        if (inHex) {
            if (c == '>') {
                if (string.high >= 0) string.bytes += static_cast<char>(string.high << 4);
                inHex = false;
                writer.write(string, inArray);
            } else if (int value = hexValue(c); value >= 0) {
                if (string.high < 0) {
                    string.high = value;
                } else {
                    string.bytes += static_cast<char>((string.high << 4) | value);
                    string.high = -1;
                }
            }
        } else if (inText && !inLiteral) {
            bool operatorEnds = isWhitespace(window[11]) && isWhitespace(window[14]);
            if (operatorEnds && window[12] == 'E' && window[13] == 'T') {
                output += u"\r\n";
                inText = false;
                inArray = false;
            } else {
                if (operatorEnds && window[12] == 'T' && window[13] == 'D') {
                    double step = pdfExtractNumber(window, 10);
                    if (step > 1) {
                        output += u"\r\n";
                    } else if (step < 1) {
                        output += u'\t';
                    }
                }
                if (c == '(' && !escape) {
                    string = StringOperand{false, -1, {}, gapBefore(window)};
                    inLiteral = true;
                    escape = false;
                } else if (c == '<' && !dictionaryOpens) {
                    // "<<" opens a dictionary (marked content), "<" a hex string.
                    if (i + 1 < length && bytes[i + 1] == '<') {
                        dictionaryOpens = true;
                    } else {
                        string = StringOperand{true, -1, {}, gapBefore(window)};
                        inHex = true;
                    }
                } else {
                    dictionaryOpens = false;
                    if (c == '[' || c == ']') {
                        inArray = c == '[';
                        writer.arrayEdge();
                    }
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
                        string.bytes += static_cast<char>(octalValue & 0xFF);
                        octalDigits = 0;
                    }
                } else {
                    string.bytes += static_cast<char>(octalValue & 0xFF);
                    octalDigits = 0;
                }
            }
            if (handled) {
                // a digit of an octal escape
            } else if (c == ')' && !escape) {
                writer.write(string, inArray);
                inLiteral = false;
                escape = false;
            } else if (c == '\\' && !escape) {
                escape = true;
            } else if (escape && c >= '0' && c <= '7') {
                octalDigits = 1;
                octalValue = c - '0';
                escape = false;
            } else {
                string.bytes += static_cast<char>(c);
                escape = false;
            }
        }
        // The font is the name before the Tf operator, inside or outside a
        // text object.
        if (!inLiteral && !inHex) {
            if (inName && isPdfDelimiter(c)) inName = false;
            if (inName && name.size() < 127) name += static_cast<char>(c);
            if (c == '/') {
                inName = true;
                name.clear();
            }
            if (isPdfDelimiter(c) && window[13] == 'T' && window[14] == 'f' && isPdfDelimiter(window[12])) {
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
    return pdfExtractText(ByteView(*file), path, report);
}

ns::String pdfExtractText(ByteView bytes, const ns::String& name, PdfTextReport* report) {
    const ns::String& path = name;
    std::u16string output;
    const std::uint8_t* data = bytes.data();
    auto remaining = static_cast<std::int64_t>(bytes.size());
    const PdfFontTable fonts = pdfFontReadings(data, bytes.size());
    PdfContentState state;
    state.fonts = &fonts;
    long streams = 0;
    long inflatedStreams = 0;
    std::size_t inflatedTotal = 0;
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
                if (auto inflated = pdfInflate(data + dataStart, static_cast<std::size_t>(inputLength),
                                                cPdfInflatedStreamLimit)) {
                    ++inflatedStreams;
                    // Each stream stays under its own limit; the document as a whole under its budget.
                    inflatedTotal += inflated->size();
                    chargeReadBudget(inflatedTotal, cDocumentInflatedBytesLimit, inflatedBytesLimitText());
                    pdfProcessContentStream(output, inflated->data(), inflated->size(), &state);
                    output += u"\r\n";
                    chargeReadBudget(output.size(), cDocumentTextLimit, textLimitText());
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
    return ns::String(std::move(output));
}

}  // namespace formats
