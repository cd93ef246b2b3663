// PDF text on small generated files (compressed content streams written
// here) and on files made by a word processor and by a drawing library.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/PdfText.hpp"

#include "Formats/Extraction/PdfFonts.hpp"

#include "Formats/Testing/CompoundFileWriter.hpp"

#include <zlib.h>

#include <cstring>

#include <gtest/gtest.h>

namespace formats {
namespace {

// Gives zlib data, the format that FlateDecode stands for. The buffer starts at the largest size
// the input could need; compress then stores the real size, and without the resize the unused zero
// bytes would end up in the stream and its /Length.
std::string deflated(const std::string& content) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
             static_cast<uLong>(content.size()));
    out.resize(size);
    return out;
}

const std::string kWinAnsiFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// What a generated file holds besides its content streams: the page's font
// resources, font 91 (none when empty) and further objects.
struct PdfParts {
    // The cases below fill these members by position, so their order matters. Objects 90 to 96 are
    // kept for the page, fonts, maps and object streams, while content streams count up from 1.
    std::string resources = "<< /F1 91 0 R >>";
    std::string font = kWinAnsiFont;
    std::string objects;
};

// The streams as objects of a file whose font F1 has the WinAnsi encoding,
// or the parts' fonts.
std::string pdfWithStreams(const std::vector<std::string>& streams, const PdfParts& parts = {}) {
    // The file has no cross-reference table and an empty trailer, so text can only come out if
    // objects are found by scanning the bytes.
    std::string pdf = "%PDF-1.4\n90 0 obj\n<< /Type /Page /Resources << /Font " + parts.resources + " >> >>\nendobj\n";
    // Leaving out object 91 lets a case define the font inside an object stream instead.
    if (!parts.font.empty()) pdf += "91 0 obj\n" + parts.font + "\nendobj\n";
    pdf += parts.objects;
    int number = 1;
    for (const auto& stream : streams) {
        // The bytes go in as given, yet are labelled FlateDecode in any case. Callers compress
        // them first, or pass raw or cut data on purpose to get a stream that does not inflate.
        pdf += std::to_string(number++) + " 0 obj\n<< /Length " + std::to_string(stream.size()) +
               " /Filter /FlateDecode >>\nstream\r\n" + stream + "\r\nendstream\nendobj\n";
    }
    return pdf + "trailer\n<< >>\n%%EOF\n";
}

