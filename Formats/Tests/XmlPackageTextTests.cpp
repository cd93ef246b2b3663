// DOCX part gathering, ODT paragraphs and entity decoding, on generated archives
// and on files written by a word processor.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/XmlPackageText.hpp"

#include "Formats/Extraction/FileBytes.hpp"
#include "Formats/Extraction/OdtContentText.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "Formats/Extraction/ZipPart.hpp"
#include "Formats/Testing/CompoundFileWriter.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace formats {
namespace {

using testing::writeTemporaryZip;
using testing::ZipEntry;

const std::string kRun = "<w:p><w:r><w:t>";

std::string textOrNone(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// The parts a DOCX needs besides word/document.xml, which the caller adds. None of them holds a
// text run, so they add nothing to the expected text.
std::vector<ZipEntry> docxSkeleton() {
    return {{"[Content_Types].xml", "<Types/>"}, {"word/settings.xml", "<w:settings/>"}, {"word/styles.xml", "<w:styles/>"}};
}

// Covers which parts are taken and how they are joined: a part without a text run is left out, and
// the rest are separated by one newline, with none at the ends. The footer case lists its parts as
// footer, document, header and expects header, document, footer, so the order cannot come from the
// archive.
TEST(DocxText, JoinsTextBearingPartsInReadingOrder) {
    struct Case {
        const char* name;
        std::vector<ZipEntry> parts;
        std::string expected;
    };
    const std::string body = kRun + "Body</w:t></w:r></w:p>";
    // In the placeholder case "&lt;" becomes the byte 2 and "&gt;" the byte 3, so decoded brackets
    // stay apart from the brackets of real tags. The literal is split after \x02 because a hex
    // escape takes in every hex digit that follows, and the letter b is one. For "&amp;lt;" the
    // expected text is "&lt;": what decoding produces is not decoded again.
    const Case cases[] = {
        {"headerWithoutRunIsSkipped",
         {{"word/document.xml", body}, {"word/header1.xml", "<w:hdr><w:tab/></w:hdr>"}},
         body},
        {"headerDocumentFooter",
         {{"word/footer2.xml", "<w:t>F</w:t>"}, {"word/document.xml", body}, {"word/header1.xml", "<w:t xml:space=\"preserve\">H</w:t>"}},
         "<w:t xml:space=\"preserve\">H</w:t>\n" + body + "\n<w:t>F</w:t>"},
        {"entitiesBecomePlaceholders",
         {{"word/document.xml", "<w:t>a &lt;b&gt; &amp; c</w:t>"}},
         "<w:t>a \x02" "b\x03 & c</w:t>"},
        {"escapedAmpersandIsNotDecodedTwice",
         {{"word/document.xml", "<w:t>&amp;lt;</w:t>"}},
         "<w:t>&lt;</w:t>"},
        {"tableTagsAreNoRuns", {{"word/document.xml", "<w:tbl><w:tr><w:tc/></w:tr></w:tbl>"}}, "<none>"},
        // An internal subset goes with its declaration; its entities stay unexpanded.
        {"internalSubsetIsDropped",
         {{"word/document.xml", "<?xml version=\"1.0\"?><!-- made by hand --><!DOCTYPE w:document [<!ENTITY e \"<w:t>x]>\">"
                                "<!ENTITY f '>'>]><w:document>" + body + "&e;</w:document>"}},
         "<?xml version=\"1.0\"?><!-- made by hand --><w:document>" + body + "&e;</w:document>"},
        {"unclosedDeclarationLeavesNoRun",
         {{"word/document.xml", "<!DOCTYPE w:document [<!ENTITY e \"" + body + "\">"}}, "<none>"},
        {"doctypeInTheTextStays",
         {{"word/document.xml", body + "<!DOCTYPE x>"}}, body + "<!DOCTYPE x>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = docxSkeleton();
        // The skeleton stays in front and the case's parts follow in the order the table gives
        // them.
        entries.insert(entries.end(), c.parts.begin(), c.parts.end());
        std::string path = writeTemporaryZip(std::string(c.name) + ".docx", entries);
        EXPECT_EQ(textOrNone(docxExtractText(path.c_str())), c.expected);
    }
}

// The units the import reads are the UTF-8 text decoded, whatever bytes the
// parts hold (multi-byte and four-byte characters, broken UTF-8, NUL).
TEST(DocxText, UnitsAreTheTextDecoded) {
    // The explicit length of 12 keeps the NUL inside the third text; built from the bare literal,
    // the string would end after "nul ". The fourth case has a run with no text in it.
    const std::string cases[] = {
        kRun + "caf\xC3\xA9 \xF0\x9F\x98\x80 &lt;x&gt; &amp;</w:t></w:r></w:p>",
        kRun + "broken \xC3 \xED\xA0\x80 \xF0\x9F \xFF end</w:t></w:r></w:p>",
        kRun + std::string("nul \0 inside", 12) + "</w:t></w:r></w:p>",
        kRun + "</w:t></w:r></w:p>",
    };
    int index = 0;
    for (const std::string& document : cases) {
        SCOPED_TRACE(document);
        auto entries = docxSkeleton();
        entries.push_back({"word/document.xml", document});
        const std::string path = writeTemporaryZip("units" + std::to_string(index++) + ".docx", entries);
        const auto bytes = readWholeFile(path);
        ASSERT_TRUE(bytes);
        // Both readers get the same bytes in memory, so a difference between them can only come
        // from how they decode.
        const auto text = docxExtractText(ByteView(*bytes));
        const auto units = docxExtractUnits(ByteView(*bytes));
        // The two must agree on having a result at all before their contents can be compared; when
        // both have none, the case ends there.
        ASSERT_EQ(text.has_value(), units.has_value());
        if (!text) continue;
        // The UTF-8 result is converted by the string class, broken sequences included, and serves
        // as the reference for the units. The length is passed along, so a NUL does not cut the
        // comparison short.
        EXPECT_EQ(ns::String::fromUTF8(std::string_view(reinterpret_cast<const char*>(text->data()), text->size())).utf16(), *units);
    }
}

// The text limit is charged with the text between the tags, an entity as
// the one character it stands for: markup that is more than the text (as
// most writers make it) is no reason to refuse a document. (A text past the
// limit is refused as before: velmora.damaged.docxLongText.)
TEST(DocxText, TheTextLimitChargesTheTextNotItsTags) {
    const std::size_t limit = cDocumentTextLimit;
    // Letters that vary, so that the package stays within the zip's ratio limit.
    std::uint32_t seed = 7;
    // A small generator with a fixed seed, so every run builds the same document. The state wraps
    // at 32 bits and the letter comes from its upper half: from 7 the state becomes 3429651764,
    // the upper half is 52332, and 52332 % 26 is 20, which is 'u'.
    auto letter = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>('a' + (seed >> 16) % 26);
    };
    // Builds a document of equal paragraphs in which every letter is followed by the given string.
    // The tags around one paragraph take 98 bytes, so the 100 in the reservation covers them and
    // the string need not grow while the paragraphs are added.
    auto document = [&](std::size_t paragraphs, std::size_t letters, const std::string& between) {
        std::string xml = "<w:document><w:body>";
        xml.reserve(paragraphs * (100 + letters * (1 + between.size())));
        for (std::size_t p = 0; p < paragraphs; ++p) {
            xml += "<w:p><w:pPr><w:pStyle w:val=\"BodyText\" /></w:pPr><w:r><w:t xml:space=\"preserve\">";
            // The inner append returns the string itself, so the letter goes in first and the
            // separator right after it.
            for (std::size_t i = 0; i < letters; ++i) (xml += letter()) += between;
            xml += "</w:t></w:r></w:p>";
        }
        return xml + "</w:body></w:document>";
    };
    // Paragraphs of a letter and an ampersand written as five, again and
    // again: six bytes for two characters, so that counted with its tags, or
    // by its bytes, the text would be a fifth past the limit; it is two
    // fifths of it.
    const std::size_t paragraphs = limit / 5 / 64;
    const std::string xml = document(paragraphs, 64, "&amp;");
    // Guards the setup: if the XML were not larger than the limit, the test would pass without
    // showing anything about what is charged.
    ASSERT_GT(xml.size(), limit);
    auto entries = docxSkeleton();
    entries.push_back({"word/document.xml", xml});
    const std::string path = writeTemporaryZip("entitiesAndTags.docx", entries, 1);
    const auto bytes = readWholeFile(path);
    // The archive is removed before the first assertion that could leave the test, so the large
    // file does not stay behind on a failure.
    std::remove(path.c_str());
    ASSERT_TRUE(bytes);
    std::string failure;
    const auto units = docxExtractUnits(ByteView(*bytes), &failure);
    ASSERT_TRUE(units) << failure;
    // The XML with its entities decoded: the text and the tags.
    EXPECT_GT(units->size(), paragraphs * 128);
}

// The position returned is that of the first byte after the tag's closing bracket, or -1. In
// "withAttributes" two letters and a tag of 26 bytes give 28; in "tabIsNoRun" the 8 bytes of the
// tab element are passed over and the run tag ends at 13. A tag whose bracket is the last byte
// counts as none, since no text can follow it.
TEST(DocxText, FindsTheFirstTextRunTag) {
    struct Case {
        const char* name;
        std::string part;
        std::int64_t position;
    };
    const Case cases[] = {
        {"plain", "<w:t>x", 5},
        {"withAttributes", "ab<w:t xml:space=\"preserve\">x", 28},
        {"tabIsNoRun", "<w:tab/><w:t>x", 13},
        {"closingBracketIsLastByte", "<w:t>", -1},
        {"noClosingBracket", "<w:t xml", -1},
        {"none", "<w:p></w:p>", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is handed over separately and the search starts at offset 0, so the positions
        // count from the start of the part.
        EXPECT_EQ(docxHasTextRun(reinterpret_cast<const std::uint8_t*>(c.part.data()),
                                 static_cast<std::int64_t>(c.part.size()), 0),
                  c.position);
    }
}

// A content part with the namespaces an ODT declares, around the body text.
std::string odtContent(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><office:body><office:text>" +
           body + "</office:text></office:body></office:document-content>";
}

// Runs the content reader on XML in memory, without a zip around it. The failure pointer is passed
// on as it is, so cases that expect text can leave it out.
std::string contentText(const std::string& xml, std::string* failure = nullptr) {
    auto text = odtContentText(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size(), failure);
    return text ? *text : std::string("<none>");
}

// The rules for plain text from ODT content: a paragraph or heading gives one line, lines are
// joined by a newline with none after the last, and a note, comment or text box met inside a
// paragraph is put on its own line after it.
TEST(OdtText, KeepsEveryCharacterOfEachParagraphOneALine) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // White space written in the XML collapses to one space and goes at the ends of a paragraph,
    // while a space element counts in full: "code " followed by one such element gives two spaces,
    // and one at the end of a paragraph stays. A count of 2000000000 yields 1000 spaces, so a few
    // bytes of input cannot ask for gigabytes of text.
    const Case cases[] = {
        // The text after an inline element's closing tag used to be dropped
        // ("the word again is not taken"); now the word again is taken.
        {"textAfterInlineElements", "<text:p>Hello <text:span>World</text:span>again</text:p>", "Hello Worldagain"},
        {"entitiesDecoded", "<text:p>a &lt;b&gt; &amp; c &#233; &quot;q&apos;</text:p>", "a <b> & c \xC3\xA9 \"q'"},
        {"spacesTabsAndBreaks", "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d<text:s/></text:p>",
         "a   b\tc\nd "},
        {"whiteSpaceCollapses", "<text:p>\n  two\n   words  <text:span> here </text:span>\n</text:p>",
         "two words here"},
        {"spaceElementAfterASpace", "<text:p>code <text:s text:c=\"1\"/>with</text:p>", "code  with"},
        {"notesFollowTheirParagraph",
         "<text:p>Body<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>Note "
         "<text:span>text</text:span></text:p></text:note-body></text:note> goes on.</text:p><text:h>Next</text:h>",
         "Body1 goes on.\nNote text\nNext"},
        {"annotationsAndFramesFollowToo",
         "<text:p>Text<office:annotation><dc:creator>Ann</dc:creator><dc:date>2026</dc:date><text:p>Comment</text:p>"
         "</office:annotation> more<draw:frame><draw:text-box><text:p>Box</text:p></draw:text-box></draw:frame></text:p>",
         "Text more\nComment\nBox"},
        {"emptyParagraphKeepsItsLine", "<text:p>a</text:p><text:p/><text:p>b</text:p>", "a\n\nb"},
        {"whiteSpaceBetweenBlocksIsNoText",
         "\n  <text:list>\n    <text:list-item>\n      <text:p>x</text:p>\n    </text:list-item>\n  </text:list>\n",
         "x"},
        {"deletedTextLeftOut",
         "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone</text:p></text:deletion>"
         "</text:changed-region></text:tracked-changes><text:p>kept</text:p>",
         "kept"},
        {"otherElementsAreNoText", "<p>x</p><text:h>Title</text:h>", "Title"},
        {"hugeSpaceCountIsBounded", "<text:p><text:s text:c=\"2000000000\"/>|</text:p>", std::string(1000, ' ') + "|"},
        {"noParagraphs", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contentText(odtContent(c.body)), c.expected);
    }
}

// Untrusted parts: a failure says why, and nothing expands or recurses
// without bound.
TEST(OdtText, RefusesHostileOrBrokenContentWithAReason) {
    // Each entity repeats the one before it ten times: a is 10 characters, b 100, and so on to f
    // with 1000000. The four references in the paragraph would come to 4000000 characters from
    // less than a kilobyte of XML.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><text:p>&f;&f;&f;&f;</text:p>"
        "</office:document-content>";
    // An entity that names a local file. The expected reason is the document type itself, so the
    // refusal does not depend on whether the file exists.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><d>&x;</d>";
    std::string deep;
    // The spans are not closed either, yet the case expects the nesting as its reason: the depth
    // limit has to stop the parse before the end of the input shows the missing tags.
    for (int i = 0; i < 100000; ++i) deep += "<text:span>";
    struct Case {
        const char* name;
        std::string xml;
        std::string reason;
    };
    // The "&nbsp;" case fails because XML itself defines only lt, gt, amp, quot and apos; any
    // other name needs a declaration, and a document that brings one is refused as well.
    const Case cases[] = {
        {"billionLaughs", laughs, "declares a document type"},
        {"externalEntity", external, "declares a document type"},
        {"deepNesting", odtContent("<text:p>" + deep + "x"), "deeper than 200 levels"},
        {"notWellFormed", odtContent("<text:p>open"), "not well-formed XML"},
        {"undefinedEntity", odtContent("<text:p>&nbsp;</text:p>"), "not well-formed XML"},
        {"empty", "", "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        EXPECT_EQ(contentText(c.xml, &failure), "<none>");
        // Only a part of the message is compared, so its wording around the reason may change. The
        // whole message is printed when the reason is not in it.
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
}

// A package is recognised by the names of its entries: every entry here holds the same "<x/>", so
// the contents cannot decide. Names are compared with their case, so "Content.xml" does not stand
// in for "content.xml".
TEST(XmlPackageText, StructuralTestsNeedEveryRequiredPart) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        int docx;
        int odt;
    };
    const Case cases[] = {
        {"docx", {"word/document.xml", "word/settings.xml", "word/styles.xml", "[Content_Types].xml"}, 1, 0},
        {"docxWithoutSettings", {"word/document.xml", "word/styles.xml", "[Content_Types].xml"}, 0, 0},
        {"odt", {"mimetype", "content.xml", "meta.xml", "styles.xml"}, 0, 1},
        {"odtWithoutMeta", {"content.xml", "styles.xml"}, 0, 0},
        {"nameDiffersInCase", {"Content.xml", "meta.xml", "styles.xml"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZipEntry> entries;
        // Only names differ between the cases; the content is a placeholder that is well-formed
        // XML.
        for (const auto& name : c.entries) entries.push_back({name, "<x/>"});
        std::string path = writeTemporaryZip(std::string(c.name) + ".zip", entries);
        EXPECT_EQ(isDocxFile(path.c_str()), c.docx);
        EXPECT_EQ(isOdtFile(path.c_str()), c.odt);
    }
    // Input that is no zip, or is not there at all, gives the plain answer 0, the same as a zip of
    // another kind.
    std::string notZip = testing::writeTemporaryFile("plain.txt", {'h', 'i'});
    EXPECT_EQ(isDocxFile(notZip.c_str()), 0);
    EXPECT_EQ(isOdtFile(notZip.c_str()), 0);
    EXPECT_EQ(isOdtFile("/nonexistent/x.odt"), 0);
}

// Checks the decoder on bare UTF-16 units. Only "&lt;", "&gt;" and "&amp;" are replaced, and only
// with their semicolon; numeric and other named entities pass through as written, as does an
// entity cut off by the end of the input.
TEST(XmlPackageText, DecodesOnlyTheThreeEntitiesInOnePass) {
    struct Case {
        const char* name;
        std::u16string in;
        XmlEntityMapping mapping;
        std::u16string out;
    };
    const Case cases[] = {
        {"docxPlaceholders", u"&lt;&gt;&amp;", XmlEntityMapping::Docx, u"\u0002\u0003&"},
        {"odtCharacters", u"&lt;&gt;&amp;", XmlEntityMapping::Odt, u"<>&"},
        {"otherEntitiesKept", u"&quot;&apos;&#65;", XmlEntityMapping::Odt, u"&quot;&apos;&#65;"},
        {"cutOffAtEnd", u"x&lt", XmlEntityMapping::Odt, u"x&lt"},
        {"ampersandNeedsFiveUnits", u"&amp", XmlEntityMapping::Odt, u"&amp"},
        {"decodedAmpersandNotRescanned", u"&amp;lt;", XmlEntityMapping::Odt, u"&lt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto count = static_cast<std::int64_t>(c.in.size());
        // The first call has no output buffer and only returns the length needed; the second fills
        // a string of that size. For "&lt;&gt;&amp;" 13 units go in and 3 come out. Both calls
        // must return the same number, or the buffer would not fit the text.
        std::u16string out(static_cast<std::size_t>(decodeXmlEntities(c.in.data(), count, nullptr, c.mapping)), u'\0');
        EXPECT_EQ(decodeXmlEntities(c.in.data(), count, out.data(), c.mapping), static_cast<std::int64_t>(out.size()));
        EXPECT_EQ(out, c.out);
    }
}

// A part comes back with one zero byte after its content: "alpha" as 6 bytes, an empty entry as 1.
// An entry that is present but empty is thereby told from a missing one, which gives no result.
// The name must match in full, so "a.xm" does not find "a.xml".
TEST(ZipPart, ReadsEntriesWithATerminatorAndRefusesMissingOnes) {
    std::string path = writeTemporaryZip("parts.zip", {{"a.xml", "alpha"}, {"empty.xml", ""}});
    auto part = zipReadPart(path.c_str(), "a.xml");
    ASSERT_TRUE(part);
    EXPECT_EQ(*part, (std::vector<std::uint8_t>{'a', 'l', 'p', 'h', 'a', 0}));
    auto empty = zipReadPart(path.c_str(), "empty.xml");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 1u);
    EXPECT_FALSE(zipReadPart(path.c_str(), "a.xm"));
    EXPECT_FALSE(zipReadPart("/nonexistent.zip", "a.xml"));
}

// A zip bomb is refused before it is inflated: past 1 MiB an entry may grow
// at most 200 times, and the parts of one document share one total.
TEST(ZipPart, RefusesEntriesPastTheRatioOrTheBudget) {
    // Four MiB of one digit, past the 1 MiB from which the ratio counts, and deflated to far less
    // than a two-hundredth of that.
    const std::string zeros(4 * 1024 * 1024, '0');
    const std::string varied = [] {
        std::string text;
        // The product wraps at 32 bits and gives numbers with little in common, 2654435761 and
        // then 1013904226, so this entry is over 1 MiB as well but stays below the ratio.
        for (unsigned i = 0; text.size() < 2 * 1024 * 1024; ++i) text += std::to_string(i * 2654435761u) + " ";
        return text;
    }();
    std::string path = writeTemporaryZip("bomb.zip", {{"zeros.xml", zeros}, {"varied.xml", varied}, {"small.xml", "ok"}});
    ZipPartFailure failure = ZipPartFailure::None;
    EXPECT_FALSE(zipReadPart(path.c_str(), "zeros.xml", nullptr, &failure));
    EXPECT_EQ(failure, ZipPartFailure::OverLimit);

    // One byte more than the entry needs. The 1 left after the read shows that the content is
    // charged and the terminating zero is not; a second read of the same entry then no longer
    // fits.
    ZipReadBudget budget{varied.size() + 1};
    ASSERT_TRUE(zipReadPart(path.c_str(), "varied.xml", &budget, &failure));
    // The variable still held OverLimit from the refused entry, so this also shows that a
    // successful read resets it.
    EXPECT_EQ(failure, ZipPartFailure::None);
    EXPECT_EQ(budget.remaining, 1u);
    EXPECT_FALSE(zipReadPart(path.c_str(), "varied.xml", &budget, &failure));
    EXPECT_EQ(failure, ZipPartFailure::OverLimit);
    EXPECT_FALSE(zipReadPart(path.c_str(), "none.xml", &budget, &failure));
    // A missing entry is reported as missing even when the budget is nearly used up, so callers
    // can tell an absent part from a refused one.
    EXPECT_EQ(failure, ZipPartFailure::Missing);

    // A DOCX whose document part is a bomb fails instead of coming back without that part.
    std::string docx = writeTemporaryZip("bomb.docx", {{"[Content_Types].xml", "<Types/>"},
                                                       {"word/document.xml", "<w:document><w:t>" + zeros + "</w:t></w:document>"},
                                                       {"word/styles.xml", "<w:styles/>"},
                                                       {"word/settings.xml", "<w:settings/>"},
                                                       {"word/header1.xml", "<w:hdr><w:t>Head</w:t></w:hdr>"}});
    // The header is small and has a text run, so a reader that skipped the refused part would
    // still have something to return.
    EXPECT_FALSE(docxCollectParts(docx.c_str()));
}

// The sample has typographic quotes, a euro sign and accented letters, given here as their UTF-8
// bytes, and text in footnotes, headers, footers, table cells and lists. Brackets typed by the
// writer appear as the placeholder bytes 2 and 3.
TEST(DocxText, ReadsAWordProcessorDocument) {
    std::string path = TEST_DATA_DIR + "/extraction/typical.docx";
    ASSERT_EQ(isDocxFile(path.c_str()), 1);
    std::string xml = textOrNone(docxExtractText(path.c_str()));
    for (const char* expected : {"Plain first paragraph.", "Quoted\xE2\x80\x9D \xE2\x80\x93 dash, 5 \xE2\x82\xAC and caf\xC3\xA9.",
                                 "Less \x02 greater \x03 and & ampersand.", "The footnote.", "Running head", "Running foot",
                                 "Cell one", "Second item"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
    }
    // Headers come before the body, footers after it.
    EXPECT_LT(xml.find("Running head"), xml.find("Plain first"));
    // A text that is not found gives npos, the largest position, so a missing "Last paragraph."
    // fails this comparison too. The footer itself was already looked for in the loop above.
    EXPECT_GT(xml.find("Running foot"), xml.find("Last paragraph."));
}

// Unlike the DOCX text, this one has real angle brackets and no tags. The newline at the end of
// most expected strings checks that the paragraph ends there.
TEST(OdtText, ReadsAWordProcessorDocument) {
    std::string path = TEST_DATA_DIR + "/extraction/typical.odt";
    ASSERT_EQ(isOdtFile(path.c_str()), 1);
    std::string runs = textOrNone(odtExtractText(path.c_str()));
    for (const char* expected : {"Plain first paragraph.\n", "Less < greater > and & ampersand.\n", "Cell one\n",
                                 "Second item\n", "\xE2\x82\xAC"}) {
        EXPECT_NE(runs.find(expected), std::string::npos) << expected;
    }
}

// Written by another converter, with links, styled spans, a note, space
// elements and a line break in its paragraphs; the pretty-printed copy of its
// content part gives the same text, without lines of indentation.
TEST(OdtText, ReadsEveryWordOfAConvertedDocumentAndItsPrettyPrintedForm) {
    // The line break element splits the second paragraph in two, the note follows the paragraph
    // that holds its mark "1", and the doubled spaces around "with" come from space elements.
    // There is no newline after the last item.
    const std::string expected =
        "A heading with emphasis inside\n"
        "Read the project page before you start, and keep the strong words and the code  with  two  spaces in "
        "mind.1 Then the sentence goes on after the note mark.\n"
        "The note body has its own words.\n"
        "A second paragraph with a line\nbreak and several styled runs in one line, ending here.\n"
        "First item with a link and more words\n"
        "Second item";
    for (const char* name : {"links-notes.odt", "links-notes-pretty.odt"}) {
        SCOPED_TRACE(name);
        std::string path = TEST_DATA_DIR + "/extraction/" + name;
        ASSERT_EQ(isOdtFile(path.c_str()), 1);
        // The whole text is compared, not a few phrases, so an extra blank line or lost word
        // anywhere in either file shows.
        EXPECT_EQ(textOrNone(odtExtractText(path.c_str())), expected);
    }
}

}  // namespace
}  // namespace formats
