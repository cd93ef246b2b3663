/*
 * Tests writing object graphs to archive bytes and reading them back. A small graph of files and
 * folders, built and checked by a pair of helpers, goes through a fresh archive and through golden
 * files that pin the byte format. Other tests feed the reader disallowed classes, wrongly typed
 * fields, truncated data and handmade corrupt bytes, and expect either empty fields or nil with an
 * error. The remaining ones compare piecewise writing with whole archives and check what the
 * archiver refuses.
 */
#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Testing/ArchiveTestItems.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include <algorithm>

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

// The trailing slash is needed, since golden() appends the file name as plain text.
const String kGolden = TEST_DATA_DIR + "/archive/";

// A failed archive is recorded as a test failure and comes back as empty data, so the calling test
// carries on.
Data archive(const Id& root) {
    ErrorPtr error;
    auto data = KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(root, true, &error);
    EXPECT_FALSE(error);
    return data.value_or(Data());
}

// A file that cannot be read gives empty data without any complaint, so callers must check for
// that themselves.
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
    // The quarter second is exact in binary, so the decoded date can be compared for equality.
    first->created = ns::Date::dateWithTimeIntervalSinceReferenceDate(700000000.25);
    // Stored as an unsigned integer on purpose: the checking helper expects that kind to survive,
    // not just the value.
    first->size = Id(static_cast<ns::UInteger>(1234));
    first->extra = ns::Dictionary{{"URL", Id(ns::URL::URLWithString("https://example.org/a.txt"))}};
    first->parent = notes;
    // The second file leaves its date and extras unset, to check that absent fields come back
    // absent.
    auto second = std::make_shared<ArchiveFile>();
    second->name = String("b.txt");
    second->parent = notes;
    return ns::Array{Id(first), Id(second)};
}

// An ASSERT in here leaves only this helper, not the test that called it.
void expectSharedParentGraph(const Id& decoded) {
    ASSERT_TRUE(decoded.array());
    ASSERT_EQ(decoded.array()->size(), 2u);
    auto first = decoded.array()->at(0).objectAs<ArchiveFile>();
    auto second = decoded.array()->at(1).objectAs<ArchiveFile>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, String("a.txt"));
    EXPECT_EQ(first->created, ns::Date::dateWithTimeIntervalSinceReferenceDate(700000000.25));
    // Equality holds against a plain int literal, so it says nothing about the stored kind; the
    // next line checks that separately.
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
    // archive() also returns empty data on failure, so without this check a missing golden file
    // and a failed archive would compare as equal.
    ASSERT_FALSE(graph.isEmpty());
    EXPECT_EQ(archive(Id(sharedParentGraph())), graph);
    expectSharedParentGraph(KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::testing::archiveItemClasses(), graph, nullptr));

    // Collects the plain value kinds with awkward contents: the largest unsigned integer, a
    // character outside the basic plane, a date before the reference date, and nil inside an
    // array. The data value gives its length explicitly because a C string would end at its
    // leading zero byte.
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
    // The allowed list is empty, yet everything here must decode, the error included: plain values
    // need no permission.
    Id decoded = KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error({}, valuesGolden, nullptr);
    ASSERT_TRUE(decoded.dictionary());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.UTF8String());
        EXPECT_EQ(decoded.dictionary()->objectForKey(key), value);
        // Numbers of different kinds can compare equal, so a change of kind would slip past the
        // check above.
        EXPECT_EQ(decoded.dictionary()->objectForKey(key).kind(), value.kind());
    }
}

// Being registered is not enough: both classes are known to the reader, but the list passed with
// each call decides. Refusal gives nil and the same read error as corrupt data.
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
    // Every class in the archive is allowed here, but the root is a folder and a file was asked
    // for, which also counts as a read error.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<ArchiveFile>(ns::testing::archiveItemClasses(), bytes, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    // One name is enough, since the parent is of the same class as the root.
    auto back = KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<ArchiveFolder>({"ArchiveFolder"}, bytes, nullptr);
    ASSERT_TRUE(back && back->parent);
    EXPECT_EQ(back->parent->name, String("Root"));
}

