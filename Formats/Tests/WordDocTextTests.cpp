// Word document text: pieces, paragraph marks, note and header marks, on
// generated documents and on files written by a word processor.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/WordDocText.hpp"

#include "Formats/Testing/CompoundFileWriter.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

namespace formats {
namespace {

using testing::buildWordDocument;
using testing::WordDocumentLayout;
using testing::WordParagraph;
using testing::writeTemporaryFile;

// Reads the extracted bytes as UTF-16 units, low byte first: 0x1C 0x20 becomes U+201C. A failed
// extraction stays nullopt, so the tests can tell it from a document whose text is empty.
std::optional<std::u16string> extract(const std::string& path) {
    auto bytes = wordDocExtractText(path.c_str());
    if (!bytes) return std::nullopt;
    std::u16string text(bytes->size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    return text;
}

std::u16string extractLayout(const char* name, const WordDocumentLayout& layout) {
    auto text = extract(writeTemporaryFile(std::string(name) + ".doc", buildWordDocument(layout)));
    EXPECT_TRUE(text) << name;
    return text.value_or(u"<none>");
}

WordDocumentLayout twoParagraphs(WordParagraph second) {
    WordDocumentLayout layout;
    layout.paragraphs = {{u"A\r"}, second};
    return layout;
}

TEST(WordDocText, MarksTableAndListParagraphsOnThePreviousParagraphEnd) {
    struct Case {
        const char* name;
        WordParagraph second;
        bool eightBit;
        bool longEntryForm;
        std::u16string text;
    };
    const Case cases[] = {
        {"tableEightBit", {u"B\r", true, 0}, true, false, u"A\u0007B\r"},
        {"tableSixteenBit", {u"B\r", true, 0}, false, false, u"A\u0007B\r"},
        {"tableLongEntryForm", {u"B\r", true, 0}, true, true, u"A\u0007B\r"},
        {"listItem", {u"B\r", false, 1}, true, false, u"A\u001BB\r"},
        {"listItemSixteenBit", {u"B\r", false, 1}, false, false, u"A\u001BB\r"},
        {"listOverrideNone", {u"B\r", false, 0xF801}, true, false, u"A\rB\r"},
        {"plain", {u"B\r", false, 0}, true, false, u"A\rB\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WordDocumentLayout layout = twoParagraphs(c.second);
        layout.eightBit = c.eightBit;
        layout.longPropertyEntryForm = c.longEntryForm;
        EXPECT_EQ(extractLayout(c.name, layout), c.text);
    }
}

TEST(WordDocText, WalksPropertyOperationsOfEveryOperandSize) {
    struct Case {
        const char* name;
        // Raw operation bytes, each beginning with a two-byte code, low byte first: 0x16, 0x24 is
        // 0x2416, the in-table flag. The paragraph's table mark is found only if the walk steps
        // over these bytes by their exact size. For 0xD608 the two length bytes say 4 but three
        // bytes follow; for 0xC600 one length byte counts the 2 after it. A length of 0x7F runs
        // past the group, so the walk ends and the paragraph reads as plain.
        std::vector<std::uint8_t> sprms;
        bool inTable;
        std::u16string text;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"tableDefinitionSkipped", {0x08, 0xD6, 0x04, 0x00, 9, 9, 9}, true, u"A\u0007B\r", {}},
        {"lengthByteOperandSkipped", {0x00, 0xC6, 0x02, 9, 9}, true, u"A\u0007B\r", {}},
        {"fourByteOperandSkipped", {0x00, 0x64, 1, 2, 3, 4}, true, u"A\u0007B\r", {}},
        {"inTableOff", {0x16, 0x24, 0x00}, false, u"A\rB\r", {}},
        {"inTableWideOperandLogged", {0x16, 0x64, 1, 0, 0, 0}, false, u"A\rB\r",
         {"Operand for sprmPFInTable must be 1 not 4"}},
        {"operandPastGroupStops", {0x00, 0xC6, 0x7F}, true, u"A\rB\r", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the extraction, so the lines compared below belong to
        // this case alone.
        ns::testing::LogCapture log;
        WordParagraph second{u"B\r", c.inTable, 0, c.sprms};
        EXPECT_EQ(extractLayout(c.name, twoParagraphs(second)), c.text);
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(WordDocText, AssemblesPiecesInOrderAndStopsAtARepeatedPosition) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> splits;
        std::vector<std::uint32_t> extra;
        bool prc;
        std::u16string text;
    };
    // "Hello\r" has six characters, so the splits {2, 4} give the positions 0, 2, 4, 6. With {2,
    // 2} the second piece would be empty; reading ends there and only "He" is left. The extra
    // position 3 falls back behind 6, which ends the pieces after the whole text was read.
    const Case cases[] = {
        {"onePiece", {}, {}, false, u"Hello\r"},
        {"threePieces", {2, 4}, {}, false, u"Hello\r"},
        {"repeatedPositionEndsPieces", {2, 2}, {}, false, u"He"},
        {"prcBeforePieceTable", {}, {}, true, u"Hello\r"},
        {"fallingPositionEndsPieces", {}, {3}, false, u"Hello\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WordDocumentLayout layout;
        layout.paragraphs = {{u"Hello\r"}};
        layout.pieceSplits = c.splits;
        layout.extraPositions = c.extra;
        layout.pieceTablePrefixedByPrc = c.prc;
        EXPECT_EQ(extractLayout(c.name, layout), c.text);
    }
}

TEST(WordDocText, ConvertsControlCodesAndLogsUnknownOnes) {
    ns::testing::LogCapture log;
    WordDocumentLayout layout;
    layout.paragraphs = {{u"a\u000Bb\u000Ac\u0003\u0013\u0014\u0015\u0007\r"}};
    EXPECT_EQ(extractLayout("controls", layout), u"a\u000Ab\u0004c\u0004\u0013\u0014\u0015\u0007\r");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"*** Found unknown special character: 10",
                                                     "*** Found unknown special character: 3"}));
}

// The bytes 0x80 to 0x9F are where the code page differs from Latin-1: 0x93 must give U+201C and
// 0x80 U+20AC, whereas widening each byte would give control characters. 0xE9 is the same in both.
TEST(WordDocText, EightBitPiecesAreWindows1252) {
    WordDocumentLayout layout;
    // The writer stores each unit's low byte: these are the code-page bytes.
    layout.paragraphs = {{}};
    layout.paragraphs[0].text = std::u16string{0x93, u'q', 0x94, u' ', 0x96, u' ', 0x80, 0xE9, 0x99, u'\r'};
    EXPECT_EQ(extractLayout("cp1252", layout), u"\u201Cq\u201D \u2013 \u20AC\u00E9\u2122\r");
}

TEST(WordDocText, MarksFootnoteReferencesAndTheHeaderSection) {
    WordDocumentLayout layout;
    // Main text of 10 characters with a note reference at 2, then the
    // header story of 6 whose third-last character is the second mark.
    layout.paragraphs = {{u"ab\u0002defghi\r"}, {u"Hea\r\r\r"}};
    layout.ccpText = 10;
    layout.ccpHdd = 6;
    layout.footnoteReferences = {2, 5, 400};
    EXPECT_EQ(extractLayout("notes", layout), u"ab\u0006defghi\u001CHea\u001C\r\r");
}

TEST(WordDocText, ReadsTheTableStreamTheFlagNames) {
    WordDocumentLayout layout;
    layout.paragraphs = {{u"One\r"}};
    layout.staleZeroTable = true;
    EXPECT_EQ(extractLayout("one-table", layout), u"One\r");
    layout.staleZeroTable = false;
    layout.tableStreamIsOne = false;
    EXPECT_EQ(extractLayout("zero-table", layout), u"One\r");
}

TEST(WordDocText, FailsWithoutAWordDocumentOrTableStream) {
    testing::CompoundLayout noWord;
    noWord.streams = {{"1Table", std::vector<std::uint8_t>(100, 0)}};
    EXPECT_FALSE(extract(writeTemporaryFile("no-word.doc", testing::buildCompoundFile(noWord))));

    testing::CompoundLayout shortWord;
    // Both streams are present from here on, so the failure has to come from what the document
    // stream holds.
    shortWord.streams = {{"WordDocument", std::vector<std::uint8_t>(36, 0)}, {"1Table", std::vector<std::uint8_t>(8, 0)}};
    EXPECT_FALSE(extract(writeTemporaryFile("short-word.doc", testing::buildCompoundFile(shortWord))));

    // All zero, so the first two bytes are not the identifier 0xA5EC that opens a Word binary
    // document.
    std::vector<std::uint8_t> badIdent(200, 0);
    testing::CompoundLayout wrongIdent;
    wrongIdent.streams = {{"WordDocument", badIdent}, {"1Table", std::vector<std::uint8_t>(8, 0)}};
    EXPECT_FALSE(extract(writeTemporaryFile("wrong-ident.doc", testing::buildCompoundFile(wrongIdent))));

    WordDocumentLayout zeroTableMissing;
    zeroTableMissing.paragraphs = {{u"x\r"}};
    auto file = buildWordDocument(zeroTableMissing);
    // Rename "1Table" to "1Tablf" so that the stream the flag names is missing.
    for (std::size_t i = 0; i + 12 <= file.size(); ++i) {
        // Directory names are stored as UTF-16, two bytes a letter, so "T", "a" and the final "e"
        // lie 2, 4 and 10 bytes after the "1". The new name has the same length, which leaves the
        // rest of the directory entry valid.
        if (file[i] == '1' && file[i + 2] == 'T' && file[i + 10] == 'e' && file[i + 4] == 'a') file[i + 10] = 'f';
    }
    EXPECT_FALSE(extract(writeTemporaryFile("table-missing.doc", file)));
}

TEST(WordDocText, EmptyPieceTableGivesEmptyText) {
    WordDocumentLayout layout;
    layout.paragraphs = {};
    auto text = extract(writeTemporaryFile("empty.doc", buildWordDocument(layout)));
    // Having no pieces is a success with empty text, not a failure; the assertion also guards the
    // dereference below.
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->empty());
}

TEST(WordDocText, ReadsAWordProcessorDocumentWithItsMarks) {
    auto text = extract(TEST_DATA_DIR + "/extraction/typical.doc");
    ASSERT_TRUE(text);
    std::u16string expectedPieces[] = {
        u"Plain first paragraph.\r",
        u"\u201CQuoted\u201D \u2013 dash, 5 \u20AC and caf\u00E9.",
        u"Less < greater > and & ampersand.",
        // The paragraph before the table ends in a cell mark; the row's end
        // mark before the list becomes a list mark.
        u"Note here\u0006 ends.\u0007Cell one\u0007Cell two\u0007\u001BFirst item\u001BSecond item\rLast paragraph.",
        u"The footnote.",
        u"Running head",
        u"Running foot",
    };
    for (const auto& piece : expectedPieces) {
        // Each piece may stand anywhere, so the text between pieces and their order are not
        // checked. The message narrows the units to single bytes and shows only the ASCII part
        // properly.
        EXPECT_NE(text->find(piece), std::u16string::npos) << std::string(piece.begin(), piece.end());
    }
}

}  // namespace
}  // namespace formats
