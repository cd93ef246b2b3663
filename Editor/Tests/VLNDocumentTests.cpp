/*
 * Checks the values a document derives from its linked file, the list of closed documents, the
 * export chosen for a storage type and the archived fields read back from the store. These tests
 * insert objects into the fixture's context, and only the archive test saves and resets it, to
 * force a fresh read. The geometry test needs no store: it calls the free functions that parse
 * stored ranges, sizes and points, so it is a plain TEST.
 */
#include "Editor/Store/VLNStoredGeometry.hpp"
#include "Editor/Tests/EditorStoreFixture.hpp"

namespace {

class VLNDocumentTest : public EditorStoreTest {
protected:
    VLNDocumentPtr document() { return VLNDocument::insertIntoManagedObjectContext(context); }
};

TEST_F(VLNDocumentTest, DerivedValuesComeFromTheLinkedFile) {
    auto unlinked = document();
    EXPECT_EQ(unlinked->pDisplayName(), ns::String(u"Untitled"));
    EXPECT_FALSE(unlinked->pModificationDate());
    EXPECT_FALSE(unlinked->pDXStorageType());
    EXPECT_FALSE(unlinked->pPath());
    // Without a converter there is nothing to edit; the end of the test shows the same check
    // turning true once a converter with styled text is set.
    EXPECT_FALSE(unlinked->pIsEditable());

    auto file = localFile("Letters/May.md");
    file->setPModificationDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(1000));
    file->setPSizeInBytes(42);
    auto linked = pageWithFile(0, file)->pDocument();
    EXPECT_EQ(linked->pDisplayName(), ns::String(u"May.md"));
    EXPECT_EQ(linked->pDXStorageType(), DXStorageTypeLocal);
    // This is the readable path with its leading slash, not the item's own path "Letters/May.md".
    EXPECT_EQ(linked->pDXPath(), ns::String(u"/Letters/May.md"));
    EXPECT_EQ(linked->pSizeInBytes(), ns::UInteger{42});
    EXPECT_EQ(linked->pModificationDate(), ns::Date::dateWithTimeIntervalSinceReferenceDate(1000));
    // A name set on the document wins over the file's name, which in turn wins over "Untitled".
    linked->setPName(ns::String(u"Given"));
    EXPECT_EQ(linked->pDisplayName(), ns::String(u"Given"));
    linked->setPRelativePath(ns::String(u"Auto-Backups/X.md"));
    // The relative path is resolved against the Documents folder; the linked file's path plays no
    // part in it.
    EXPECT_EQ(linked->pPath(), documents("Auto-Backups/X.md"));

    linked->setPTextConverter(RecordingConverter::withText("x"));
    EXPECT_TRUE(linked->pIsEditable());
}

TEST_F(VLNDocumentTest, ClosedDocumentsComeNewestFirst) {
    // Has no close date, so it must stay out of the result.
    auto open = document();
    // The older one is inserted first, so insertion order alone would give the wrong answer.
    auto older = document(), newer = document();
    older->setPCloseDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(10));
    newer->setPCloseDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(20));
    auto closed = VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context);
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, (std::vector<VLNDocumentPtr>{newer, older}));
    // A null context gives an empty optional, which differs from an empty list of closed
    // documents.
    EXPECT_FALSE(VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(nullptr));
}

TEST_F(VLNDocumentTest, TheStorageTypeArgumentDecidesTheSavedContents) {
    auto linked = pageWithFile(0, localFile("a.txt"))->pDocument();
    EXPECT_FALSE(linked->contentsForSavingToStorageType(DXStorageTypeLocal));  // no converter
    auto converter = RecordingConverter::withText("hello");
    linked->setPTextConverter(converter);
    // The linked file is a local one, yet the Evernote argument gets note markup: the argument
    // decides, not the file's own storage type.
    EXPECT_EQ(linked->contentsForSavingToStorageType(DXStorageTypeEvernote)->asStringView(), "ENML:hello");
    EXPECT_EQ(linked->contentsForSavingToStorageType(DXStorageTypeDropbox)->asStringView(), "TXT:hello");
    // One entry per request shows that only the matching export is produced each time.
    EXPECT_EQ(converter->calls, (std::vector<std::string>{"enml", "txt"}));
}

