// The bytes a save writes: encodings with their line ends and byte-order
// marks, the settings that choose the encoding, markup or plain text, note
// markup, and the characters an encoding cannot hold.
#include "ConverterTestSupport.hpp"

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include <gtest/gtest.h>

namespace {

// Shows at most count bytes as two-digit hex numbers with blanks between them, so a failed
// comparison prints readable bytes. Fewer bytes than asked for give a shorter result, and no bytes
// an empty one.
std::string hex(const std::string& bytes, std::size_t count) {
    std::string out;
    // Two digits, a blank and the terminating zero.
    char buffer[4];
    for (std::size_t i = 0; i < std::min(count, bytes.size()); ++i) {
        // The cast matters where char is signed: a byte such as EF would otherwise be widened to
        // FFFFFFEF and no longer fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(bytes[i]));
        out += buffer;
    }
    // Takes off the last blank. The check is needed because pop_back on an empty string is
    // undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

class VLNTextConverterSavingTest : public ConverterTest {
protected:
    // Hides the note converter of the same name in ConverterTest, so the tests below work on the
    // document converter.
    VLNTextConverter converter;
    void setText(const std::string& markup) { converter.updateAttributedString_withBaseFont(styled(markup), settingsFont()); }
    // Saves in a given encoding without consulting the settings. A missing result becomes "<nil>",
    // which matches none of the expected bytes.
    std::string bytesIn(ns::StringEncoding encoding) {
        auto data = converter.getDataForRemoteSaving_withEncoding(encoding);
        return data ? std::string(data->asStringView()) : std::string("<nil>");
    }
    // Covers the three states of the keep setting: on, off and not stored at all. For the last one
    // the key is removed, because a value left from an earlier case would hide the default.
    static void setDefaults(std::optional<bool> keep, ns::Integer destination) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        if (keep) defaults->setBool_forKey(*keep, VLN_Settings_KeepEncoding);
        else defaults->removeObjectForKey(VLN_Settings_KeepEncoding);
        defaults->setInteger_forKey(destination, VLN_Settings_Destination);
    }
};

struct EncodingCase {
    const char* name;
    ns::StringEncoding encoding;
    std::string start;  // the first bytes, in hex
};

TEST_F(VLNTextConverterSavingTest, EachEncodingHasItsLineEndsAndMark) {
    // One character on either side of a line end is enough to show the mark, the width and byte
    // order of a character, and the form of the line end.
    setText("a\nb");
    const EncodingCase cases[] = {
        {"UTF8WithMark", ns::UTF8StringEncoding, "EF BB BF 61 0A 62"},
        {"Windows1252WithCRLF", ns::WindowsCP1252StringEncoding, "61 0D 0A 62"},
        {"MacRomanWithCR", ns::MacOSRomanStringEncoding, "61 0D 62"},
        {"UTF16LittleEndianWithMark", ns::UTF16StringEncoding, "FF FE 61 00 0A 00 62 00"},
        {"UTF16BigEndianNoMark", ns::UTF16BigEndianStringEncoding, "00 61 00 0A 00 62"},
        {"UTF16LittleEndianNoMark", ns::UTF16LittleEndianStringEncoding, "61 00 0A 00 62 00"},
        {"UTF32WithMarkAndCRLF", ns::UTF32StringEncoding, "FF FE 00 00 61 00 00 00 0D 00 00 00 0A 00 00 00"},
        {"Latin1WithCRLF", ns::ISOLatin1StringEncoding, "61 0D 0A 62"},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = bytesIn(c.encoding);
        // Just the UTF-32 output is longer than 16 bytes: mark, "a", CR and LF take 4 bytes each,
        // so "b" is cut off. The other outputs are compared in full, and an extra byte at their
        // end would show.
        EXPECT_EQ(hex(bytes, 16), c.start);
    }
}

TEST_F(VLNTextConverterSavingTest, SettingsChooseTheEncoding) {
    struct Case {
        const char* name;
        std::optional<bool> keep;
        ns::Integer destination;
        std::optional<ns::UInteger> remembered;
        ns::StringEncoding expected;
    };
    // A remembered encoding counts while keeping is on or unset. If there is none, or it is stored
    // as 0, the destination decides even though keeping is on. With keeping off the remembered one
    // is ignored: Windows-1252 is remembered, but destination 1 gives UTF-16. A destination
    // outside the known numbers gives UTF-8.
    const Case cases[] = {
        {"KeptWindows1252", true, 0, ns::WindowsCP1252StringEncoding, ns::WindowsCP1252StringEncoding},
        {"KeepIsOnWhenUnset", std::nullopt, 0, ns::WindowsCP1252StringEncoding, ns::WindowsCP1252StringEncoding},
        {"StoredZeroFallsBack", true, 3, ns::UInteger(0), ns::MacOSRomanStringEncoding},
        {"LocalDocumentTakesDestination", true, 3, std::nullopt, ns::MacOSRomanStringEncoding},
        {"KeepOffTakesDestination", false, 1, ns::WindowsCP1252StringEncoding, ns::UTF16StringEncoding},
        {"Destination2", false, 2, std::nullopt, ns::WindowsCP1252StringEncoding},
        {"UnknownDestinationIsUTF8", false, 9, std::nullopt, ns::UTF8StringEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written for each case, since they stay in the shared defaults from one
        // case to the next.
        setDefaults(c.keep, c.destination);
        EXPECT_EQ(VLNTextConverter::getEncodingForRemoteSaving_rememberedEncoding(c.remembered), c.expected);
    }
    setDefaults(true, 3);
    // Without a document there is no remembered encoding, so destination 3 applies although
    // keeping is on.
    EXPECT_EQ(VLNTextConverter::getEncodingForRemoteSaving(nullptr), ns::MacOSRomanStringEncoding);
}

TEST_F(VLNTextConverterSavingTest, StyledTextSavesAsMarkupPlainTextAsCharacters) {
    setDefaults(true, 0);
    setText("plain words");
    // The whole output is compared: unstyled text gets the UTF-8 mark and its characters, with
    // nothing of the markup form added.
    EXPECT_EQ(std::string(converter.getTXTContentFor(nullptr)->asStringView()), "\xEF\xBB\xBFplain words");
    setText("one **bold** word");
    const std::string markup(converter.getTXTContentFor(nullptr)->asStringView());
    // Just the start is compared, because the markup form also contains a comment block, which the
    // next check looks for.
    EXPECT_EQ(markup.rfind("\xEF\xBB\xBFone **bold** word", 0), 0u) << markup;
    EXPECT_NE(markup.find("<!--"), std::string::npos) << markup;
}

TEST_F(VLNTextConverterSavingTest, PreviewAndEmptyConvertersGiveNoBytes) {
    // A new converter has no text yet. The result is no data at all, which a caller can tell apart
    // from the bytes of an empty text.
    EXPECT_FALSE(converter.getTXTContentFor(nullptr));
    EXPECT_FALSE(converter.getENML2ContentFor(nullptr));
    setText("x");
    // Switching to preview drops the text set just before, so the converter again has nothing to
    // save in any of the three forms.
    converter.setPreviewContent();
    EXPECT_FALSE(converter.getTXTContentFor(nullptr));
    EXPECT_FALSE(converter.getENML2ContentFor(nullptr));
    EXPECT_FALSE(converter.getDataForEvernote());
}

TEST_F(VLNTextConverterSavingTest, NoteMarkupIsUTF8WithoutMarkWhateverTheSettings) {
    // These settings choose Windows-1252 for a text save, where the accented letter would be the
    // single byte E9 and the line end CR LF. The checks for C3 A9 and for the absence of CR show
    // that note markup ignores them.
    setDefaults(false, 2);
    setText("caf\u00E9\nplain");  // unstyled text still has note markup
    auto data = converter.getENML2ContentFor(nullptr);
    ASSERT_TRUE(data);
    const std::string enml(data->asStringView());
    // Position 0 also rules out a byte-order mark in front of the declaration.
    EXPECT_EQ(enml.rfind("<?xml", 0), 0u) << enml;
    EXPECT_NE(enml.find("caf\xC3\xA9<br clear=\"none\" />plain"), std::string::npos) << enml;
    EXPECT_EQ(enml.find('\r'), std::string::npos);
}

TEST_F(VLNTextConverterSavingTest, OpenSaveOpenKeepsOneMark) {
    setText("first line\nsecond line");
    std::string bytes = bytesIn(ns::UTF8StringEncoding);
    // The output of one cycle is the input of the next, so a mark or line end added on each save
    // would pile up.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ns::Data data = ns::Data::fromString(bytes);
        // A start value that the reader has to replace, because the text is saved again in the
        // encoding found here.
        ns::StringEncoding used = ns::ASCIIStringEncoding;
        auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, nullptr);
        ASSERT_TRUE(text);
        // The mark must not be part of the text. If it stayed in as a character, the next save
        // would put a second one in front of it.
        EXPECT_EQ(*text, u"first line\nsecond line");
        converter.updateAttributedString_withBaseFont(
            std::make_shared<ns::AttributedString>(*text, ns::Dictionary{{ns::FontAttributeName, ns::Id(settingsFont())}}),
            settingsFont());
        bytes = bytesIn(used);
        // Three bytes of mark and then 66, the "f" of "first". With a doubled mark the fourth byte
        // would be EF.
        EXPECT_EQ(hex(bytes, 4), "EF BB BF 66");
    }
}

