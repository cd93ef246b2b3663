/*
 * Checks how file and folder items compare, copy and survive being archived. Small builders make
 * the items in memory, and the only thing read from disk is one golden archive in the test data.
 * Most archive tests send an item through archivedDataWithItem and back through
 * itemWithArchivedData, then compare field by field; damaged and hand-written bytes enter at the
 * second of these steps. The golden test talks to the archiver and unarchiver directly because its
 * root is an array. Each test builds its own items, so the order of tests does not matter.
 */
#include "Platform/Testing/TestData.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <gtest/gtest.h>

using ns::Id;
using ns::String;

namespace {

// Derives the display path by putting a slash before the path, so "A/B" shows as "/A/B". Equality
// ignores that field, which is why tests of equality may pass paths that already begin with a
// slash.
DXFolderPtr makeFolder(const char* name, const char* path, DXFolderPtr parent, const DXStorageType& type = DXStorageTypeLocal) {
    auto item = std::make_shared<DXFolder>();
    item->setPStorageType(type);
    item->setPName(String(name));
    item->setPPath(String(path));
    item->setPHumanRedablePath(String("/").stringByAppendingString(path));
    item->setPParent(std::move(parent));
    return item;
}

// Leaves display path, dates, size and extras unset. The archive test relies on this when it
// expects an item without them to come back without them.
DXFilePtr makeFile(const char* name, const char* path, const DXStorageType& type, DXFolderPtr parent = nullptr) {
    auto item = std::make_shared<DXFile>();
    item->setPStorageType(type);
    item->setPName(String(name));
    item->setPPath(String(path));
    item->setPParent(std::move(parent));
    return item;
}

// A file in C inside B inside A inside the storage root, with every field set.
DXFilePtr fileInDeepFolder() {
    auto root = makeFolder("Documents", "", nullptr);
    root->setPHumanRedablePath(String("/"));
    // Built from the inside out: A gets root as its parent, B gets A and C gets B. Walking up from
    // the file therefore gives C, B, A, Documents.
    auto c = makeFolder("C", "A/B/C", makeFolder("B", "A/B", makeFolder("A", "A", root)));
    auto item = makeFile("notes.txt", "A/B/C/notes.txt", DXStorageTypeLocal, c);
    item->setPHumanRedablePath(String("/A/B/C/notes.txt"));
    item->setPCreationDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(600000000));
    // The half second makes the round trip fail if dates are cut to whole seconds.
    item->setPModificationDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(600000123.5));
    item->setPSizeInBytes(4096);
    // The extras hold a URL next to a string, so the archive has to carry more than one kind of
    // value in them.
    item->setPExtra(ns::Dictionary{{DXDropboxStorageExtraKeyRevision, Id("rev-1")},
                                   {DXFileExtraKeyURL, Id(ns::URL::URLWithString("file:///x/notes.txt"))}});
    return item;
}

