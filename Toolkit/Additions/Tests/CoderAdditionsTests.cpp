/*
 * Sends a record through a keyed archive and back to check the typed decoding helpers. Record
 * writes four keys in encodeWithCoder and reads them in its decoding constructor, which also asks
 * for a key that was not written and for one under the wrong type. The class has to be registered
 * under its name before the archive is read.
 */
#include "Platform/Text/Font.hpp"
#include "Toolkit/Additions/NSCoder+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

// An archived record with a range, a text, a styled text and a list.
class Record final : public ns::Object, public ns::Coding {
public:
    Record() = default;
    // Reads "name" twice, as a string and as an array; the second must come back empty rather than
    // as a converted value.
    explicit Record(ns::KeyedUnarchiver& coder)
        : range(NSCoder_NYXAdditions::decodeRangeForKey(coder, "range")),
          missingRange(NSCoder_NYXAdditions::decodeRangeForKey(coder, "no such key")),
          name(NSCoder_NYXAdditions::decodeStringForKey(coder, "name")),
          nameAsArray(NSCoder_NYXAdditions::decodeArrayForKey(coder, "name")),
          styled(NSCoder_NYXAdditions::decodeAttributedStringForKey(coder, "styled")),
          items(NSCoder_NYXAdditions::decodeArrayForKey(coder, "items")) {}
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        NSCoder_NYXAdditions::encodeRange_forKey(coder, range, "range");
        coder.encodeObject_forKey(ns::Id(name), "name");
        coder.encodeObject_forKey(ns::Id(styled), "styled");
        coder.encodeObject_forKey(ns::Id(items), "items");
    }
    ns::String className() const override { return u"Record"; }

    ns::Range range;
    // Applies to a default-built record. The decoding constructor initialises the member itself,
    // so the (0, 0) expected later comes from decodeRangeForKey.
    ns::Range missingRange{9, 9};
    std::optional<ns::String> name;
    std::optional<ns::Array> nameAsArray;
    ns::AttributedStringPtr styled;
    std::optional<ns::Array> items;
};

TEST(CoderAdditions, TypedValuesComeBackOnlyAsTheirClass) {
    // Being static, it registers once per process. The name must be the one className answers.
    static const bool registered = ns::KeyedUnarchiver::registerClass<Record>(u"Record");
    (void)registered;
    auto record = std::make_shared<Record>();
    record->range = ns::MakeRange(3, 14);
    record->name = ns::String("notes");
    // The font attribute puts an object of a further class inside the styled text, so decoding
    // covers nested values too.
    record->styled = std::make_shared<ns::AttributedString>(
        "bold", ns::Dictionary{{ns::FontAttributeName, ui::Font::fontWithName_size("HelveticaNeue-Bold", 18)}});
    record->items = ns::Array{1, "two"};

    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(record, true, &error);
    // Stops here on failure, because the data is dereferenced below.
    ASSERT_TRUE(data);
    // Only the record is listed: the styled text is allowed by its own key.
    auto back = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<Record>({u"Record"}, *data, &error);
    ASSERT_TRUE(back) << (error ? error->description().UTF8String() : "");
    EXPECT_EQ(back->range, ns::MakeRange(3, 14));
    EXPECT_EQ(back->missingRange, ns::MakeRange(0, 0));
    EXPECT_EQ(back->name, ns::String("notes"));
    EXPECT_FALSE(back->nameAsArray);
    ASSERT_TRUE(back->styled);
    // Decoding builds a new object, so the contents are compared, not the pointers.
    EXPECT_TRUE(back->styled->isEqualToAttributedString(*record->styled));
    EXPECT_EQ(back->items, (ns::Array{1, "two"}));
}

}  // namespace