TEST_F(VLNTextConverterSavingTest, UnrepresentableCharactersAreFoundBeforeTheyAreReplaced) {
    // The positions to count on are the euro sign at 7 and the two Chinese characters at 10 and
    // 11. The emoji comes last.
    setText("price 5\u20AC, \u4E2D\u6587 and \U0001F600");
    EXPECT_TRUE(converter.unrepresentableRangeForEncoding(ns::UTF8StringEncoding).isNotFound());
    EXPECT_TRUE(converter.unrepresentableRangeForEncoding(ns::WindowsCP1252StringEncoding).isNotFound() == false);
    // Windows-1252 has the euro sign, so the first gap is at 10. The two neighbouring characters
    // are reported as one range, and the emoji behind them is not part of it.
    const ns::Range cjk = converter.unrepresentableRangeForEncoding(ns::WindowsCP1252StringEncoding);
    EXPECT_EQ(cjk.location, 10);
    EXPECT_EQ(cjk.length, 2);
    // Mac Roman has the euro sign too.
    EXPECT_EQ(converter.unrepresentableRangeForEncoding(ns::MacOSRomanStringEncoding).location, 10);
    // ASCII has no euro sign, so the first gap is found earlier, at 7.
    EXPECT_EQ(converter.unrepresentableRangeForEncoding(ns::ASCIIStringEncoding).location, 7);
    // Saving itself stays lossy: the characters are replaced, the save succeeds.
    auto bytes = converter.getDataForRemoteSaving_withEncoding(ns::WindowsCP1252StringEncoding);
    ASSERT_TRUE(bytes);
    // These bytes are the first Chinese character in UTF-8. Their absence shows that the save did
    // not quietly switch to another encoding.
    EXPECT_EQ(std::string(bytes->asStringView()).find("\xE4\xB8\xAD"), std::string::npos);
}

}  // namespace