TEST_F(VLNDocumentTest, StoredArchivesComeBackTypedOrEmpty) {
    auto stored = document();
    stored->setPTextConverter(RecordingConverter::withText("kept"));
    stored->setPLastError(ns::Error::errorWithDomain_code_message(u"Test", 6, u"gone"));
    auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
    remote->setPRemoteFile(localFile("a.txt"));
    // An explicit 0 is stored here to show below that it reads back as an empty value.
    remote->setPEncoding(0);
    stored->setPRemoteDocument(remote);
    // This document gets its value by key, because the typed setter accepts nothing but a
    // converter.
    auto wrong = document();
    // A storage item where the converter belongs: read back as an empty field.
    wrong->setValue_forKey(ns::Id(localFile("b.txt")), u"pTextConverter");
    ASSERT_TRUE(save());
    // Drops the objects in memory, so the fetch has to decode the archives from the store instead
    // of returning the same instances.
    context->reset();

    auto documents = VLNDocument::fetchAllFromManagedObjectContext(context).value();
    ASSERT_EQ(documents.size(), 2u);
    // The fetch promises no order, so the two are told apart by the remote document, which only
    // the first one has.
    auto back = documents[0]->pRemoteDocument() ? documents[0] : documents[1];
    auto other = back == documents[0] ? documents[1] : documents[0];
    ASSERT_TRUE(back->pTextConverter());
    EXPECT_EQ(back->pTextConverter()->getAttributedString()->string(), ns::String(u"kept"));
    ASSERT_TRUE(back->pLastError());
    EXPECT_EQ(back->pLastError()->code(), 6);
    EXPECT_EQ(back->pRemoteDocument()->pRemoteFile()->pPath(), ns::String(u"a.txt"));
    EXPECT_FALSE(back->pRemoteDocument()->pEncoding()) << "a stored 0 means no known encoding";
    EXPECT_EQ(other->pTextConverter(), nullptr);
}

struct GeometryCase {
    const char* text;
    // nullopt means the text is refused; Range::none() is a successful read of the "not found"
    // range.
    std::optional<ns::Range> range;
    // Kept apart from the range because a size takes values a range cannot hold: "{1.5, 2}" is a
    // valid size, but a range needs whole numbers.
    bool sizeReadable;
};

TEST(VLNStoredGeometry, ReadsOnlyWellFormedFiniteValues) {
    const GeometryCase cases[] = {
        {"{3, 5}", ns::MakeRange(3, 5), true},
        {"{3,5}", ns::MakeRange(3, 5), true},
        {"{9223372036854775807, 0}", ns::Range::none(), true},
        {"{18446744073709551615, 1}", std::nullopt, true},  // overflows a range; a size may be that large
        {"{9223372036854775807, 1}", std::nullopt, true},   // end past the largest index
        {"{-1, 2}", std::nullopt, false},
        {"{1.5, 2}", std::nullopt, true},
        {"{1, 2, 3}", std::nullopt, false},
        {"1, 2", std::nullopt, false},
        {"{1, }", std::nullopt, false},
        {"{nan, 2}", std::nullopt, false},
        {"{1e999, 2}", std::nullopt, false},
        {"", std::nullopt, false},
    };
    // Both readers get the same text. "{9223372036854775807, 0}" still ends at the largest index
    // and is read, while a length of 1 would end past it. "{1e999, 2}" exceeds the largest double,
    // so it is not finite and both refuse it.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VLNRangeFromStoredString(ns::String(row.text)), row.range);
        EXPECT_EQ(VLNSizeFromStoredString(ns::String(row.text)).has_value(), row.sizeReadable);
    }
    // A point may have negative coordinates, whereas the row "{-1, 2}" is refused as a size.
    EXPECT_EQ(VLNPointFromStoredString(ns::String("{-4.5, 10}")), (ns::Point{-4.5, 10}));
    // An absent string is treated like a malformed one.
    EXPECT_FALSE(VLNRangeFromStoredString(std::nullopt));
}

}  // namespace
