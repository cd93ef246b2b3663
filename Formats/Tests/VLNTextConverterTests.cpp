// The document converter's content and archive: the round trip, archives of
// older versions and of the wrong shape, copies and the content invariants.
#include "ConverterTestSupport.hpp"

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <gtest/gtest.h>

namespace {

// An archive object written field by field, for archives of other versions.
class HandWrittenArchive final : public ns::Object, public ns::Coding {
public:
    // Takes the exact keys and values to archive, so a test can leave fields out or give them the
    // wrong type, which a real converter would not write.
    explicit HandWrittenArchive(ns::Dictionary fields) : fields_(std::move(fields)) {}
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        // Each field is written under its own key, just as the dictionary has it, without any
        // check of its type.
        for (const auto& [key, value] : fields_) coder.encodeObject_forKey(value, key);
    }
    // The archive carries the converter's class name, so reading it back creates a
    // VLNTextConverter from these fields and not an object of this class.
    ns::String className() const override { return cVLNTextConverterClassName; }

private:
    ns::Dictionary fields_;
};

class VLNTextConverterTest : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        // Reading an archive finds the class by its name, so it has to be registered before the
        // first test unarchives one.
        VLNTextConverter::registerArchiveClass();
    }
    // Archives with secure coding required. A failure is recorded with EXPECT, because ASSERT
    // cannot be used in a function that returns a value. The empty data returned then makes the
    // caller's check on the unarchived object fail as well.
    static ns::Data archive(const ns::Id& root) {
        ns::ErrorPtr error;
        auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(root, true, &error);
        EXPECT_TRUE(data) << (error ? error->description().UTF8String() : "");
        return data.value_or(ns::Data());
    }
    // The error is not passed on: a failed read shows as a null pointer, which the callers assert
    // on before they use it.
    static VLNTextConverterObjectPtr unarchive(const ns::Data& data) {
        ns::ErrorPtr error;
        return ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<VLNTextConverter>({cVLNTextConverterClassName},
                                                                                             data, &error);
    }
    // Gives a converter that already holds styled text and a base font, the starting state for
    // archiving and copying.
    static VLNTextConverterObjectPtr editable(const std::string& markup) {
        auto converter = std::make_shared<VLNTextConverter>();
        converter->updateAttributedString_withBaseFont(styled(markup), settingsFont());
        return converter;
    }
};

