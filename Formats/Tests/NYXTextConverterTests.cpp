// The base converter: its format tests, its constructors by type, and the
// conversion that consumes the raw text whatever the outcome.
#include "Formats/Converters/NYXTextConverter.hpp"

#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A well-formed note of exactly `length` characters after `lead`.
ns::String noteOfLength(std::size_t length, const std::string& lead = "") {
    std::string note = "<?xml version=\"1.0\"?><!DOCTYPE en-note SYSTEM \"enml2.dtd\"><en-note>";
    const std::string end = "</en-note>";
    // The filler makes up what the fixed parts leave: the opening takes 67 characters and the end
    // tag 10, so a length of 110 gets 33 x's. A length below 77 would wrap the unsigned
    // subtraction and ask for an impossibly long string.
    note += std::string(length - note.size() - end.size(), 'x') + end;
    // The lead comes on top of the length: 107 characters after a lead of three make a text of
    // 110.
    return ns::String(lead + note);
}

struct FormatCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    bool (*test)(const ns::String&);
    ns::String text;
    bool expected;
};

// The length is given because the last character is a null: measured as a terminated string, the
// text would end after five characters. It must stand above the table, whose rows copy it during
// start-up in the order of definition.
const ns::String kZip(std::u16string_view(u"PK\u0003\u0004\u0014\u0000", 6));

// Pairs of rows pin each limit from both sides, such as notes of 110 and 109 characters. Rows
// rejected for their content are long enough to pass on length: the blanks and tabs come to 120
// characters, and the changed end tag is as long as the real one, which keeps that note at 140.
const FormatCase kFormatCases[] = {
    {"RTFAtTheStartInAnyCase", NYXTextConverter::isRTF, u"{\\RtF1\\ansi hello}", true},
    {"RTFAfterOneBlankIsRejected", NYXTextConverter::isRTF, u" {\\rtf1\\ansi hello}", false},
    {"RTFNeedsFiveCharacters", NYXTextConverter::isRTF, u"{\\rt", false},
    {"HTMLTagInCapitals", NYXTextConverter::isHTML, u"<!DOCTYPE x><HTML><body>", true},
    {"HTMLMentionedInPlainText", NYXTextConverter::isHTML, u"A note about the <html element.", true},
    {"HTMLNeedsSixCharacters", NYXTextConverter::isHTML, u"<html", false},
    {"EPUBSignatureFirst", NYXTextConverter::isEPUB, kZip, true},
    {"EPUBSignatureLaterIsRejected", NYXTextConverter::isEPUB, ns::String(u"x").stringByAppendingString(kZip), false},
    {"EPUBNeedsFiveCharacters", NYXTextConverter::isEPUB, kZip.substringToIndex(4), false},
    {"ENMLOf110Characters", NYXTextConverter::isENML2, noteOfLength(110), true},
    {"ENMLOf109CharactersIsRejected", NYXTextConverter::isENML2, noteOfLength(109), false},
    {"ENMLAfterBlanksAndTabs", NYXTextConverter::isENML2, noteOfLength(107, " \t "), true},
    {"OnlyBlanksAndTabsAreNoENML", NYXTextConverter::isENML2, ns::String(std::u16string(60, u' ') + std::u16string(60, u'\t')), false},
    {"ENMLDeclarationPushedOutByLineBreaks", NYXTextConverter::isENML2, noteOfLength(160, std::string(49, '\n')), false},
    {"ENMLWithoutItsEndIsRejected", NYXTextConverter::isENML2,
     noteOfLength(140).stringByReplacingOccurrencesOfString_withString(u"</en-note>", u"</en-nope>"), false},
    {"HTML4NeverAccepts", NYXTextConverter::isHTML4, u"<html><body>x</body></html>", false},
    {"RTFDNeverAccepts", NYXTextConverter::isRTFD, u"{\\rtf1 x}", false},
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Answers) { EXPECT_EQ(GetParam().test(GetParam().text), GetParam().expected); }