// A ToUnicode map as writers lay it out, with its codespace ranges.
std::string toUnicodeMap(const std::string& codespace, const std::string& sections) {
    // The count before begincodespacerange stays 1 whether the argument holds no range, one or
    // two, so the cases built on this rest on the ranges themselves and not on their announced
    // number.
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 "
           "begincodespacerange\n" + codespace + "\nendcodespacerange\n" + sections +
           "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Object `number` as a stream object; `dictionary` holds its other keys.
std::string streamObject(int number, const std::string& data, const std::string& dictionary = "") {
    // The dictionary text follows the length directly and so has to begin with a space. /Length
    // counts the data alone, without the line breaks around it.
    return std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(data.size()) + dictionary +
           " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// A compressed object stream holding the objects.
std::string objectStream(int number, const std::vector<std::pair<int, std::string>>& objects) {
    std::string header;
    std::string bodies;
    // The header lists pairs of object number and offset, the offsets counted from the first body.
    // For "<< /F1 91 0 R >>" as object 94 followed by font 91 it reads "94 0 91 17 ": the first
    // body has 16 bytes and its line break one more.
    for (const auto& [member, body] : objects) {
        header += std::to_string(member) + " " + std::to_string(bodies.size()) + " ";
        bodies += body + "\n";
    }
    // /First is the length of the header, 11 in that example, and tells a reader where offset 0
    // lies once the data is inflated.
    return streamObject(number, deflated(header + bodies),
                        " /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                            std::to_string(header.size()) + " /Filter /FlateDecode");
}

// The extraction takes a path, so the bytes go through a temporary file. They are copied by
// iterators, so zero bytes in the compressed data do not cut it short.
std::u16string extract(const std::string& name, const std::string& pdf) {
    std::string path = testing::writeTemporaryFile(name, std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
    return pdfExtractText(ns::String(path)).utf16();
}

TEST(PdfText, WritesTheStringsOfTextObjects) {
    struct Case {
        const char* name;
        std::string content;
        std::u16string text;
    };
    // Line ends add up: one after a shown string, one for an ET that has bytes enough after it,
    // one for the end of the stream. So "literal", with two line breaks after ET, ends in three,
    // "etAtStreamEndNotSeen" in two, and a stream without a text object gives just one. In an
    // array, -250 starts a new line with a space and -1200 one with a tab, while -20 and 5 join.
    // An odd last hex digit is filled up with 0: 3 becomes 30, the character "0".
    const Case cases[] = {
        {"literal", "BT\n/F1 12 Tf\n(Hello) Tj\nET\n\n", u"Hello\r\n\r\n\r\n"},
        {"etAtStreamEndNotSeen", "BT\n(Hello) Tj\nET\n", u"Hello\r\n\r\n"},
        {"kerningSpace", "BT\n[(Hel) -250 (lo)] TJ\nET\n", u"Hel\r\n lo\r\n\r\n"},
        {"kerningTab", "BT\n[(Hel) -1200 (lo)] TJ\nET\n", u"Hel\r\n\tlo\r\n\r\n"},
        // Writers kern the letters of a word: strings of one array closer
        // than a space are one run. Separate operators stay separate lines.
        {"kerningWithinAWordJoins", "BT\n[(Hel) -20 (l) 5 (o)] TJ\nET\n", u"Hello\r\n\r\n"},
        {"hexKerningWithinAWordJoins", "BT\n/F1 12 Tf\n[<4865>2<6C>-5<6C6F>]TJ\nET\n\n", u"Hello\r\n\r\n\r\n"},
        {"separateShowsStayLines", "BT\n[(Hel)] TJ [(lo)] TJ (!) Tj\nET\n", u"Hel\r\nlo\r\n!\r\n\r\n"},
        {"moveDownIsLineBreak", "BT\n0 -14 TD\n(a) Tj\nET\n", u"\r\na\r\n\r\n"},
        {"moveRightIsTab", "BT\n5 0 TD\n(a) Tj\nET\n", u"\ta\r\n\r\n"},
        {"escapedParenthesisIsText", "BT\n(a\\)b) Tj\nET\n", u"a)b\r\n\r\n"},
        {"escapedLetterIsTheLetter", "BT\n(a\\nb) Tj\nET\n", u"anb\r\n\r\n"},
        {"octalEscapeIsItsByte", "BT\n(caf\\351 \\0501\\051) Tj\nET\n", u"caf\u00E9 (1)\r\n\r\n"},
        {"upperHalfBytesAreWinAnsi", "BT\n(caf\xE9 \x93q\x94) Tj\nET\n", u"caf\u00E9 \u201Cq\u201D\r\n\r\n"},
        {"outsideTextObjectNothing", "(Hidden) Tj\n", u"\r\n"},
        {"controlBytesDropped", "BT\n(a\x01\x7F\xFF" "b) Tj\nET\n", u"ab\r\n\r\n"},
        // Hex strings read like literals, through the same WinAnsi reading,
        // for a font with a simple encoding.
        {"hexTj", "BT\n/F1 12 Tf\n<48656C6C6F> Tj\nET\n\n", u"Hello\r\n\r\n\r\n"},
        {"hexKerningSpace", "BT\n/F1 12 Tf\n[<48656C> -250 <6C6F>] TJ\nET\n\n", u"Hel\r\n lo\r\n\r\n\r\n"},
        {"hexSpacesInsideAndOddDigit", "BT\n/F1 12 Tf\n<48 65\n6c 6C 6f 3> Tj\nET\n\n", u"Hello0\r\n\r\n\r\n"},
        {"hexUpperHalfIsWinAnsi", "BT\n/F1 12 Tf\n<636166E920933F94> Tj\nET\n\n",
         u"caf\u00E9 \u201C?\u201D\r\n\r\n\r\n"},
        {"hexOfAnUnknownFontNotRead", "BT\n/F9 12 Tf\n<48656C6C6F> Tj\nET\n\n", u"\r\n\r\n"},
        {"dictionaryIsNoHexString", "BT\n/Span << /MCID 0 >> BDC (x) Tj EMC\nET\n\n", u"x\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so it has to stay usable as one.
        EXPECT_EQ(extract(std::string(c.name) + ".pdf", pdfWithStreams({deflated(c.content)})), c.text);
    }
}

// A subset font without an encoding: its codes mean nothing by themselves, so text can come only
// from the map in object 92.
const std::string kSubsetFont = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Serif /ToUnicode 92 0 R >>";
// A composite font, whose codes may be longer than one byte. Its descendant, object 95, is not
// written by the cases here, so the result rests on the subtype and the map.
const std::string kType0Font =
    "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Serif /Encoding /Identity-H /DescendantFonts [95 0 R] "
    "/ToUnicode 92 0 R >>";
// Both ways of reading are open here, which lets a case show which one wins and which one fills
// the gaps.
const std::string kWinAnsiFontWithMap =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 92 0 R >>";

// Font 91 with its map as object 92, compressed.
PdfParts fontWithMap(const std::string& font, const std::string& codespace, const std::string& sections) {
    // The font has to name object 92 as its ToUnicode map, as the three fonts above do; otherwise
    // the map is written but not used.
    return PdfParts{"<< /F1 91 0 R >>", font,
                    streamObject(92, deflated(toUnicodeMap(codespace, sections)), " /Filter /FlateDecode")};
}

TEST(PdfText, ReadsStringsThroughToUnicodeMaps) {
    const std::string oneByte = "<00> <FF>";
    const std::string twoBytes = "<0000> <FFFF>";
    struct Case {
        const char* name;
        PdfParts parts;
        std::string strings;  // the operands and operators of one text object
        std::u16string text;  // their text, before the line ends of the object and stream
    };
    const Case cases[] = {
        {"bfchar", fontWithMap(kSubsetFont, oneByte, "2 beginbfchar\n<01> <0048>\n<02> <0069>\nendbfchar"),
         "[<01>2<02>]TJ", u"Hi\r\n"},
        {"bfrangeOfOneDestination", fontWithMap(kSubsetFont, oneByte, "1 beginbfrange\n<20> <7E> <0020>\nendbfrange"),
         "<48692021> Tj", u"Hi !\r\n"},
        {"bfrangeIncrementsTheLastUnit", fontWithMap(kSubsetFont, oneByte, "1 beginbfrange\n<61> <63> <00E0>\nendbfrange"),
         "<6263> Tj", u"\u00E1\u00E2\r\n"},
        // Ligatures map to several letters; a character outside the basic
        // plane is a surrogate pair.
        {"bfrangeArrayOfLigatures",
         fontWithMap(kSubsetFont, oneByte, "1 beginbfrange\n<01> <03> [<0066006C> <00660069> <D83DDE00>]\nendbfrange"),
         "<010203> Tj", u"flfi\U0001F600\r\n"},
        {"loneSurrogateAndControlCode",
         fontWithMap(kSubsetFont, oneByte, "3 beginbfchar\n<01> <D83D>\n<02> <0007>\n<03> <0041>\nendbfchar"),
         "<010203> Tj", u"\uFFFDA\r\n"},
        {"literalThroughTheMap", fontWithMap(kSubsetFont, oneByte, "2 beginbfchar\n<01> <0048>\n<02> <0069>\nendbfchar"),
         "(\\001\\002) Tj", u"Hi\r\n"},
        {"unmappedCodeOfASubsetIsNothing", fontWithMap(kSubsetFont, oneByte, "1 beginbfchar\n<01> <0048>\nendbfchar"),
         "<0109> Tj", u"H\r\n"},
        {"mapWinsOverWinAnsiWhichReadsTheRest",
         fontWithMap(kWinAnsiFontWithMap, oneByte, "1 beginbfchar\n<41> <005A>\nendbfchar"), "<4142E9> Tj",
         u"ZB\u00E9\r\n"},
        {"type0TwoByteCodes",
         fontWithMap(kType0Font, twoBytes, "2 beginbfchar\n<0003> <0041>\n<0104> <00E9>\nendbfchar"),
         "[<0003>-3<0104>]TJ", u"A\u00E9\r\n"},
        {"type0WithoutCodespaceTakesTwoBytes", fontWithMap(kType0Font, "", "1 beginbfchar\n<0003> <0041>\nendbfchar"),
         "<00030003> Tj", u"AA\r\n"},
        {"type0MixedCodeLengths",
         fontWithMap(kType0Font, "<00> <7F>\n<8000> <FFFF>",
                     "2 beginbfchar\n<41> <0041>\n<8001> <4E2D>\nendbfchar"),
         "<41800141> Tj", u"A\u4E2DA\r\n"},
        {"uncompressedMap",
         PdfParts{"<< /F1 91 0 R >>", kSubsetFont,
                  streamObject(92, toUnicodeMap(oneByte, "1 beginbfchar\n<01> <0048>\nendbfchar"))},
         "<01> Tj", u"H\r\n"},
        {"fontAndResourcesInAnObjectStream",
         PdfParts{"94 0 R", "",
                  objectStream(96, {{94, "<< /F1 91 0 R >>"}, {91, kSubsetFont}}) +
                      streamObject(92, deflated(toUnicodeMap(oneByte, "1 beginbfchar\n<01> <0048>\nendbfchar")),
                                   " /Filter /FlateDecode")},
         "<01> Tj", u"H\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The line breaks after ET let it be seen, so each case ends in the line end of the object
        // and that of the stream.
        std::string content = "BT\n/F1 12 Tf\n" + c.strings + "\nET\n\n";
        auto text = extract(std::string(c.name) + ".pdf", pdfWithStreams({deflated(content)}, c.parts));
        // Compressed maps and object streams are scanned as content too,
        // and give an empty line each.
        text.erase(0, text.find_first_not_of(u"\r\n"));
        EXPECT_EQ(text, c.text + u"\r\n\r\n");
    }
}

// A broken or hostile map or object stream is read as far as it holds and
// otherwise gives what a file without it gives: WinAnsi text for a font with
// a simple encoding, nothing (and the strings counted as unread) for others.
TEST(PdfText, FallsBackWhereAMapOrObjectStreamCannotBeRead) {
    const std::string oneByte = "<00> <FF>";
    // Maps 48, the letter H in WinAnsi, to A. The shown string is <4869>, so "A" means that the
    // map was read, "Hi" that WinAnsi or another mapping was used, and nothing that neither
    // applied.
    const std::string mapped = toUnicodeMap(oneByte, "1 beginbfchar\n<48> <0041>\nendbfchar");
    // With a dictionary the text is deflated whatever filter it names, so the LZWDecode case holds
    // good zlib data under a filter that is not read.
    auto rawMap = [](const std::string& text, const std::string& dictionary = " /Filter /FlateDecode") {
        return streamObject(92, dictionary.empty() ? text : deflated(text), dictionary);
    };
    // The map stays outside, plain and intact, so whether text appears depends on the object
    // stream alone. It must carry both the font resources, 94, and the font, 91.
    auto inObjectStream = [&mapped](const std::string& dictionary, const std::string& data) {
        return streamObject(96, data, dictionary) + streamObject(92, mapped);
    };
    // The offset 17 is the length of the first body with its line break and has to change along
    // with it.
    const std::string members = "94 0 91 17 << /F1 91 0 R >>\n" + kSubsetFont;  // its header is 11 bytes
    // Cut right after <69>, which leaves a code without its destination and a section without its
    // end. The entry before it, 48 to A, is complete and has to survive.
    std::string truncated = toUnicodeMap(oneByte, "2 beginbfchar\n<48> <0041>\n<69>");
    truncated = truncated.substr(0, truncated.find("<69>") + 4);
    const std::string flate = " /Filter /FlateDecode";
    struct Case {
        const char* name;
        PdfParts parts;
        std::u16string text;
    };
    // Damage costs only what it touches: a short array still maps its first code, and a
    // destination of 400 hex digits is skipped while the next entry counts. The range up to
    // FFFFFFFF has to be kept as two bounds, since listing its 2^32 codes would exhaust memory;
    // code 48 is then 0000 + 48, or H. A claim of 1000000 members ends with the data. With /First
    // 16, the header "94 9000 91 9999 " fits exactly and only its offsets point past the end.
    const Case cases[] = {
        {"garbageMapOfASimpleFont", {"<< /F1 91 0 R >>", kWinAnsiFontWithMap, rawMap("((( [ <<< begincmap")}, u"Hi"},
        {"garbageMapOfAType0Font", {"<< /F1 91 0 R >>", kType0Font, rawMap("((( [ <<< begincmap")}, u""},
        {"missingMapObject", {"<< /F1 91 0 R >>", kSubsetFont, ""}, u""},
        {"mapWithAnUnknownFilter", {"<< /F1 91 0 R >>", kSubsetFont, rawMap(mapped, " /Filter /LZWDecode")}, u""},
        {"mapThatDoesNotInflate", {"<< /F1 91 0 R >>", kSubsetFont, streamObject(92, deflated(mapped).substr(0, 20), flate)},
         u""},
        {"truncatedMapKeepsWhatItHeld",
         {"<< /F1 91 0 R >>", kSubsetFont, rawMap(truncated)},
         u"A"},
        {"backwardRangeIsNoMapping",
         {"<< /F1 91 0 R >>", kSubsetFont, rawMap(toUnicodeMap(oneByte, "1 beginbfrange\n<69> <48> <0041>\nendbfrange"))},
         u""},
        {"rangeOverEveryFourByteCodeStaysARange",
         {"<< /F1 91 0 R >>", kSubsetFont,
          rawMap(toUnicodeMap(oneByte, "1 beginbfrange\n<00000000> <FFFFFFFF> <0000>\nendbfrange"))},
         u"Hi"},
        {"arrayShorterThanItsRange",
         {"<< /F1 91 0 R >>", kSubsetFont, rawMap(toUnicodeMap(oneByte, "1 beginbfrange\n<48> <69> [<0041>]\nendbfrange"))},
         u"A"},
        {"overlongDestinationIsSkipped",
         {"<< /F1 91 0 R >>", kSubsetFont,
          rawMap(toUnicodeMap(oneByte, "2 beginbfchar\n<48> <" + std::string(400, '4') + ">\n<69> <0069>\nendbfchar"))},
         u"i"},
        {"mapReferringToItself", {"<< /F1 91 0 R >>", kSubsetFont, "92 0 obj\n<< /Length 92 0 R /Filter /FlateDecode >>\nstream\n" + deflated(mapped) + "\nendstream\nendobj\n"},
         u"A"},
        {"objectStreamClaimingMoreMembers",
         {"94 0 R", "", inObjectStream(" /Type /ObjStm /N 1000000 /First 11" + flate, deflated(members))}, u"A"},
        {"objectStreamFirstPastItsEnd",
         {"94 0 R", "", inObjectStream(" /Type /ObjStm /N 2 /First 99999" + flate, deflated(members))}, u""},
        {"objectStreamOffsetsPastItsEnd",
         {"94 0 R", "", inObjectStream(" /Type /ObjStm /N 2 /First 16" + flate, deflated("94 9000 91 9999 " + members.substr(11)))},
         u""},
        {"objectStreamThatDoesNotInflate",
         {"94 0 R", "", inObjectStream(" /Type /ObjStm /N 2 /First 11" + flate, members)}, u""},
        {"objectStreamWithAPredictor",
         {"94 0 R", "",
          inObjectStream(" /Type /ObjStm /N 2 /First 11 /Filter /FlateDecode /DecodeParms << /Predictor 12 >>",
                         deflated(members))},
         u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new report for each case, so its counts belong to the one string shown here.
        PdfTextReport report;
        std::string pdf = pdfWithStreams({deflated("BT\n/F1 12 Tf\n<4869> Tj\nET\n\n")}, c.parts);
        std::string path = testing::writeTemporaryFile(std::string(c.name) + ".pdf",
                                                       std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
        auto text = pdfExtractText(ns::String(path), &report).utf16();
        // If nothing but line ends came out, the search finds no position and the erase empties
        // the text, which is what the cases without text expect.
        text.erase(0, text.find_first_not_of(u"\r\n"));  // the empty lines of maps and object streams
        // Text is followed by three line ends: after the string, after ET and after the stream.
        EXPECT_EQ(text, c.text.empty() ? u"" : c.text + u"\r\n\r\n\r\n");
        // The file shows a single string. It counts as read even if only one of its two codes gave
        // a letter, and as unread when no way of reading it was found.
        EXPECT_EQ(report.stringsUnread, c.text.empty() ? 1 : 0);
    }
}

TEST(PdfText, SkipsStreamsThatDoNotInflate) {
    // A single line break follows ET, so x is followed by two line ends and not three.
    const std::string text = "BT\n(x) Tj\nET\n";
    struct Case {
        const char* name;
        std::string pdf;
        std::u16string text;
    };
    const std::string good = deflated(text);
    // A stream that does not inflate adds nothing, not even the line end that an inflated stream
    // without text gives. Half of the compressed data yields no partial text either. An empty
    // stream does not stop the scan, so a good one after it is still read, while a stream keyword
    // at the very first byte or without its endstream is passed over.
    const Case cases[] = {
        {"uncompressed", pdfWithStreams({text}), u""},
        {"truncated", pdfWithStreams({good.substr(0, good.size() / 2)}), u""},
        {"emptyStream", "%PDF-1.4\nstream\r\nendstream\n", u""},
        {"emptyStreamThenGood", "%PDF-1.4\nstream\r\nendstream\n" + pdfWithStreams({good}), u"x\r\n\r\n"},
        {"startsWithStream", "stream\r\n" + good + "\r\nendstream\n", u""},
        {"noEndstream", "%PDF-1.4\nstream\r\n" + good, u""},
        {"twoStreams", pdfWithStreams({good, deflated("BT\n(y) Tj\nET\n")}), u"x\r\n\r\ny\r\n\r\n"},
        {"notAPdf", "plain text", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extract(std::string(c.name) + ".pdf", c.pdf), c.text);
    }
    // A path that cannot be opened gives empty text rather than an error.
    EXPECT_EQ(pdfExtractText(ns::String("/nonexistent/file.pdf")).length(), 0);
}

TEST(PdfText, ReadsNumbersBeforeTheWindowEnd) {
    struct Case {
        const char* name;
        const char* window;  // 15 bytes
        // The index of the last byte to look at, itself included: in "decimal" it is 12, the 5 of
        // 1.5, and the bracket behind it plays no part.
        int end;
        double number;
    };
    // The number is read backwards from the end, past trailing spaces. The sign is dropped, so
    // -250 gives 250, and that leaves -1 free to mean that no number was found. The last literal
    // is split because 77 would otherwise be taken as part of the hex escape.
    const Case cases[] = {
        {"integer", "           -250", 14, 250},
        {"trailingSpaces", "          12   ", 14, 12},
        {"decimal", "          1.5 (", 12, 1.5},
        {"noDigits", "             TD", 14, -1},
        {"onlySpaces", "               ", 14, -1},
        {"upperHalfStops", "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9" "77", 14, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t window[cPdfWindowSize];
        // Copies a fixed number of bytes without a terminator, so the window strings must not be
        // shorter than cPdfWindowSize.
        std::memcpy(window, c.window, cPdfWindowSize);
        // Exact comparison is fine here, since the whole numbers and 1.5 have exact binary forms.
        EXPECT_EQ(pdfExtractNumber(window, c.end), c.number);
    }
}

// A match has to end before the last byte. In the 8 bytes of "xxstream", "stream" fills 2 to 7 and
// is not found, while "strea" ends at 6 and is found at 2. A length of 0 finds nothing.
TEST(PdfText, FindsStringsNotEndingAtTheLastByte) {
    const std::string data = "xxstream";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    EXPECT_EQ(pdfFindString(bytes, "stream", 8), -1);
    EXPECT_EQ(pdfFindString(bytes, "strea", 8), 2);
    EXPECT_EQ(pdfFindString(bytes, "stream", 0), -1);
}

TEST(PdfText, ReadsFilesOfADrawingLibraryAndAWordProcessor) {
    // The drawing library writes its strings as literals with octal escapes.
    auto cairo = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/typical-cairo.pdf")).utf16();
    // Only these lines are looked for, each with its line end, so a line broken into pieces would
    // fail while other text on the page does not matter.
    EXPECT_NE(cairo.find(u"Hello from cairo\r\n"), std::u16string::npos);
    EXPECT_NE(cairo.find(u"Second line, caf\u00E9\r\n"), std::u16string::npos);
    // The word processor writes glyph numbers as hex strings of subset fonts
    // without an encoding, kerned glyph by glyph, and a ToUnicode map for
    // each font.
    PdfTextReport report;
    auto writer = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/typical.pdf"), &report).utf16();
    for (const char16_t* line : {u"Running head\r\n", u"Plain first paragraph.\r\n",
                                 u"\u201CQuoted\u201D \u2013 dash, 5 \u20AC and caf\u00E9.\r\n",
                                 u"Less < greater > and & ampersand.\r\n", u"Cell one\r\n", u"Last paragraph.\r\n"}) {
        EXPECT_NE(writer.find(line), std::u16string::npos) << ns::String(line).UTF8String();
    }
    EXPECT_GT(report.stringsRead, 0);
    // The lines above are a sample; this count shows that no string elsewhere in the file was
    // given up either.
    EXPECT_EQ(report.stringsUnread, 0);
}

// Made by the word processor from ligatures.fodt: ligature glyphs map to
// several letters, accented letters beyond WinAnsi, two pages.
TEST(PdfText, ReadsLigaturesAndAccentsOfAWordProcessorsMaps) {
    auto text = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/ligatures.pdf")).utf16();
    for (const char16_t* line : {u"The office staff filed a flawless affidavit.\r\n",
                                 u"Cr\u00E8me br\u00FBl\u00E9e, na\u00EFve fa\u00E7ade, \u00C6r\u00F8sk\u00F8bing and "
                                 u"\u0141\u00F3d\u017A.\r\n",
                                 u"Second page: efficient workflow, 5 \u20AC fee.\r\n"}) {
        EXPECT_NE(text.find(line), std::u16string::npos) << ns::String(line).UTF8String();
    }
}

// The fixtures are written by make-hex-pdf.py: one with a WinAnsi font, one
// with a two-byte CID font whose codes are no characters.
TEST(PdfText, ReadsHexStringsOnlyForFontsWithASimpleEncoding) {
    PdfTextReport report;
    auto winAnsi = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/hex-winansi.pdf"), &report).utf16();
    EXPECT_NE(winAnsi.find(u"Hex strings read as text\r\n"), std::u16string::npos);
    // The line break before the space comes from a gap within an array, written like the -250 of
    // the kerning cases above.
    EXPECT_NE(winAnsi.find(u"Caf\u00E9 and \r\n \u201Cquotes\u201D \u2013 done\r\n"), std::u16string::npos);
    EXPECT_EQ(report.stringsRead, 3);
    EXPECT_EQ(report.stringsUnread, 0);

    // The same report is passed again. The 0 strings read expected below, after 3 for the first
    // file, hold only if each call starts its counts afresh.
    auto cid = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/hex-cid.pdf"), &report).utf16();
    // Finding no other character means that only line ends came out: codes that are no characters
    // must not appear as wrong letters.
    EXPECT_EQ(cid.find_first_not_of(u"\r\n"), std::u16string::npos);
    // Shows that the page was scanned and its text object found, so the missing text is a decision
    // about the font and not a stream that was skipped.
    EXPECT_EQ(report.textObjects, 1);
    EXPECT_EQ(report.stringsRead, 0);
    EXPECT_EQ(report.stringsUnread, 3);
}

TEST(PdfFonts, FindsTheFontResourcesWithASimpleEncoding) {
    // Object 3 is the page. The resources are either a dictionary or a reference, and the fonts
    // follow as complete objects, numbered by the case to match.
    auto page = [](const std::string& resources, const std::string& fonts) {
        return "%PDF-1.4\n3 0 obj\n<< /Type /Page /Resources << /Font " + resources + " >> >>\nendobj\n" + fonts;
    };
    const std::string winAnsi = "5 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding >>\nendobj\n";
    struct Case {
        const char* name;
        std::string pdf;
        // The names are those of the resources, such as F1, by which a content stream selects a
        // font, not the names of the typefaces.
        std::set<std::string> simple;
    };
    // WinAnsi counts when named directly or as the base of an encoding dictionary, and a standard
    // font such as Helvetica-Bold counts without one. A subset without an encoding, a composite
    // font or a missing object does not. A name that two pages bind to different fonts is left out
    // if one of them is not simple, since the name alone could then give wrong text. The second
    // case is written without spaces, which PDF allows between such tokens.
    const Case cases[] = {
        {"winAnsiTrueType", page("<< /F1 5 0 R >>", winAnsi), {"F1"}},
        {"standardFontWithoutEncoding",
         page("<</F2 6 0 R>>", "6 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica-Bold>>endobj"), {"F2"}},
        {"subsetWithoutEncoding",
         page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Serif >>\nendobj\n"), {}},
        {"type0", page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>\nendobj\n"),
         {}},
        {"encodingDictionaryWithWinAnsiBase",
         page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /Type1 /Encoding 7 0 R >>\nendobj\n"
                                 "7 0 obj\n<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [1 /a] >>\nendobj\n"),
         {"F1"}},
        {"resourcesByReference", page("9 0 R", "9 0 obj\n<< /F3 5 0 R >>\nendobj\n" + winAnsi), {"F3"}},
        {"nameBoundToASimpleAndAnotherFont",
         page("<< /F1 5 0 R >>", winAnsi) + page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /Type3 >>\nendobj\n"),
         {}},
        {"missingObject", page("<< /F1 8 0 R >>", ""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is passed along with the pointer, so the search is bounded by it and needs no
        // terminator.
        EXPECT_EQ(pdfSimpleFontNames(reinterpret_cast<const std::uint8_t*>(c.pdf.data()), c.pdf.size()), c.simple);
    }
}

}  // namespace
}  // namespace formats