// A class that stores its fields with the wrong kinds under the names of
// ArchiveFile: a decoder must take them as empty fields, not trust them.
class MisshapenFile final : public ns::Object, public ns::Coding {
public:
    // Puts a number, a string, an array and a file where ArchiveFile expects its name, date,
    // extras and parent folder.
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject_forKey(Id(5), "FileName");
        coder.encodeObject_forKey(Id("yesterday"), "FileCreated");
        coder.encodeObject_forKey(Id(ns::Array{}), "FileExtra");
        coder.encodeObject_forKey(Id(std::make_shared<ArchiveFile>()), "FileParent");
    }
    // The class name is what the archive records, so borrowing this one makes the reader build a
    // real ArchiveFile from the misshapen fields.
    String className() const override { return u"ArchiveFile"; }
};

// Unlike a damaged archive, a field of the wrong kind does not fail the decode: the file is
// returned, no error is set, and the field is left empty.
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

// Takes ints so that character literals and values above 127 can share one list without narrowing
// errors.
std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(KeyedUnarchiver, TruncatedArchivesDecodeToNilWithAnError) {
    const Data whole = archive(Id(sharedParentGraph()));
    // Tries every shorter prefix, starting from no bytes at all. The full length is left out
    // because it decodes properly.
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
    // Appends the given bytes to a valid header, so a case fails for its own defect and not for a
    // bad signature or version.
    auto with = [&](std::initializer_list<int> rest) {
        std::vector<std::uint8_t> out = header;
        for (int v : rest) out.push_back(static_cast<std::uint8_t>(v));
        return Data(out);
    };
    std::vector<std::uint8_t> deep = header;
    // The two zeros stand for empty class and object tables, so the nested arrays that follow are
    // the root.
    deep.insert(deep.end(), {0, 0});
    for (int i = 0; i < 5000; ++i) deep.insert(deep.end(), {0x09, 1});  // arrays of one array each, far deeper than allowed
    deep.push_back(0x00);
    struct Case {
        const char* name;
        Data bytes;
    };
    // Each row breaks one rule. The index 5 and the reference 3 point past tables of one and no
    // entries. The oversized count claims 4294967295 elements with nothing behind it, so it has to
    // be refused before it is relied on. A 64-bit varint fits in ten bytes and this one has
    // eleven. 0xC3 needs a continuation byte, which 0x28 is not, and 0xC0 0xAF is a two-byte
    // spelling of a one-byte character.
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

// A styled text of `text` with one attribute "k" = `mark`.
Id styled(const String& text, const char* mark) {
    return Id(std::make_shared<ns::AttributedString>(text, ns::Dictionary{{"k", Id(mark)}}));
}

TEST(KeyedArchiver, ArchivesWrittenPieceByPieceAreTheArchivedBytes) {
    // Long texts are made UTF-8 piece by piece as they are written: pairs of
    // surrogates cut by a piece's end, lone surrogates and letters of every
    // length come out as in the whole archive, and the text reads back.
    std::u16string awkward(64 * 1024 - 1, u'a');
    // The text so far has 65535 units, so the pair's first half is unit 65535 counting from zero
    // and its second half is unit 65536, just past a 64 K boundary.
    awkward += u"\U0001F600";  // a pair across the first piece's end
    awkward += std::u16string(1, char16_t(0xD800)) + u"b" + std::u16string(1, char16_t(0xDC00));  // lone halves
    // These letters take two and three bytes in UTF-8, so byte and unit counts drift apart over
    // the 60000 added units.
    for (int i = 0; i < 30000; ++i) awkward += u"\u00fc\u20ac";
    std::u16string expected = awkward;
    // Only the lone halves match. The pair's own units are 0xD83D and 0xDE00, so it is kept, while
    // each lone half is expected back as the replacement character.
    std::replace_if(expected.begin(), expected.end(), [](char16_t u) { return u == 0xD800 || u == 0xDC00; }, u'\uFFFD');

    const struct {
        const char* name;
        Id root;
        std::optional<String> text;  // the first element's text, as it reads back
    } cases[] = {
        {"graph of shared folders", Id(sharedParentGraph()), std::nullopt},
        {"long styled text", Id(ns::Array{styled(String(awkward), "1")}), String(expected)},
        {"empty styled text", Id(ns::Array{styled(String(), "1")}), String()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pieces;
        std::size_t calls = 0;
        ErrorPtr error;
        ASSERT_TRUE(KeyedArchiver::archiveRootObject_toSink_error(
            c.root, [&](const std::uint8_t* bytes, std::size_t length) {
                // Pieces are joined in the order they arrive, and the result must equal the
                // archive made in one go.
                pieces.insert(pieces.end(), bytes, bytes + length);
                ++calls;
                return true;
            },
            &error));
        EXPECT_FALSE(error);
        const Data whole = archive(c.root);
        EXPECT_EQ(Data(pieces), whole);
        // The folder graph has no text to check; for it the byte comparison is the whole test.
        if (!c.text) continue;
        // More than two calls shows that the long text really arrived in pieces; for the empty
        // text one call is enough.
        EXPECT_GT(calls, c.text->length() > 0 ? 2u : 0u);
        Id back = KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::AttributedString::archiveClasses(), whole, nullptr);
        ASSERT_TRUE(back.array());
        auto text = back.array()->at(0).objectAs<ns::AttributedString>();
        ASSERT_TRUE(text);
        // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of over 125000 units
        // each.
        EXPECT_TRUE(text->string() == *c.text);
    }

    // A sink that stops ends the writing: no error of the archiver's own.
    ErrorPtr error;
    std::size_t calls = 0;
    // The sink accepts the first piece and declines the second. Exactly two calls means writing
    // ended at the refusal. The result is false with no error set, so a caller has to treat that
    // pair as its own sink having stopped. The long text is used because it is known to need more
    // than two calls.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject_toSink_error(
        cases[1].root, [&](const std::uint8_t*, std::size_t) { return ++calls < 2; }, &error));
    EXPECT_EQ(calls, 2u);
    EXPECT_FALSE(error);
}

