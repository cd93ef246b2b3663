#include "Platform/Text/Font.hpp"

#include <gtest/gtest.h>

namespace {

using ui::Font;
using ui::FontDescriptor;

TEST(Font, LooksUpByPostScriptFullAndFamilyName) {
    struct Row {
        const char* name;
        const char* family;
        const char* face;
        const char* fontName;
    };
    const Row rows[] = {
        {"HelveticaNeue", "Helvetica Neue", "Regular", "HelveticaNeue"},
        {"Helvetica Neue", "Helvetica Neue", "Regular", "HelveticaNeue"},
        {"HelveticaNeue-BoldItalic", "Helvetica Neue", "Bold Italic", "HelveticaNeue-BoldItalic"},
        {"Helvetica Neue Bold", "Helvetica Neue", "Bold", "HelveticaNeue-Bold"},
        {"Avenir", "Avenir", "Roman", "Avenir-Roman"},
        {"Copperplate", "Copperplate", "Regular", "Copperplate"},
        {"OpenDyslexic-Regular", "OpenDyslexic", "Regular", "OpenDyslexic-Regular"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto font = Font::fontWithName_size(row.name, 17);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->familyName(), ns::String(row.family));
        EXPECT_EQ(font->faceName(), ns::String(row.face));
        EXPECT_EQ(font->fontName(), ns::String(row.fontName));
        EXPECT_EQ(font->pointSize(), 17);
    }
    EXPECT_FALSE(Font::fontWithName_size("NoSuchFont-Regular", 17));
}

TEST(Font, MissingFaceOrFamilyFallsBackToSystemFontWithAskedTraits) {
    struct Row {
        const char* family;
        const char* face;
        const char* expectedFontName;
    };
    const Row rows[] = {
        {"Avenir", "Oblique", "Avenir-Oblique"},           // present
        {"Avenir", "Italic", "SystemFont-Italic"},         // the family names its italics otherwise
        {"Avenir", "Bold", "SystemFont-Bold"},
        {"Helvetica", "Bold Italic", "SystemFont-BoldItalic"},
        {"Copperplate", "Light Oblique", "SystemFont-Italic"},
        {"No Such Family", "Regular", "SystemFont-Regular"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.family) + " " + row.face);
        auto descriptor = FontDescriptor::fontDescriptorWithFontAttributes(
            {{ui::FontDescriptorFamilyAttribute, row.family}, {ui::FontDescriptorFaceAttribute, row.face}});
        auto font = Font::fontWithDescriptor_size(descriptor, 20);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), ns::String(row.expectedFontName));
        EXPECT_EQ(font->pointSize(), 20);
    }
    auto substitute = Font::fontWithDescriptor_size(
        FontDescriptor::fontDescriptorWithFontAttributes({{ui::FontDescriptorFamilyAttribute, "Avenir"},
                                                          {ui::FontDescriptorFaceAttribute, "Italic"}}),
        20);
    EXPECT_EQ(substitute->familyName(), ui::FontCatalog::cSystemFontFamilyName);
}

TEST(Font, DescriptorTraitsSelectFacesOfTheFamily) {
    auto avenir = Font::fontWithName_size("Avenir-Roman", 12)->fontDescriptor();
    auto boldItalic = avenir.fontDescriptorWithSymbolicTraits(ui::FontDescriptorTraitBold | ui::FontDescriptorTraitItalic);
    ASSERT_TRUE(boldItalic);
    EXPECT_EQ(Font::fontWithDescriptor_size(*boldItalic, 0)->fontName(), ns::String("Avenir-HeavyOblique"));
    // A family that marks every face bold still answers its face named "Bold".
    auto superclarendon = Font::fontWithName_size("Superclarendon-Light", 12)->fontDescriptor();
    EXPECT_EQ(superclarendon.fontDescriptorWithSymbolicTraits(ui::FontDescriptorTraitBold)->fontName(),
              ns::String("Superclarendon-Bold"));
    // No italic face at all.
    auto copperplate = Font::fontWithName_size("Copperplate", 12)->fontDescriptor();
    EXPECT_FALSE(copperplate.fontDescriptorWithSymbolicTraits(ui::FontDescriptorTraitItalic));
}

TEST(Font, TraitsSizesAndValueEquality) {
    auto regular = Font::fontWithName_size("Superclarendon-Regular", 14);
    EXPECT_TRUE(regular->symbolicTraits() & ui::FontDescriptorTraitBold);  // as the family marks it
    EXPECT_EQ(regular->fontDescriptor().symbolicTraits(), regular->symbolicTraits());
    EXPECT_EQ(Font::fontWithName_size("HelveticaNeue-BoldItalic", 14)->symbolicTraits(),
              ui::FontDescriptorTraitBold | ui::FontDescriptorTraitItalic);

    auto a = Font::fontWithName_size("HelveticaNeue", 17);
    auto b = Font::fontWithName_size("Helvetica Neue", 17);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_TRUE(ns::Id(a) == ns::Id(b));
    EXPECT_FALSE(a->isEqual(*a->fontWithSize(18)));
    EXPECT_FALSE(a->isEqual(*Font::fontWithName_size("HelveticaNeue-Bold", 17)));

    EXPECT_EQ(Font::fontWithName_size("Courier", 0)->pointSize(), Font::cDefaultPointSize);
    EXPECT_EQ(a->fontWithSize(0)->pointSize(), 17);
    EXPECT_EQ(Font::fontWithDescriptor_size(a->fontDescriptor(), 0)->pointSize(), 17);
}

TEST(Font, FamilyListLeavesOutTheSystemFont) {
    auto families = Font::familyNames();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(std::count(families.begin(), families.end(), ns::String("Helvetica Neue")), 1);
    EXPECT_EQ(std::count(families.begin(), families.end(), ui::FontCatalog::cSystemFontFamilyName), 0);
    EXPECT_EQ(Font::fontNamesForFamilyName("Helvetica"),
              (std::vector<ns::String>{"Helvetica", "Helvetica-Oblique", "Helvetica-Light", "Helvetica-LightOblique",
                                       "Helvetica-Bold", "Helvetica-BoldOblique"}));
    EXPECT_TRUE(Font::fontNamesForFamilyName("Nothing").empty());
}

}  // namespace
