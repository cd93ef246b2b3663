/*
 * Checks family conversion, derived bold and italic faces, trait queries and the font listing
 * against real named fonts. The conversions are rows of a table that one test walks, comparing
 * face name, size and log output; the derived faces have a second table inside their own test.
 * Fonts come in by exact face name through one helper. Expected log output is read from a capture
 * object that has to exist before the tested call runs.
 */
#include "Platform/Testing/LogCapture.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using UIFont_NYXAdditions::convertToFontWithFamilyName_andSize;
using UIFont_NYXAdditions::getBoldFont;
using UIFont_NYXAdditions::getBoldItalicsFont;
using UIFont_NYXAdditions::getItalicsFont;
using UIFont_NYXAdditions::hasTrait;
using UIFont_NYXAdditions::isBold;
using UIFont_NYXAdditions::isItalic;
using UIFont_NYXAdditions::logAvailableFonts;

// The check is non-fatal because gtest's ASSERT macros return without a value and so can't be used
// in a function that returns one. The name is streamed so that a failed lookup tells which font it
// was.
ui::FontPtr namedFont(const char* name, double size = 17) {
    auto found = ui::Font::fontWithName_size(name, size);
    EXPECT_TRUE(found) << name;
    return found;
}

// One conversion: the face `source`, moved to `family`, must come out as the face `expected`.
// `name` only labels failures.
struct ConversionCase {
    const char* name;
    const char* source;
    const char* family;
    const char* expected;
    const char* logLine;  // null: nothing logged
};

// Families name like faces differently, so the italic of HelveticaNeue must become Avenir-Oblique
// but Helvetica-LightOblique. Superclarendon-Regular carries the bold trait, as TraitTests shows,
// yet has to convert as not bold. The two rows with a log line end in a system font that still
// keeps the traits of the source.
const ConversionCase kConversions[] = {
    {"BoldItalicToHelveticaAsksBoldOblique", "HelveticaNeue-BoldItalic", "Helvetica", "Helvetica-BoldOblique", nullptr},
    {"ItalicToHelveticaAsksLightOblique", "HelveticaNeue-Italic", "Helvetica", "Helvetica-LightOblique", nullptr},
    {"RegularToAvenirAsksRoman", "HelveticaNeue", "Avenir", "Avenir-Roman", nullptr},
    {"RegularToIowanAsksRoman", "HelveticaNeue", "Iowan Old Style", "IowanOldStyle-Roman", nullptr},
    {"ItalicObliqueAtFirstRetry", "HelveticaNeue-Italic", "Avenir", "Avenir-Oblique", nullptr},
    {"BoldBlackAtSecondRetry", "HelveticaNeue-Bold", "Avenir", "Avenir-Black", nullptr},
    {"BoldItalicBlackOblique", "HelveticaNeue-BoldItalic", "Avenir", "Avenir-BlackOblique", nullptr},
    {"BoldItalicCourierBoldOblique", "HelveticaNeue-BoldItalic", "Courier", "Courier-BoldOblique", nullptr},
    {"SuperclarendonRegularCountsAsNotBold", "Superclarendon-Regular", "Helvetica Neue", "HelveticaNeue", nullptr},
    {"SuperclarendonItalicCountsAsItalicOnly", "Superclarendon-Italic", "Helvetica Neue", "HelveticaNeue-Italic", nullptr},
    {"SuperclarendonBoldStaysBold", "Superclarendon-Bold", "Helvetica Neue", "HelveticaNeue-Bold", nullptr},
    {"MissingItalicLogsTheTrouble", "HelveticaNeue-Italic", "Copperplate", "SystemFont-Italic",
     "A font is causing trouble: Converting 'HelveticaNeue-Italic' to 'Copperplate' with 'Oblique' = 'SystemFont-Italic'"},
    {"UnknownFamilyLogsAfterAllRetries", "HelveticaNeue-BoldItalic", "Nowhere", "SystemFont-BoldItalic",
     "A font is causing trouble: Converting 'HelveticaNeue-BoldItalic' to 'Nowhere' with 'Black Italic' = "
     "'SystemFont-BoldItalic'"},
};

