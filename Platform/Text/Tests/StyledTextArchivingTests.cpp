/*
 * Checks that styled text and the values it carries come back equal from a keyed archive. Each
 * test sends an object through roundTrip, which archives it with secure coding and decodes it
 * against the class list that the text library supplies. Whole text, single values and a font
 * unknown to the catalogue are covered, the last one expected to decode to a substitute and not to
 * fail.
 */
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/StyledTextCoding.hpp"

#include <gtest/gtest.h>

namespace {

// T is the class expected at the root; a base class such as ns::Object accepts any of its
// subclasses. Null means that either step failed, with the cause in error, and decoding is not
// tried when archiving gave no data.
template <class T>
std::shared_ptr<T> roundTrip(const ns::Id& root, ns::ErrorPtr* error) {
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(root, true, error);
    if (!data) return nullptr;
    return ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<T>(ui::styledTextArchiveClasses(), *data, error);
}

TEST(StyledTextArchive, StyledTextSurvivesArchivingUnchanged) {
    auto base = ui::Font::fontWithName_size("HelveticaNeue", 18);
    auto text = std::make_shared<ns::MutableAttributedString>(ns::String("Title\nH2O and a list\n"),
                                                              ns::Dictionary{{ns::FontAttributeName, base}});
    // The offsets count from the start of "Title\nH2O and a list\n": 0 to 4 is "Title", 7 the "2",
    // 10 to 12 "and", 14 the "a" and 16 to 19 "list". Several ranges overlap, so runs with
    // combined attributes are archived too. Changing the string means recounting them all.
    text->addAttribute_value_range(ns::FontAttributeName, ui::Font::fontWithName_size("HelveticaNeue-Bold", 24),
                                   ns::MakeRange(0, 5));
    text->addAttributes_range({{ns::SuperscriptAttributeName, -1}, {ns::FontAttributeName, base->fontWithSize(11)}},
                              ns::MakeRange(7, 1));
    text->addAttribute_value_range(ns::BackgroundColorAttributeName,
                                   ui::Color::colorWithRed_green_blue_alpha(0.075, 0.941, 0.075, 0.75), ns::MakeRange(10, 3));
    text->addAttribute_value_range(ns::ForegroundColorAttributeName, ui::Color::grayColor(), ns::MakeRange(0, 3));
    text->addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, ns::MakeRange(14, 1));
    auto list = ui::ParagraphStyle::defaultParagraphStyle()->mutableCopy();
    list->setFirstLineHeadIndent(3);
    list->setHeadIndent(38);
    // Falls between the default tabs at 84 and 112, so it is an addition to the twelve and the
    // decoded style must have 13.
    list->addTabStop(ui::TextTab::tabWithAlignment_location_options(ui::TextAlignmentRight, 100));
    text->addAttribute_value_range(ns::ParagraphStyleAttributeName, list, ns::MakeRange(6, 14));
    text->addAttribute_value_range(ns::LinkAttributeName, "https://example.org/", ns::MakeRange(16, 4));

    ns::ErrorPtr error;
    auto back = roundTrip<ns::AttributedString>(text, &error);
    ASSERT_TRUE(back) << (error ? error->description().UTF8String() : "");
    EXPECT_TRUE(back->isEqualToAttributedString(*text));
    // Compared as well as the content, so that text which came back cut into more or fewer runs
    // would be noticed.
    EXPECT_EQ(back->runs().count(), text->runs().count());
    auto style = back->attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, 8, nullptr).objectAs<ui::ParagraphStyle>();
    ASSERT_TRUE(style);
    // The style was stored as a mutable one, and the archive has to keep that class, not just
    // equal values.
    EXPECT_EQ(style->className(), ns::String("NSMutableParagraphStyle"));
    EXPECT_EQ(style->tabStops().size(), 13u);
}

TEST(StyledTextArchive, ValuesSurviveAsRoots) {
    struct Row {
        const char* name;
        ns::ObjectPtr value;
    };
    // The factories return pointers to const while the row holds a plain ObjectPtr, hence the
    // casts; the values are only read.
    const Row rows[] = {
        {"Font", std::const_pointer_cast<ui::Font>(ui::Font::fontWithName_size("Avenir-BlackOblique", 13.5))},
        {"RGB", std::const_pointer_cast<ui::Color>(ui::Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75))},
        {"Grey", std::const_pointer_cast<ui::Color>(ui::Color::colorWithWhite_alpha(0.25, 0.5))},
        {"Pattern", std::const_pointer_cast<ui::Color>(ui::Color::colorWithPatternImageNamed("paper"))},
        {"Tab", std::const_pointer_cast<ui::TextTab>(ui::TextTab::tabWithAlignment_location_options(ui::TextAlignmentCenter, 76))},
        {"DefaultStyle", std::const_pointer_cast<ui::ParagraphStyle>(ui::ParagraphStyle::defaultParagraphStyle())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ns::ErrorPtr error;
        auto back = roundTrip<ns::Object>(ns::Id(row.value), &error);
        ASSERT_TRUE(back) << (error ? error->description().UTF8String() : "");
        EXPECT_TRUE(back->isEqual(*row.value));
        // Decoding as ns::Object doesn't pin down the concrete class, so it is compared
        // separately.
        EXPECT_EQ(back->className(), row.value->className());
    }
}

TEST(StyledTextArchive, FontMissingFromCatalogueDecodesAsSystemFont) {
    // A font of another machine, as an archive written there would hold it.
    class ForeignFont final : public ns::Object, public ns::Coding {
    public:
        void encodeWithCoder(ns::KeyedArchiver& coder) const override {
            coder.encodeObject_forKey(ns::Id("Unheard-Of"), "NSName");
            coder.encodeDouble_forKey(21, "NSSize");
        }
        // The archive records this name for the object, which is how the data comes back as a
        // ui::Font although ForeignFont wrote it.
        ns::String className() const override { return u"UIFont"; }
    };
    ns::ErrorPtr error;
    auto back = roundTrip<ui::Font>(ns::Id(std::make_shared<ForeignFont>()), &error);
    ASSERT_TRUE(back);
    // Only the family is replaced; the archived size of 21 is kept.
    EXPECT_EQ(back->familyName(), ui::FontCatalog::cSystemFontFamilyName);
    EXPECT_EQ(back->pointSize(), 21);
}

}  // namespace
