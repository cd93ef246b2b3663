// DOCX part gathering, ODT runs and entity decoding, on generated archives
// and on files written by a word processor.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/XmlPackageText.hpp"

#include "Formats/Extraction/ZipPart.hpp"
#include "Formats/Testing/CompoundFileWriter.hpp"

#include <gtest/gtest.h>

namespace formats {
namespace {

using testing::writeTemporaryZip;
using testing::ZipEntry;

const std::string kRun = "<w:p><w:r><w:t>";

std::string text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

std::vector<ZipEntry> docxSkeleton() {
    return {{"[Content_Types].xml", "<Types/>"}, {"word/settings.xml", "<w:settings/>"}, {"word/styles.xml", "<w:styles/>"}};
}

TEST(DocxText, JoinsTextBearingPartsInReadingOrder) {
    struct Case {
        const char* name;
        std::vector<ZipEntry> parts;
        std::string expected;
    };
    const std::string body = kRun + "Body</w:t></w:r></w:p>";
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = docxSkeleton();
        entries.insert(entries.end(), c.parts.begin(), c.parts.end());
        std::string path = writeTemporaryZip(std::string(c.name) + ".docx", entries);
        EXPECT_EQ(text(docxExtractText(path.c_str())), c.expected);
    }
}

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
        EXPECT_EQ(docxHasTextRun(reinterpret_cast<const std::uint8_t*>(c.part.data()),
                                 static_cast<std::int64_t>(c.part.size()), 0),
                  c.position);
    }
}

TEST(OdtText, TakesTheRunsAfterTextElementsOneALine) {
    struct Case {
        const char* name;
        std::string content;
        std::string expected;
    };
    const Case cases[] = {
        {"spanSplitsRuns", "<text:p>Hello <text:span>World</text:span>again</text:p>", "Hello \nWorld"},
        {"entitiesDecoded", "<text:p>a &lt;b&gt; &amp; c</text:p>", "a <b> & c"},
        {"otherElementsIgnored", "<office:text><p>x</p><text:h>Title</text:h></office:text>", "Title"},
        {"noRuns", "<office:text></office:text>", "<none>"},
        {"textAfterLastTagNotTaken", "<text:p>open", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeTemporaryZip(std::string(c.name) + ".odt",
                                             {{"content.xml", c.content}, {"meta.xml", "<m/>"}, {"styles.xml", "<s/>"}});
        EXPECT_EQ(text(odtExtractText(path.c_str())), c.expected);
    }
}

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
        for (const auto& name : c.entries) entries.push_back({name, "<x/>"});
        std::string path = writeTemporaryZip(std::string(c.name) + ".zip", entries);
        EXPECT_EQ(isDocxFile(path.c_str()), c.docx);
        EXPECT_EQ(isOdtFile(path.c_str()), c.odt);
    }
    std::string notZip = testing::writeTemporaryFile("plain.txt", {'h', 'i'});
    EXPECT_EQ(isDocxFile(notZip.c_str()), 0);
    EXPECT_EQ(isOdtFile(notZip.c_str()), 0);
    EXPECT_EQ(isOdtFile("/nonexistent/x.odt"), 0);
}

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
        std::u16string out(static_cast<std::size_t>(decodeXmlEntities(c.in.data(), count, nullptr, c.mapping)), u'\0');
        EXPECT_EQ(decodeXmlEntities(c.in.data(), count, out.data(), c.mapping), static_cast<std::int64_t>(out.size()));
        EXPECT_EQ(out, c.out);
    }
}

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
    const std::string zeros(4 * 1024 * 1024, '0');
    const std::string varied = [] {
        std::string text;
        for (unsigned i = 0; text.size() < 2 * 1024 * 1024; ++i) text += std::to_string(i * 2654435761u) + " ";
        return text;
    }();
    std::string path = writeTemporaryZip("bomb.zip", {{"zeros.xml", zeros}, {"varied.xml", varied}, {"small.xml", "ok"}});
    ZipPartFailure failure = ZipPartFailure::None;
    EXPECT_FALSE(zipReadPart(path.c_str(), "zeros.xml", nullptr, &failure));
    EXPECT_EQ(failure, ZipPartFailure::OverLimit);

    ZipReadBudget budget{varied.size() + 1};
    ASSERT_TRUE(zipReadPart(path.c_str(), "varied.xml", &budget, &failure));
    EXPECT_EQ(failure, ZipPartFailure::None);
    EXPECT_EQ(budget.remaining, 1u);
    EXPECT_FALSE(zipReadPart(path.c_str(), "varied.xml", &budget, &failure));
    EXPECT_EQ(failure, ZipPartFailure::OverLimit);
    EXPECT_FALSE(zipReadPart(path.c_str(), "none.xml", &budget, &failure));
    EXPECT_EQ(failure, ZipPartFailure::Missing);

    // A DOCX whose document part is a bomb fails instead of coming back without that part.
    std::string docx = writeTemporaryZip("bomb.docx", {{"[Content_Types].xml", "<Types/>"},
                                                       {"word/document.xml", "<w:document><w:t>" + zeros + "</w:t></w:document>"},
                                                       {"word/styles.xml", "<w:styles/>"},
                                                       {"word/settings.xml", "<w:settings/>"},
                                                       {"word/header1.xml", "<w:hdr><w:t>Head</w:t></w:hdr>"}});
    EXPECT_FALSE(docxCollectParts(docx.c_str()));
}

TEST(DocxText, ReadsAWordProcessorDocument) {
    std::string path = TEST_DATA_DIR + "/extraction/typical.docx";
    ASSERT_EQ(isDocxFile(path.c_str()), 1);
    std::string xml = text(docxExtractText(path.c_str()));
    for (const char* expected : {"Plain first paragraph.", "Quoted\xE2\x80\x9D \xE2\x80\x93 dash, 5 \xE2\x82\xAC and caf\xC3\xA9.",
                                 "Less \x02 greater \x03 and & ampersand.", "The footnote.", "Running head", "Running foot",
                                 "Cell one", "Second item"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
    }
    // Headers come before the body, footers after it.
    EXPECT_LT(xml.find("Running head"), xml.find("Plain first"));
    EXPECT_GT(xml.find("Running foot"), xml.find("Last paragraph."));
}

TEST(OdtText, ReadsAWordProcessorDocument) {
    std::string path = TEST_DATA_DIR + "/extraction/typical.odt";
    ASSERT_EQ(isOdtFile(path.c_str()), 1);
    std::string runs = text(odtExtractText(path.c_str()));
    for (const char* expected : {"Plain first paragraph.\n", "Less < greater > and & ampersand.\n", "Cell one\n",
                                 "Second item\n", "\xE2\x82\xAC"}) {
        EXPECT_NE(runs.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
}  // namespace formats