TEST(DXItem, EqualityComparesStorageNameAndPathOnly) {
    struct Case {
        const char* name;
        DXFilePtr a, b;
        bool equal;
    };
    // Agrees with its partner in storage, name and path, and differs in parent, size, display path
    // and extras. If equality looked at one of those too, the pair would stop being equal.
    auto withOtherFields = makeFile("a.txt", "/a.txt", DXStorageTypeBox, makeFolder("P", "P", nullptr, DXStorageTypeBox));
    withOtherFields->setPSizeInBytes(5);
    withOtherFields->setPHumanRedablePath(String("/elsewhere"));
    withOtherFields->setPExtra(ns::Dictionary{{"k", Id(1)}});
    auto noType = makeFile("a.txt", "/a.txt", DXStorageTypeBox);
    // The builder needs a type, so it is cleared afterwards. The case compares this object with
    // itself: without a storage type not even the same object counts as equal.
    noType->setPStorageType(std::nullopt);
    const Case cases[] = {
        {"dropbox ignores case", makeFile("Notes.txt", "/Work/Notes.txt", DXStorageTypeDropbox),
         makeFile("notes.TXT", "/work/notes.txt", DXStorageTypeDropbox), true},
        {"local keeps case", makeFile("Notes.txt", "/Work/Notes.txt", DXStorageTypeLocal),
         makeFile("notes.TXT", "/work/notes.txt", DXStorageTypeLocal), false},
        {"webdav keeps case", makeFile("Notes.txt", "/Work/Notes.txt", DXStorageTypeWebDAV),
         makeFile("notes.TXT", "/work/notes.txt", DXStorageTypeWebDAV), false},
        {"different storages", makeFile("a.txt", "/a.txt", DXStorageTypeLocal), makeFile("a.txt", "/a.txt", DXStorageTypeICloud), false},
        {"other fields ignored", makeFile("a.txt", "/a.txt", DXStorageTypeBox), withOtherFields, true},
        {"no storage type equals nothing", noType, noType, false},
        {"dropbox different path", makeFile("a.txt", "/a.txt", DXStorageTypeDropbox), makeFile("a.txt", "/b/a.txt", DXStorageTypeDropbox), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are tried, so a comparison that folds the case of one side only is
        // caught.
        EXPECT_EQ(c.a->isEqualToFile(*c.b), c.equal);
        EXPECT_EQ(c.b->isEqualToFile(*c.a), c.equal);
    }
    EXPECT_TRUE(makeFolder("Work", "/Work", nullptr, DXStorageTypeDropbox)->isEqualToFolder(*makeFolder("work", "/WORK", nullptr, DXStorageTypeDropbox)));
    EXPECT_FALSE(makeFolder("Work", "Work", nullptr)->isEqualToFolder(*makeFolder("work", "work", nullptr)));
    // General equality stays identity: collections compare items by object.
    EXPECT_FALSE(makeFile("a", "a", DXStorageTypeLocal)->isEqual(*makeFile("a", "a", DXStorageTypeLocal)));
}

TEST(DXItem, ArchiveKeepsTheWholeParentChain) {
    auto original = fileInDeepFolder();
    ns::ErrorPtr error;
    auto data = DXFile::archivedDataWithItem(original, &error);
    ASSERT_TRUE(data) << error->description().UTF8String();
    // The cast gives null both when decoding failed and when the root came back as another class,
    // so the next check covers both.
    auto decoded = std::dynamic_pointer_cast<DXFile>(DXFile::itemWithArchivedData(*data, &error));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pName(), original->pName());
    EXPECT_EQ(decoded->pPath(), original->pPath());
    EXPECT_EQ(decoded->pHumanRedablePath(), original->pHumanRedablePath());
    EXPECT_EQ(decoded->pCreationDate(), original->pCreationDate());
    EXPECT_EQ(decoded->pModificationDate(), original->pModificationDate());
    EXPECT_EQ(decoded->pSizeInBytes(), 4096u);
    EXPECT_EQ(decoded->pStorageType(), DXStorageTypeLocal);
    ASSERT_TRUE(decoded->pExtra());
    // Wrapping both dictionaries in Id compares them by value, the URL included.
    EXPECT_TRUE(Id(*decoded->pExtra()).isEqual(Id(*original->pExtra())));

    std::vector<String> chain;
    // Climbs until a folder has no parent, so a chain cut short or grown longer changes the list
    // compared below. A folder without a name enters as "?" and fails that comparison instead of
    // stopping the walk.
    for (DXFolderPtr at = decoded->pParent(); at; at = at->pParent()) {
        chain.push_back(at->pName().value_or("?"));
        EXPECT_EQ(at->pStorageType(), DXStorageTypeLocal);
        EXPECT_TRUE(at->pHumanRedablePath());
    }
    EXPECT_EQ(chain, (std::vector<String>{"C", "B", "A", "Documents"}));

    // Fields that were never set must come back unset, not as zero or an empty dictionary. Both
    // calls also run without an error to fill in.
    auto orphan = makeFile("x.txt", "x.txt", DXStorageTypeLocal);
    auto back = std::dynamic_pointer_cast<DXFile>(DXFile::itemWithArchivedData(*DXFile::archivedDataWithItem(orphan, nullptr), nullptr));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->pParent());
    EXPECT_FALSE(back->pExtra());
    EXPECT_FALSE(back->pSizeInBytes());
}

// The archive is a stored format: the bytes of a fixed item graph are frozen,
// and two files sharing one folder decode with one shared folder object.
TEST(DXItem, GoldenArchiveOfTwoFilesSharingAFolder) {
    auto shared = makeFolder("Notes", "Notes", nullptr);
    const ns::Array pair{Id(makeFile("a.txt", "Notes/a.txt", DXStorageTypeLocal, shared)),
                         Id(makeFile("b.txt", "Notes/b.txt", DXStorageTypeLocal, shared))};
    auto golden = ns::Data::dataWithContentsOfFile_error(String(TEST_DATA_DIR + "/archive/two_files_one_folder.vkar"), nullptr);
    ASSERT_TRUE(golden);
    // The encoding direction: a change in the keys, their order or the values written changes the
    // bytes and fails here.
    EXPECT_EQ(ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(Id(pair), true, nullptr), *golden);

    ns::ErrorPtr error;
    // Decodes the stored bytes rather than freshly made ones, so reading old archives is tested
    // apart from writing new ones.
    Id decoded = ns::KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(DXItemArchiveClasses(), *golden, &error);
    ASSERT_TRUE(decoded.array()) << (error ? error->description().UTF8String() : "");
    auto first = decoded.array()->at(0).objectAs<DXFile>();
    auto second = decoded.array()->at(1).objectAs<DXFile>();
    ASSERT_TRUE(first && second && first->pParent());
    // Compares the pointers, not the folders' contents: two equal but separate folders would fail.
    EXPECT_EQ(first->pParent(), second->pParent());
    EXPECT_EQ(first->pParent()->pPath(), String("Notes"));
}

