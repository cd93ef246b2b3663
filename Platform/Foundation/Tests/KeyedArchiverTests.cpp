#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Testing/ArchiveTestItems.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <gtest/gtest.h>

using ns::Data;
using ns::ErrorPtr;
using ns::Id;
using ns::KeyedArchiver;
using ns::KeyedUnarchiver;
using ns::String;
using ns::testing::ArchiveFile;
using ns::testing::ArchiveFolder;
using ns::testing::makeArchiveFolder;

namespace {

const String kGolden = TEST_DATA_DIR + "/archive/";

Data archive(const Id& root) {
    ErrorPtr error;
    auto data = KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(root, true, &error);
    EXPECT_FALSE(error);
    return data.value_or(Data());
}

Data golden(const char* name) {
    return Data::dataWithContentsOfFile_error(kGolden.stringByAppendingString(name), nullptr).value_or(Data());
}

// Two files in one folder "Notes" inside "Root": the folder objects are shared.
ns::Array sharedParentGraph() {
    auto root = makeArchiveFolder("Root", nullptr);
    root->extra = ns::Dictionary{{"Bookmark", Id(Data::fromString("\x01\x02"))}};
    auto notes = makeArchiveFolder("Notes", root);
    auto first = std::make_shared<ArchiveFile>();
    first->name = String("a.txt");
    first->created = ns::Date::dateWithTimeIntervalSinceReferenceDate(700000000.25);
    first->size = Id(static_cast<ns::UInteger>(1234));
    first->extra = ns::Dictionary{{"URL", Id(ns::URL::URLWithString("https://example.org/a.txt"))}};
    first->parent = notes;
    auto second = std::make_shared<ArchiveFile>();
    second->name = String("b.txt");
    second->parent = notes;
    return ns::Array{Id(first), Id(second)};
}

void expectSharedParentGraph(const Id& decoded) {
    ASSERT_TRUE(decoded.array());
    ASSERT_EQ(decoded.array()->size(), 2u);
    auto first = decoded.array()->at(0).objectAs<ArchiveFile>();
    auto second = decoded.array()->at(1).objectAs<ArchiveFile>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, String("a.txt"));
    EXPECT_EQ(first->created, ns::Date::dateWithTimeIntervalSinceReferenceDate(700000000.25));
    EXPECT_EQ(first->size, Id(1234));
    EXPECT_EQ(first->size.kind(), Id::Kind::UInt64);
    auto url = first->extra->objectForKey("URL").objectAs<const ns::URL>();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), String("https://example.org/a.txt"));
    EXPECT_FALSE(second->created);
    EXPECT_FALSE(second->extra);
    ASSERT_TRUE(first->parent);
    EXPECT_EQ(first->parent, second->parent);  // one shared object, not two equal ones
    EXPECT_EQ(first->parent->name, String("Notes"));
    ASSERT_TRUE(first->parent->parent);
    EXPECT_EQ(first->parent->parent->name, String("Root"));
    EXPECT_EQ(first->parent->parent->extra->objectForKey("Bookmark"), Id(Data::fromString("\x01\x02")));
    EXPECT_FALSE(first->parent->parent->parent);
}

TEST(KeyedArchiver, SharedParentFolderIsStoredOnceAndRestoredAsOneObject) {
    const Data bytes = archive(Id(sharedParentGraph()));
    ErrorPtr error;
    Id decoded = KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::testing::archiveItemClasses(), bytes, &error);
    EXPECT_FALSE(error);
    expectSharedParentGraph(decoded);
}

// The golden files freeze the byte format: archives written today must match
// them byte for byte, and they must decode unchanged.
TEST(KeyedArchiver, GoldenArchivesAreStable) {
    const Data graph = golden("shared_parent_graph.vkar");
    ASSERT_FALSE(graph.isEmpty());
    EXPECT_EQ(archive(Id(sharedParentGraph())), graph);
    expectSharedParentGraph(KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::testing::archiveItemClasses(), graph, nullptr));

    const ns::Dictionary values{
        {"bool", Id(true)},
        {"negative", Id(-7)},
        {"unsigned", Id(std::numeric_limits<ns::UInteger>::max())},
        {"double", Id(-0.5)},
        {"string", Id(u"Gr\u00fc\u00dfe \U0001F600")},
        {"data", Id(Data::fromString(std::string("\0\xff", 2)))},
        {"date", Id(ns::Date::dateWithTimeIntervalSinceReferenceDate(-1.5))},
        {"array", Id(ns::Array{Id(), Id(false), Id(ns::Array{Id(1)})})},
        {"error", Id(ns::Error::errorWithDomain_code_message("VLNTest", 3, "broken"))},
    };
    const Data valuesGolden = golden("values.vkar");
    ASSERT_FALSE(valuesGolden.isEmpty());
    EXPECT_EQ(archive(Id(values)), valuesGolden);
    Id decoded = KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error({}, valuesGolden, nullptr);
    ASSERT_TRUE(decoded.dictionary());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.UTF8String());
        EXPECT_EQ(decoded.dictionary()->objectForKey(key), value);
        EXPECT_EQ(decoded.dictionary()->objectForKey(key).kind(), value.kind());
    }
}

