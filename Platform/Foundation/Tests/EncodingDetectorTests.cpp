#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/EncodingDetector.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using namespace ns;

namespace {

const char16_t* const kGerman =
    u"Über die Brücke gingen wir früh am Morgen, während die Sonne über den Hügeln aufging. "
    u"Die Bäume waren grün, die Straßen still, und in der Ferne hörte man das Läuten der Glocken. "
    u"Später tranken wir Kaffee und aßen frisches Brot mit Käse.\n";
const char16_t* const kRussian =
    u"Мы шли по мосту рано утром, когда солнце поднималось над холмами. Деревья были зелёными, "
    u"улицы тихими, а вдали слышался звон колоколов. Потом мы пили чай и ели свежий хлеб с сыром.\n";
const char16_t* const kSpanish =
    u"El niño comió piña y bebió un café en la montaña mientras su abuela contaba historias del pueblo. "
    u"¿Quién sabe cuántos años tenía aquella casa? Nadie lo recordaba.\n";
const char16_t* const kCzech =
    u"Šli jsme přes most brzy ráno, když slunce vycházelo nad kopci. Stromy byly zelené, ulice tiché "
    u"a v dálce bylo slyšet zvonění zvonů. Potom jsme pili kávu a jedli čerstvý chléb se sýrem.\n";

const char16_t* const kEnglish = u"We crossed the bridge early in the morning, while the sun rose over the hills.\n";
const char16_t* const kEnglishQuotes =
    u"\u201cIt\u2019s late,\u201d she said \u2013 and we didn\u2019t argue. We\u2019ll see\u2026 "
    u"The \u2018old\u2019 house \u2014 John\u2019s \u2014 stood empty.\n";
const char16_t* const kJapanese = u"私たちは朝早く橋を渡り、丘の上に太陽が昇るのを見ました。\n";

Data encodedText(const char16_t* text, StringEncoding encoding) {
    auto data = String(text).dataUsingEncoding(encoding);
    EXPECT_TRUE(data.has_value());
    return data.value_or(Data());
}

Data withPrefix(std::string_view prefix, const Data& rest) {
    Data out = Data::fromString(prefix);
    out.appendData(rest);
    return out;
}

}  // namespace

struct DetectionCase {
    const char* name;
    Data bytes;
    std::optional<StringEncoding> expected;  // nil: the detector must fail
};