TEST_F(VLNTextConverterTest, ArchiveRoundTripKeepsContentAndDropsWorkingState) {
    auto source = editable("# Head\n**bold** and {green#marked#}");
    // This and the next two values belong to the document and have to survive the archive.
    source->setPDocumentType(ui::HTMLTextDocumentType);
    source->setPStyleIsLossy(true);
    source->setPMarkerColors(ns::Dictionary{{u"#FF0000", ns::Id(ns::Integer(3))}});
    // The raw note and the cancel flag describe an import in progress. They are set here so that
    // their absence after reading means something.
    source->setPRaw(ns::MutableString(u"working"));
    source->pImportCancel() = true;

    auto back = unarchive(archive(ns::Id(source)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pContentType(), VLNContentTypeStyledText);
    ASSERT_TRUE(back->getAttributedString());
    EXPECT_TRUE(back->getAttributedString()->isEqualToAttributedString(*source->getAttributedString()));
    ASSERT_TRUE(back->getBaseFont());
    EXPECT_TRUE(back->getBaseFont()->isEqualToFont(*settingsFont()));
    EXPECT_EQ(*back->pDocumentType(), ui::HTMLTextDocumentType);
    EXPECT_TRUE(back->pStyleIsLossy());
    EXPECT_FALSE(back->pContentIsLossy());
    ASSERT_TRUE(back->pMarkerColors());
    EXPECT_EQ(back->pMarkerColors()->at(u"#FF0000").integerValue(), 3);
    // A restored converter starts without a raw note and not cancelled. A kept cancel flag would
    // carry over to an import that nobody has stopped.
    EXPECT_FALSE(back->pRaw());
    EXPECT_FALSE(back->pImportCancel());
}

TEST_F(VLNTextConverterTest, OlderAndMisshapenArchivesReadAsDefaults) {
    const ns::Id text(std::make_shared<ns::AttributedString>(u"kept"));
    struct Case {
        const char* name;
        ns::Dictionary fields;
        ns::Integer contentType;
        bool hasText;
    };
    // Type and text are checked against each other. Type 2 without a text falls back to none, and
    // type 1, a preview, gives up a text it should not have. A missing type or the unknown 7 reads
    // as none, but the text is kept. Values of the wrong kind are dropped and not converted: the
    // string "2" is no content type and "YES" does not set the flag.
    const Case cases[] = {
        {"NoContentType", {{cVLN_PropertyKey_Attributed, text}}, VLNContentTypeNone, true},
        {"EditableWithoutText", {{cVLN_PropertyKey_ContentType, ns::Id(ns::Integer(2))}}, VLNContentTypeNone, false},
        {"PreviewHoldsNoText", {{cVLN_PropertyKey_ContentType, ns::Id(ns::Integer(1))}, {cVLN_PropertyKey_Attributed, text}},
         VLNContentTypePreview, false},
        {"UnknownContentType", {{cVLN_PropertyKey_ContentType, ns::Id(ns::Integer(7))}, {cVLN_PropertyKey_Attributed, text}},
         VLNContentTypeNone, true},
        {"WrongValueTypes",
         {{cVLN_PropertyKey_ContentType, ns::Id(ns::String(u"2"))},
          {cVLN_PropertyKey_Attributed, ns::Id(ns::String(u"text"))},
          {cVLN_PropertyKey_BaseFont, ns::Id(ns::Integer(12))},
          {cVLN_PropertyKey_DocumentType, ns::Id(ns::Integer(1))},
          {cVLN_PropertyKey_StyleIsLossy, ns::Id(ns::String(u"YES"))},
          {cVLN_PropertyKey_MarkerColors, ns::Id(ns::String(u"#FF0000"))}},
         VLNContentTypeNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto back = unarchive(archive(ns::Id(std::make_shared<HandWrittenArchive>(c.fields))));
        // Even the archive with nothing but wrong types must give an object. Bad fields cost their
        // own value and not the whole document.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pContentType(), c.contentType);
        // The cast turns the pointer into a bool, since a shared pointer does not convert to one
        // implicitly in this comparison.
        EXPECT_EQ(static_cast<bool>(back->getAttributedString()), c.hasText);
        EXPECT_FALSE(back->pStyleIsLossy());
        EXPECT_FALSE(back->pMarkerColors());
    }
}

TEST_F(VLNTextConverterTest, CopyOwnsItsText) {
    auto source = editable("one two");
    auto copy = source->copyWithZone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    // The accessor gives the copy's own text, and the cast works because that text is mutable. The
    // test needs this to change the copy from outside.
    auto live = std::dynamic_pointer_cast<ns::MutableAttributedString>(copy->getAttributedString());
    ASSERT_TRUE(live);
    live->appendAttributedString(ns::AttributedString(u" three"));
    EXPECT_EQ(*copy->getPlainString(), ns::String(u"one two three"));  // the accessor gives the live text
    // If the two shared one text, the source would now read "one two three" as well.
    EXPECT_EQ(*source->getPlainString(), ns::String(u"one two"));
}

TEST_F(VLNTextConverterTest, PreviewHasNoTextUntilUpdated) {
    VLNTextConverter content;
    content.updateAttributedString_withBaseFont(styled("x"), settingsFont());
    // Discards the text and the base font together, so no font is left that belongs to a text no
    // longer there.
    content.setPreviewContent();
    EXPECT_EQ(content.pContentType(), VLNContentTypePreview);
    EXPECT_FALSE(content.getPlainString().has_value());
    EXPECT_FALSE(content.getBaseFont());

    // Setting a text is the way back from preview: it changes the content type along with the
    // text.
    content.updateAttributedString_withBaseFont(styled("now editable"), settingsFont());
    EXPECT_EQ(content.pContentType(), VLNContentTypeStyledText);
    EXPECT_EQ(*content.getPlainString(), ns::String(u"now editable"));
}

TEST_F(VLNTextConverterTest, ArchivesAsTheDocumentStoresContentObject) {
    // The store decodes its converter attribute as a content object of this name.
    auto source = editable("stored");
    // Archived through a pointer to the general content type. The archive must still record the
    // concrete class, or reading could not create the right object.
    VLNTextConverterPtr asContent = source;
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(asContent), true, &error);
    ASSERT_TRUE(data);
    // Two class names are allowed and the result is asked for as the general type, so the caller
    // need not know which of the two the archive holds.
    auto back = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<VLNTextConverting>(
        {cVLNTextConverterClassName, u"VLNPlainTextConverter"}, *data, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getAttributedString()->string(), u"stored");
}

}  // namespace