TEST(FontFaces, ConvertsToFamilyWithRetriesOfFaceNames) {
    for (const auto& row : kConversions) {
        SCOPED_TRACE(row.name);
        // A new capture for each row keeps the lines of one conversion from counting against the
        // next.
        ns::testing::LogCapture log;
        // The source is made at the default 17 points and 20 is asked for, so the size check below
        // shows that the argument wins over the source's size.
        auto converted = convertToFontWithFamilyName_andSize(*namedFont(row.source), ns::String(row.family), 20);
        EXPECT_EQ(converted->fontName(), ns::String(row.expected));
        EXPECT_EQ(converted->pointSize(), 20);
        if (row.logLine) {
            // The whole list is compared, so a second line, such as one for each retry, would fail
            // as well.
            EXPECT_EQ(log.lines(), std::vector<std::string>{row.logLine});
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// Without a family the font's own one is used, and size 0 stands for the source's size, here 13,
// not for a font of no height. The weight must survive too: Avenir-Heavy has to come back bold,
// though its exact face isn't pinned.
TEST(FontFaces, NilFamilyAndZeroSizeKeepTheFont) {
    auto converted = convertToFontWithFamilyName_andSize(*namedFont("Avenir-Heavy", 13), std::nullopt, 0);
    EXPECT_EQ(converted->familyName(), ns::String("Avenir"));
    EXPECT_EQ(converted->pointSize(), 13);
    EXPECT_TRUE(isBold(*converted));
}

// The derived traits replace those of the source and aren't added to them: bold asked of
// HelveticaNeue-BoldItalic drops the italic and gives HelveticaNeue-Bold. Both traits are checked
// in each row to catch a leftover one.
TEST(FontFaces, DerivedFacesHaveExactlyTheirTraits) {
    struct Row {
        const char* source;
        // The three functions share this signature, so a row can name the one it tests.
        ui::FontPtr (*derive)(const ui::Font&);
        bool bold, italic;
        const char* expected;
    };
    const Row rows[] = {
        {"HelveticaNeue-BoldItalic", getBoldFont, true, false, "HelveticaNeue-Bold"},
        {"HelveticaNeue-BoldItalic", getItalicsFont, false, true, "HelveticaNeue-Italic"},
        {"HelveticaNeue", getBoldItalicsFont, true, true, "HelveticaNeue-BoldItalic"},
        {"Avenir-Roman", getBoldFont, true, false, "Avenir-Black"},
        {"Avenir-Roman", getItalicsFont, false, true, "Avenir-Oblique"},
        {"Helvetica", getItalicsFont, false, true, "Helvetica-LightOblique"},
        {"Courier", getBoldItalicsFont, true, true, "Courier-BoldOblique"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.source) + " -> " + row.expected);
        auto derived = row.derive(*namedFont(row.source, 15));
        EXPECT_EQ(derived->fontName(), ns::String(row.expected));
        EXPECT_EQ(isBold(*derived), row.bold);
        EXPECT_EQ(isItalic(*derived), row.italic);
        // The size 15 differs from the helper's default of 17 and must be carried over, as
        // `derive` takes no size.
        EXPECT_EQ(derived->pointSize(), 15);
    }
}

TEST(FontFaces, TraitTests) {
    EXPECT_TRUE(isBold(*namedFont("Superclarendon-Bold")));
    EXPECT_FALSE(isBold(*namedFont("Superclarendon-Regular")));
    // hasTrait reports the bold trait where isBold just above says no, so the two can't be swapped
    // for each other.
    EXPECT_TRUE(hasTrait(*namedFont("Superclarendon-Regular"), ui::FontDescriptorTraitBold));
    EXPECT_TRUE(hasTrait(*namedFont("HelveticaNeue-BoldItalic"), ui::FontDescriptorTraitBold | ui::FontDescriptorTraitItalic));
    // A mask of several traits asks for all of them together; bold alone doesn't satisfy bold and
    // italic.
    EXPECT_FALSE(hasTrait(*namedFont("HelveticaNeue-Bold"), ui::FontDescriptorTraitBold | ui::FontDescriptorTraitItalic));
    // An empty mask asks for nothing, so it holds even for a plain face.
    EXPECT_TRUE(hasTrait(*namedFont("Courier"), 0));
}

TEST(FontFaces, LogsEveryFamilyWithItsFontNames) {
    ns::testing::LogCapture log;
    logAvailableFonts();
    auto lines = log.lines();
    // Family lines have no indent and font lines have two spaces, so this exact match finds the
    // family and not the font of the same name.
    auto family = std::find(lines.begin(), lines.end(), "Copperplate");
    ASSERT_NE(family, lines.end());
    EXPECT_EQ(std::vector<std::string>(family, family + 4),
              (std::vector<std::string>{"Copperplate", "  Copperplate", "  Copperplate-Light", "  Copperplate-Bold"}));
}

}  // namespace