TEST(EncodingDetector, AnswersOnlyWhenSure) {
    const DetectionCase cases[] = {
        {"Utf8WithBom", withPrefix("\xEF\xBB\xBF", encodedText(kGerman, UTF8StringEncoding)), UTF8StringEncoding},
        {"Utf8WithoutBom", encodedText(kGerman, UTF8StringEncoding), UTF8StringEncoding},
        {"PureAscii", Data::fromString("plain words\n"), UTF8StringEncoding},
        {"Utf16LittleEndianBom", encodedText(kGerman, UTF16StringEncoding), UTF16StringEncoding},
        {"Utf16BigEndianBom", withPrefix("\xFE\xFF", encodedText(kGerman, UTF16BigEndianStringEncoding)),
         UTF16StringEncoding},
        {"Utf32Bom", encodedText(kRussian, UTF32StringEncoding), UTF32StringEncoding},
        {"Windows1251Russian", encodedText(kRussian, WindowsCP1251StringEncoding), WindowsCP1251StringEncoding},
        {"Koi8rRussian", encodedText(kRussian, KOI8RStringEncoding), KOI8RStringEncoding},
        // Western 8-bit and byte-order-less UTF-16 are left to the caller's scoring.
        {"MacRomanGerman", encodedText(kGerman, MacOSRomanStringEncoding), std::nullopt},
        // Guessed as Windows-1250, but read that way "ni–o" and "cafŽ" are no text.
        {"MacRomanSpanish", encodedText(kSpanish, MacOSRomanStringEncoding), std::nullopt},
        {"Windows1250Czech", encodedText(kCzech, WindowsCP1250StringEncoding), WindowsCP1250StringEncoding},
        {"Windows1252German", encodedText(kGerman, WindowsCP1252StringEncoding), std::nullopt},
        {"Latin1German", encodedText(kGerman, ISOLatin1StringEncoding), std::nullopt},
        // Without a mark, UTF-16 of mostly Latin text is known by where its zero
        // bytes stand (ASCII text of it is valid UTF-8 too); Cyrillic by its
        // few zero bytes beside the one high byte of its letters.
        {"Utf16LittleEndianWithoutBom", encodedText(kGerman, UTF16LittleEndianStringEncoding),
         UTF16LittleEndianStringEncoding},
        {"AsciiUtf16LittleEndianWithoutBom", encodedText(kEnglish, UTF16LittleEndianStringEncoding),
         UTF16LittleEndianStringEncoding},
        {"AsciiUtf16BigEndianWithoutBom", encodedText(kEnglish, UTF16BigEndianStringEncoding),
         UTF16BigEndianStringEncoding},
        {"CyrillicUtf16BigEndianWithoutBom", encodedText(kRussian, UTF16BigEndianStringEncoding),
         UTF16BigEndianStringEncoding},
        {"CyrillicUtf16LittleEndianWithoutBom", encodedText(kRussian, UTF16LittleEndianStringEncoding),
         UTF16LittleEndianStringEncoding},
        {"OddLengthIsNoUtf16", Data::fromString(std::string("a\0b\0c", 5)), std::nullopt},
        // Seven-bit escapes are valid ASCII: the escape sequences decide.
        {"Iso2022Jp", encodedText(kJapanese, ISO2022JPStringEncoding), ISO2022JPStringEncoding},
        {"EscapeWithoutDoubleByteSet", Data::fromString("a \x1B(B b\n"), UTF8StringEncoding},
        // Windows Latin 1 quotes and dashes at word edges are no Mac OS Roman
        // letters; Mac OS Roman's own quotes leave it to the scoring.
        {"Windows1252Quotes", encodedText(kEnglishQuotes, WindowsCP1252StringEncoding), WindowsCP1252StringEncoding},
        {"MacRomanQuotes", encodedText(kEnglishQuotes, MacOSRomanStringEncoding), std::nullopt},
        {"Empty", Data(), std::nullopt},
        {"BrokenBomText", Data::fromString("\xEF\xBB\xBF\xFF\xFE"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detected = EncodingDetector::standard().detect(c.bytes);
        ASSERT_EQ(detected.has_value(), c.expected.has_value());
        if (!detected) continue;
        EXPECT_EQ(detected->encoding, *c.expected);
        EXPECT_EQ(detected->text.utf16().find(u'\uFEFF'), std::u16string::npos);  // marks are not text
    }
}

// The choice made on a view of the bytes is the detector's answer: the text
// it decoded on the way, or the strict decoding in the encoding it names, or
// nothing; the common files (UTF-8, Windows Latin 1) are named undecoded.
TEST(EncodingDetector, ChoiceOnAViewIsTheDetectorsAnswer) {
    std::string randomBytes(5000, '\0');
    std::uint32_t state = 2024;
    for (char& c : randomBytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(0x20 + (state >> 24) % 0xE0);  // no control characters, no NUL
    }
    struct Case {
        const char* name;
        Data bytes;
        std::optional<StringEncoding> undecoded;  // the encoding named without decoding, where one must be
    };
    const Case cases[] = {
        {"Utf8WithBom", withPrefix("\xEF\xBB\xBF", encodedText(kGerman, UTF8StringEncoding)), UTF8StringEncoding},
        {"Utf8WithoutBom", encodedText(kGerman, UTF8StringEncoding), UTF8StringEncoding},
        {"Utf8CarriageReturns", Data::fromString("caf\xC3\xA9\r\nna\xC3\xAFve\rend\r"), UTF8StringEncoding},
        {"BrokenBomText", Data::fromString("\xEF\xBB\xBF\xFF\xFE"), UTF8StringEncoding},
        {"Windows1252Marks", Data::fromString("caf\xE9 \x93q\x94 \x97 x\r\nna\xEFve\rend\r"), WindowsCP1252StringEncoding},
        {"BrokenUtf8WithQuotes", Data::fromString("bad \xC3( utf8 \x93q\x94"), WindowsCP1252StringEncoding},
        {"Windows1252Quotes", encodedText(kEnglishQuotes, WindowsCP1252StringEncoding), std::nullopt},
        {"Windows1252German", encodedText(kGerman, WindowsCP1252StringEncoding), std::nullopt},
        {"Utf16Bom", encodedText(kGerman, UTF16StringEncoding), UTF16StringEncoding},
        {"Utf32Bom", encodedText(kRussian, UTF32StringEncoding), UTF32StringEncoding},
        {"Utf16WithoutBom", encodedText(kGerman, UTF16LittleEndianStringEncoding), std::nullopt},
        {"Windows1251Russian", encodedText(kRussian, WindowsCP1251StringEncoding), std::nullopt},
        {"Windows1250Czech", encodedText(kCzech, WindowsCP1250StringEncoding), std::nullopt},
        {"MacRomanSpanish", encodedText(kSpanish, MacOSRomanStringEncoding), std::nullopt},
        {"Iso2022Jp", encodedText(kJapanese, ISO2022JPStringEncoding), std::nullopt},
        {"Nul", Data::fromString(std::string("a\0b\x93", 4)), std::nullopt},
        {"Empty", Data(), std::nullopt},
        {"RandomHighBytes", Data::fromString(randomBytes), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = EncodingDetector::standard().detect(c.bytes);
        const auto choice = chooseStandardEncoding(c.bytes.bytes(), static_cast<std::size_t>(c.bytes.length()));
        if (c.undecoded) {
            EXPECT_EQ(choice.wholeIn, c.undecoded);
            EXPECT_FALSE(choice.decoded.has_value());
        }
        std::optional<DetectedText> chosen = choice.decoded;
        if (!chosen && choice.wholeIn) {
            if (auto text = String::stringWithData_encoding(c.bytes, *choice.wholeIn)) chosen = DetectedText{*text, *choice.wholeIn};
        }
        ASSERT_EQ(chosen.has_value(), expected.has_value());
        if (!chosen) continue;
        EXPECT_EQ(chosen->encoding, expected->encoding);
        EXPECT_EQ(chosen->text, expected->text);
    }
}

TEST(EncodingDetector, DecodesTrustedGuessesToTheOriginalText) {
    auto russian = EncodingDetector::standard().detect(encodedText(kRussian, WindowsCP1251StringEncoding));
    ASSERT_TRUE(russian.has_value());
    EXPECT_EQ(russian->text, String(kRussian));
    auto czech = EncodingDetector::standard().detect(encodedText(kCzech, WindowsCP1250StringEncoding));
    ASSERT_TRUE(czech.has_value());
    EXPECT_EQ(czech->text, String(kCzech));
}

// Code pages of Central and Eastern Europe put their quotes, dashes and
// ellipsis (and CP866 its capitals С to Ч) on the bytes of Windows Latin 1's
// typographic marks; those marks at word edges must not make them Western.
TEST(EncodingDetector, ReadsCodePagesWhoseMarksShareWindowsLatin1Bytes) {
    struct Case {
        const char* name;
        const char16_t* text;
        StringEncoding written;
    };
    const char16_t* const polish =
        u"„Nie spiesz się” – powiedziała babcia – „herbata jest jeszcze gorąca”. Rano przeszliśmy przez most, "
        u"gdy słońce wschodziło nad wzgórzami… Drzewa były zielone, ulice ciche, a z daleka słychać było dzwony. "
        u"Potem piliśmy kawę i jedliśmy świeży chleb z serem.\n";
    // Czech puts a no-break space after a one-letter preposition.
    const char16_t* const czech =
        u"Šli jsme přes most brzy ráno, když slunce vycházelo nad kopci. Stromy byly zelené, ulice tiché "
        u"a\u00A0v\u00A0dálce bylo slyšet zvonění zvonů. „Nespěchej,“ řekla babička, „čaj je ještě horký.“ "
        u"Potom jsme pili kávu a\u00A0jedli čerstvý chléb se sýrem.\n";
    const char16_t* const russian =
        u"«Не торопись, — сказала бабушка, — чай ещё горячий». Мы шли по мосту рано утром, когда солнце "
        u"поднималось над холмами… Деревья были зелёными, улицы тихими, а вдали слышался звон колоколов.\n";
    // С is 0x91 in CP866, a quote in Windows Latin 1.
    const char16_t* const russianLine = u"Старый Смотритель Самсон Вырин читал Сказки у окна.\n";
    const char16_t* const turkish =
        u"“Acele etmeyelim,” dedi büyükannem, “çay hâlâ sıcak.” Sabah erkenden yola çıktık; köprünün üzerinden "
        u"geçerken güneş tepelerin ardından yükseliyordu. Ağaçlar yemyeşildi, sokaklar sessizdi — uzaktan "
        u"yalnızca çan sesleri duyuluyordu…\n";
    // і, ї and є are box-drawing pieces in KOI8-R.
    const char16_t* const ukrainian =
        u"Ми йшли мостом рано вранці, коли сонце сходило над пагорбами. Дерева були зелені, вулиці тихі, а "
        u"здалеку було чути дзвін дзвонів. Потім ми пили чай і їли свіжий хліб із сиром, і всі раділи.\n";
    const char16_t* const lithuanian =
        u"Anksti ryte ėjome per tiltą, kai saulė kilo virš kalvų. Medžiai buvo žali, gatvės tylios, o iš tolo "
        u"girdėjosi varpų skambėjimas. „Neskubėk,“ pasakė močiutė, „arbata dar karšta.“ Paskui gėrėme kavą ir "
        u"valgėme šviežią duoną su sūriu.\n";
    const Case cases[] = {
        {"Windows1250PolishQuotesAndDashes", polish, WindowsCP1250StringEncoding},
        {"Windows1250CzechNoBreakSpaces", czech, WindowsCP1250StringEncoding},
        {"Windows1251RussianDashesAndEllipsis", russian, WindowsCP1251StringEncoding},
        {"Cp866RussianCapitals", russianLine, DOSRussianStringEncoding},
        // Guessed as ISO Latin 5, whose control characters stand where these quotes do.
        {"Windows1254TurkishQuotes", turkish, WindowsCP1254StringEncoding},
        {"Koi8uUkrainian", ukrainian, KOI8UStringEncoding},
        {"Windows1257LithuanianQuotes", lithuanian, WindowsBalticRimStringEncoding},
        {"Iso885913Lithuanian", lithuanian, ISOLatin7StringEncoding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detected = EncodingDetector::standard().detect(encodedText(c.text, c.written));
        ASSERT_TRUE(detected.has_value());
        EXPECT_EQ(detected->encoding, c.written);
        EXPECT_EQ(detected->text, String(c.text));
    }
}

// Plain seven-bit text is passed over eight bytes at a time: an escape
// sequence still decides at every place in a long text, and a Korean
// designation anywhere besides a Japanese one still leaves the bytes ASCII.
TEST(EncodingDetector, FindsEscapesAtEveryPlaceInLongSevenBitText) {
    const Data japanese = encodedText(kJapanese, ISO2022JPStringEncoding);
    for (std::size_t before = 0; before < 20; ++before) {
        for (std::size_t after : {0, 1, 7, 8, 9, 40}) {
            SCOPED_TRACE(::testing::Message() << before << " bytes before, " << after << " after");
            Data bytes = Data::fromString(std::string(before + 64, 'a'));
            bytes.appendData(japanese);
            bytes.appendData(Data::fromString(std::string(after, 'b')));
            auto detected = EncodingDetector::standard().detect(bytes);
            ASSERT_TRUE(detected.has_value());
            EXPECT_EQ(detected->encoding, ISO2022JPStringEncoding);

            Data both = Data::fromString(std::string(before, 'a') + "\x1B$)C" + std::string(after + 24, 'c'));
            both.appendData(japanese);
            detected = EncodingDetector::standard().detect(both);
            ASSERT_TRUE(detected.has_value());
            EXPECT_EQ(detected->encoding, UTF8StringEncoding);
        }
    }
}