// Names each test after its row, so that a failure shows the case and not an index.
INSTANTIATE_TEST_SUITE_P(NYXTextConverter, FormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(NYXTextConverter, ConstructorsTestTheTextAndStoreTheirType) {
    struct Case {
        const char* name;
        // All the constructors share this signature, which lets one loop run them; a null result
        // is how they reject a text.
        NYXTextConverterPtr (*construct)(const ns::String&);
        ns::String text;
        std::optional<ns::String> type;  // nil: no object
    };
    const Case cases[] = {
        {"ENML", NYXTextConverter::initWithENML2, noteOfLength(120), ui::HTMLTextDocumentType},
        {"ENML rejects RTF", NYXTextConverter::initWithENML2, u"{\\rtf1 x}", std::nullopt},
        {"HTML4 rejects all", NYXTextConverter::initWithHTML4, u"<html><body>x</body></html>", std::nullopt},
        {"RTF", NYXTextConverter::initWithRTF, u"{\\rtf1 x}", ui::RTFTextDocumentType},
        {"RTFD rejects all", NYXTextConverter::initWithRTFD, u"{\\rtf1 x}", std::nullopt},
        {"auto: note", NYXTextConverter::initWithAutoDetection, noteOfLength(120), ui::HTMLTextDocumentType},
        {"auto: RTF", NYXTextConverter::initWithAutoDetection, u"{\\rtf1 x}", ui::RTFTextDocumentType},
        {"auto: HTML is not detected", NYXTextConverter::initWithAutoDetection, u"<html><body>x</body></html>",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto converter = c.construct(c.text);
        // Stops the test on a mismatch, since the checks below need an object whenever a type is
        // expected.
        ASSERT_EQ(converter != nullptr, c.type.has_value());
        if (!converter) continue;
        EXPECT_EQ(converter->pDocumentType(), c.type);
        ASSERT_TRUE(converter->pRaw());
        // The text is stored as it was given; testing it neither trims nor consumes it.
        EXPECT_EQ(*converter->pRaw(), c.text);
        // Attributes come from a conversion, and none has run yet.
        EXPECT_FALSE(converter->pDocumentAttributes());
    }
}

class NYXTextConverterConversion : public ns::testing::PlatformTest {};

TEST_F(NYXTextConverterConversion, RawTextIsConsumedWhateverTheOutcome) {
    struct Case {
        const char* name;
        // When nil, the setter is not called and the converter keeps the state it was constructed
        // with.
        std::optional<ns::String> raw;
        std::optional<ns::String> type;
        const char* text;        // nullptr: nothing comes back
        const char* logPrefix;   // nullptr: nothing logged
    };
    // The rows cover a conversion that succeeds, two that fail with a logged error, and two where
    // the text or the type is missing, which yields nothing and logs nothing. The second row opens
    // two groups and closes one.
    const Case cases[] = {
        {"HTML", ns::String(u"<p>caf\u00E9 <b>bold</b></p>"), ui::HTMLTextDocumentType, "café bold\n", nullptr},
        {"RTF with a group left open", ns::String(u"{\\rtf1 {x}"), ui::RTFTextDocumentType, nullptr,
         "NYXTextConverter.attributedString error: Error Domain=RTFReaderErrorDomain Code=3"},
        {"RTFD", ns::String(u"{\\rtf1 x}"), ui::RTFDTextDocumentType, nullptr,
         "NYXTextConverter.attributedString error: Error Domain=StyledTextDocumentErrorDomain Code=1"},
        {"type without text", std::nullopt, ui::HTMLTextDocumentType, nullptr, nullptr},
        {"text without type", ns::String(u"<p>x</p>"), std::nullopt, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture and so one log; without this, a line from an earlier row
        // would upset the count below.
        log().clear();
        NYXTextConverter converter;
        if (c.raw) converter.setPRaw(ns::MutableString(*c.raw));
        converter.setPDocumentType(c.type);
        // Plants attributes that no conversion produced, so the checks below can tell whether the
        // call replaced or dropped them.
        converter.setPDocumentAttributes(ns::Dictionary{{u"stale", 1}});
        auto text = converter.attributedString();
        ASSERT_EQ(text != nullptr, c.text != nullptr);
        if (text) {
            EXPECT_EQ(text->string().UTF8String(), c.text);
            ASSERT_TRUE(converter.pDocumentAttributes());
            // The type is fixed here because the one row that yields text is HTML; a successful
            // row of another type would need its own expectation.
            EXPECT_EQ(converter.pDocumentAttributes()->objectForKey(ui::DocumentTypeDocumentAttribute),
                      ns::Id(ui::HTMLTextDocumentType));
        } else {
            // The planted entry must be gone even when nothing was converted.
            EXPECT_FALSE(converter.pDocumentAttributes());
        }
        EXPECT_FALSE(converter.pRaw());
        // The type outlasts the conversion, unlike the raw text, so the second call below fails
        // for want of text and not of a type.
        EXPECT_EQ(converter.pDocumentType(), c.type);
        if (c.logPrefix) {
            ASSERT_EQ(log().lines().size(), 1u);
            // Searching backwards from position 0 can match just at the start, so this is a prefix
            // test; the rest of the message is left open.
            EXPECT_EQ(log().lines()[0].rfind(c.logPrefix, 0), 0u) << log().lines()[0];
        } else {
            EXPECT_TRUE(log().lines().empty());
        }
        // Nothing is left to convert a second time.
        EXPECT_FALSE(converter.attributedString());
    }
}

TEST_F(NYXTextConverterConversion, RTFIsReadAsStyledText) {
    NYXTextConverter converter;
    converter.setPRaw(ns::MutableString(u"{\\rtf1\\ansi caf\\'e9 {\\b bold}\\par}"));
    converter.setPDocumentType(ui::RTFTextDocumentType);
    auto text = converter.attributedString();
    ASSERT_TRUE(text);
    // The escaped byte e9 is é in the ANSI code page, the bold group adds no characters, and the
    // paragraph mark becomes the line break.
    EXPECT_EQ(text->string().UTF8String(), "caf\u00e9 bold\n");
    EXPECT_EQ(converter.pDocumentAttributes()->objectForKey(ui::DocumentTypeDocumentAttribute),
              ns::Id(ui::RTFTextDocumentType));
    EXPECT_TRUE(log().lines().empty());
}

TEST(NYXTextConverter, HTMLOfEmptyTextIsTheEmptyPageWithItsHead) {
    auto page = NYXTextConverter::getHTML4(ns::AttributedString());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->containsString(u"<meta name=\"Generator\" content=\"Cocoa HTML Writer\">\n"));
    // An empty text still gives a whole page, with nothing but a line break between the body tags.
    EXPECT_TRUE(page->hasSuffix(u"<body>\n</body>\n</html>\n"));
}

TEST(NYXTextConverter, HTMLOfStyledTextReadsBack) {
    // The type is passed in because automatic detection does not recognise HTML.
    auto converter = NYXTextConverter::initWithRawString_documentType(u"<h1>Title</h1><p>Body <i>text</i></p>",
                                                                       ui::HTMLTextDocumentType);
    auto text = converter->attributedString();
    ASSERT_TRUE(text);
    auto page = NYXTextConverter::getHTML4(*text);
    ASSERT_TRUE(page);
    // A second converter reads the page, as the first has already used up its raw text.
    auto again = NYXTextConverter::initWithRawString_documentType(*page, ui::HTMLTextDocumentType)->attributedString();
    ASSERT_TRUE(again);
    // Compares the attributes as well as the characters, so the heading's and the italic's styles
    // must survive being written and read again.
    EXPECT_TRUE(again->isEqualToAttributedString(*text));
}

}  // namespace