TEST(KeyedUnarchiver, OnlyClassesAllowedForTheCallAreInstantiated) {
    auto folder = makeArchiveFolder("Notes", makeArchiveFolder("Root", nullptr));
    const Data bytes = archive(Id(folder));
    ns::testing::archiveItemClasses();  // registers both classes
    struct Case {
        const char* name;
        std::vector<String> allowed;
    };
    const Case refused[] = {
        {"nothing allowed", {}},
        {"other class allowed", {"ArchiveFile"}},
        {"unregistered class allowed", {"ArchiveFolder2"}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ErrorPtr error;
        EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(c.allowed, bytes, &error).isNil());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    }
    ErrorPtr error;
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<ArchiveFile>(ns::testing::archiveItemClasses(), bytes, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    auto back = KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<ArchiveFolder>({"ArchiveFolder"}, bytes, nullptr);
    ASSERT_TRUE(back && back->parent);
    EXPECT_EQ(back->parent->name, String("Root"));
}

// A class that stores its fields with the wrong kinds under the names of
// ArchiveFile: a decoder must take them as empty fields, not trust them.
class MisshapenFile final : public ns::Object, public ns::Coding {
public:
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject_forKey(Id(5), "FileName");
        coder.encodeObject_forKey(Id("yesterday"), "FileCreated");
        coder.encodeObject_forKey(Id(ns::Array{}), "FileExtra");
        coder.encodeObject_forKey(Id(std::make_shared<ArchiveFile>()), "FileParent");
    }
    String className() const override { return u"ArchiveFile"; }
};

TEST(KeyedUnarchiver, FieldsOfTheWrongKindReadAsEmpty) {
    const Data bytes = archive(Id(std::make_shared<MisshapenFile>()));
    ErrorPtr error;
    auto file = KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<ArchiveFile>(ns::testing::archiveItemClasses(), bytes, &error);
    ASSERT_TRUE(file);
    EXPECT_FALSE(error);
    EXPECT_FALSE(file->name);
    EXPECT_FALSE(file->created);
    EXPECT_FALSE(file->extra);
    EXPECT_FALSE(file->parent);
    EXPECT_TRUE(file->size.isNil());  // key never written
}

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(KeyedUnarchiver, TruncatedArchivesDecodeToNilWithAnError) {
    const Data whole = archive(Id(sharedParentGraph()));
    for (ns::Integer length = 0; length < whole.length(); ++length) {
        ErrorPtr error;
        Id decoded = KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::testing::archiveItemClasses(),
                                                                              whole.subdataWithRange({0, length}), &error);
        ASSERT_TRUE(decoded.isNil()) << "prefix of " << length << " bytes";
        ASSERT_TRUE(error) << "prefix of " << length << " bytes";
        EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    }
}

TEST(KeyedUnarchiver, CorruptedArchivesDecodeToNilWithAnError) {
    // "VKAR", version 1, then class table, object table and root.
    const auto header = bytesOf({'V', 'K', 'A', 'R', 1});
    auto with = [&](std::initializer_list<int> rest) {
        std::vector<std::uint8_t> out = header;
        for (int v : rest) out.push_back(static_cast<std::uint8_t>(v));
        return Data(out);
    };
    std::vector<std::uint8_t> deep = header;
    deep.insert(deep.end(), {0, 0});
    for (int i = 0; i < 5000; ++i) deep.insert(deep.end(), {0x09, 1});  // arrays of one array each, far deeper than allowed
    deep.push_back(0x00);
    struct Case {
        const char* name;
        Data bytes;
    };
    const Case cases[] = {
        {"not an archive", Data::fromString("bplist00")},
        {"unknown version", Data(bytesOf({'V', 'K', 'A', 'R', 2, 0, 0, 0}))},
        {"class index out of range", with({1, 1, 'X', 1, 5, 0, 0x0B, 0})},
        {"object reference out of range", with({0, 0, 0x0B, 3})},
        {"count larger than the archive", with({0, 0, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
        {"varint longer than ten bytes", with({0, 0, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"string of invalid UTF-8", with({0, 0, 0x06, 2, 0xC3, 0x28})},
        {"overlong UTF-8", with({0, 0, 0x06, 2, 0xC0, 0xAF})},
        {"unknown tag", with({0, 0, 0x0C})},
        {"trailing bytes", with({0, 0, 0x00, 0x00})},
        {"folder that is its own parent",
         with({1, 13, 'A', 'r', 'c', 'h', 'i', 'v', 'e', 'F', 'o', 'l', 'd', 'e', 'r', 1, 0, 1, 12, 'F', 'o', 'l', 'd', 'e', 'r',
               'P', 'a', 'r', 'e', 'n', 't', 0x0B, 0, 0x0B, 0})},
        {"nesting too deep", Data(deep)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPtr error;
        EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::testing::archiveItemClasses(), c.bytes, &error).isNil());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    }
}

TEST(KeyedArchiver, RefusesObjectsItCannotArchive) {
    struct Case {
        const char* name;
        Id root;
    };
    auto looped = makeArchiveFolder("Loop", nullptr);
    looped->parent = looped;
    const Case cases[] = {
        {"object without coding", Id(ns::Array{Id(std::make_shared<ns::Object>())})},
        {"cycle", Id(looped)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPtr error;
        EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(c.root, true, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSCoderInvalidValueError);
    }
    looped->parent = nullptr;  // break the cycle so the folder is freed
}

}  // namespace