// Writes only the keys it is given, under the stored class name "DXFile",
// as an archive from another version or a tampered store would.
class HandWrittenFile final : public ns::Object, public ns::Coding {
public:
    explicit HandWrittenFile(ns::Dictionary fields) : fields_(std::move(fields)) {}
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        for (const auto& [key, value] : fields_) coder.encodeObject_forKey(value, key);
    }
    // The archive records this name, so decoding builds a DXFile from whatever fields were written
    // here.
    String className() const override { return u"DXFile"; }

private:
    ns::Dictionary fields_;
};

TEST(DXItem, MissingOrMistypedFieldsDecodeAsEmpty) {
    const ns::Dictionary fields{
        {DXFileKeyName, Id("a.txt")},
        {DXFileKeyPath, Id(7)},                                 // a number where a string belongs
        {DXFileKeyCreationDate, Id("2020-01-01")},              // text where a date belongs
        {DXFileKeySize, Id("big")},                             // text where a number belongs
        {DXFileKeyParent, Id(makeFile("p", "p", DXStorageTypeLocal))},  // a file where a folder belongs
        {DXFileKeyStorageType, Id(DXStorageTypeLocal)},
    };
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(
        Id(std::make_shared<HandWrittenFile>(fields)), true, nullptr);
    ASSERT_TRUE(data);
    ns::ErrorPtr error;
    // One bad field must not cost the whole item: decoding succeeds, the good name is kept and
    // each mistyped field reads as unset.
    auto decoded = std::dynamic_pointer_cast<DXFile>(DXFile::itemWithArchivedData(*data, &error));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pName(), String("a.txt"));
    EXPECT_FALSE(decoded->pPath());
    EXPECT_FALSE(decoded->pCreationDate());
    EXPECT_FALSE(decoded->pSizeInBytes());
    EXPECT_FALSE(decoded->pParent());
    EXPECT_FALSE(decoded->pExtra());  // the key was never written
    EXPECT_FALSE(decoded->pHumanRedablePath());
}

TEST(DXItem, DamagedArchivesGiveNilAndAnError) {
    const ns::Data whole = *DXFile::archivedDataWithItem(fileInDeepFolder(), nullptr);
    struct Case {
        const char* name;
        ns::Data bytes;
    };
    // The first three break the bytes themselves. The last is a well-formed archive whose root is
    // a string, so it fails by its type; all four must end in the same error code.
    const Case cases[] = {
        {"empty", ns::Data()},
        {"cut in half", whole.subdataWithRange({0, whole.length() / 2})},
        {"last byte missing", whole.subdataWithRange({0, whole.length() - 1})},
        {"root is no item", *ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(Id("text"), true, nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so an error left by the case before cannot satisfy the check.
        ns::ErrorPtr error;
        EXPECT_FALSE(DXFile::itemWithArchivedData(c.bytes, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    }
}

TEST(DXItem, CopiesShareParentAndExtrasValues) {
    auto original = fileInDeepFolder();
    auto copy = original->copy();
    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->isEqualToFile(*original));
    // The copy points at the same parent object; the folders above it are not copied.
    EXPECT_EQ(copy->pParent(), original->pParent());
    EXPECT_EQ(copy->pSizeInBytes(), original->pSizeInBytes());
    EXPECT_EQ(copy->pModificationDate(), original->pModificationDate());
    EXPECT_EQ(copy->pHumanRedablePath(), original->pHumanRedablePath());
    // Renaming the copy must leave the original alone.
    copy->setPName(String("other.txt"));
    EXPECT_EQ(original->pName(), String("notes.txt"));

    auto parent = original->pParent()->copy();
    EXPECT_TRUE(parent->isEqualToFolder(*original->pParent()));
    EXPECT_EQ(parent->pParent(), original->pParent()->pParent());

    auto target = makeFolder("T", "T", nullptr);
    auto child = makeFolder("c", "T/c", nullptr);
    // The string is there to be skipped: only items get the new parent. The file already had C as
    // its parent and loses it to the target.
    target->assignParentForChildItems(ns::Array{Id(original), Id(child), Id("not an item")});
    EXPECT_EQ(original->pParent(), target);
    EXPECT_EQ(child->pParent(), target);
}

}  // namespace