// UTF-8 is encoded straight from the text behind its mark: each character
// whole, an unpaired surrogate as "?" as the lossy conversion writes it, and
// the mark alone for no text.
TEST(VLNTextConverterSavingBytes, UTF8HoldsEveryCharacterBehindItsMark) {
    // Needs no fixture: the function is static and takes the text directly, without settings or
    // converter state.
    struct Case {
        const char* name;
        std::u16string text;
        std::string start;  // the first bytes, in hex
        // The size of the whole output, which covers what lies beyond the 12 bytes compared in
        // hex.
        std::size_t size;
    };
    // The sizes add up from the mark's 3 bytes: the three characters take 2, 3 and 4 bytes, 12 in
    // all, and each unpaired surrogate becomes one byte, 3F. The surrogate text is split into two
    // literals because the "b" would otherwise be read as another hex digit of the escape in front
    // of it.
    const Case cases[] = {
        {"Empty", u"", "EF BB BF", 3},
        {"MultiByte", u"\u00E9\u20AC\U0001F600", "EF BB BF C3 A9 E2 82 AC F0 9F 98 80", 12},
        {"UnpairedSurrogates", u"a\xD800" u"b\xDC00", "EF BB BF 61 3F 62 3F", 7},
        {"LongText", std::u16string(5000, u'\u00FC'), "EF BB BF C3 BC C3 BC C3 BC C3 BC C3", 3 + 2 * 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = VLNTextConverter::savingBytesForText_encoding(ns::String(c.text), ns::UTF8StringEncoding);
        ASSERT_TRUE(data.has_value());
        const std::string bytes(data->asStringView());
        EXPECT_EQ(hex(bytes, 12), c.start);
        EXPECT_EQ(bytes.size(), c.size);
    }
}