TEST(KeyedArchiver, EachStyledTextOfAnArchiveKeepsItsOwnAttributes) {
    // Each styled text archives its attributes through an object it makes
    // for the purpose; the second must not be taken for the first.
    const Data data = archive(Id(ns::Array{styled("one", "first"), styled("two", "second")}));
    Id back = KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ns::AttributedString::archiveClasses(), data, nullptr);
    ASSERT_TRUE(back.array());
    ASSERT_EQ(back.array()->size(), 2u);
    const char* marks[] = {"first", "second"};
    for (size_t i = 0; i < 2; ++i) {
        auto text = back.array()->at(i).objectAs<ns::AttributedString>();
        ASSERT_TRUE(text);
        // If the second text's attributes were confused with the first's, index 1 would read
        // "first" here.
        EXPECT_EQ(text->attributesAtIndex_effectiveRange(0, nullptr).objectForKey("k"), Id(marks[i]));
    }
}

TEST(KeyedArchiver, RefusesObjectsItCannotArchive) {
    struct Case {
        const char* name;
        Id root;
    };
    // A folder that is its own parent is the smallest possible cycle.
    auto looped = makeArchiveFolder("Loop", nullptr);
    looped->parent = looped;
    // The object without coding sits inside an array, so the refusal has to come from a nested
    // element and not only from the root.
    const Case cases[] = {
        {"object without coding", Id(ns::Array{Id(std::make_shared<ns::Object>())})},
        {"cycle", Id(looped)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPtr error;
        EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(c.root, true, &error));
        ASSERT_TRUE(error);
        // Writing failures have their own code, distinct from the read error the decoding tests
        // expect.
        EXPECT_EQ(error->code(), ns::NSCoderInvalidValueError);
    }
    looped->parent = nullptr;  // break the cycle so the folder is freed
}

}  // namespace
