// The share item's archive: its round trip and the strict reader.
#include "Shell/AppGroup/Tests/AppGroupTestSupport.hpp"

#include "Platform/Testing/PlatformTest.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

namespace {

// Checks the archive of a shared text from both ends: an item built by the constructor must
// survive archive() and initWithArchiveData(), and bytes of a wrong shape, type or size must give
// null. Hand-built dictionaries go through archiveOf, which lets a test spoil one field while the
// keyed archive around it stays valid. The last test covers a separate rule, the choice of the
// defaults suite by bundle identifier, and also reads the captured log.
class ExtensionItemTest : public ns::testing::PlatformTest {};

TEST_F(ExtensionItemTest, ItemWithoutTitleRoundTripsWithItsConfiguration) {
    VLNExtensionItem item(nullptr, std::make_shared<ns::AttributedString>(ns::String(u"Hello")), VLNExtensionConfigurationNewDocument);
    // A null title leaves its key out altogether; the reader would refuse a title key whose value
    // is not styled text.
    EXPECT_FALSE(item.pDataStore().contains(VLNKeyTitle));
    auto bytes = item.archive();
    ASSERT_TRUE(bytes);
    auto back = VLNExtensionItem::initWithArchiveData(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pTitle(), nullptr);
    EXPECT_EQ(contentOf(back), "Hello");
    EXPECT_EQ(back->pConfiguration(), VLNExtensionConfigurationNewDocument);
    // The seconds are compared without a tolerance because the queue sorts by this value, and
    // rounding in the archive could change the order of close items.
    EXPECT_EQ(back->pDate().timeIntervalSinceReferenceDate(), item.pDate().timeIntervalSinceReferenceDate());
}

TEST_F(ExtensionItemTest, MissingConfigurationReadsAsAppend) {
    // The date is the only key the reader insists on, so this is the smallest dictionary it
    // accepts.
    ns::Dictionary store{{VLNKeyDate, ns::Id(ns::Date::now())}};
    auto item = VLNExtensionItem::initWithArchiveData(archiveOf(ns::Id(store)));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->pConfiguration(), VLNExtensionConfigurationCurrentDocument);
    EXPECT_EQ(item->pContentText(), nullptr);
}

// Bytes from another process: each of these yields no item (and no crash).
TEST_F(ExtensionItemTest, UnexpectedShapesAndTypesYieldNoItem) {
    // Valid values shared by the cases, so that a case fails for the reason in its name and not
    // for a second one.
    const ns::Id date(ns::Date::now());
    const ns::Id text(std::make_shared<ns::AttributedString>(ns::String(u"x")));
    const ns::Data good = itemArchive(0, 1, "good");
    struct Case {
        const char* name;
        ns::Data bytes;
    };
    // The cases stop at different stages. The empty and the oversized bytes fail the length check
    // before any decoding; the oversized one has 8,388,609 bytes, one more than the cap. The cases
    // built on a dictionary with a bad key or value are there for the checks on the item's keys,
    // where -1, for example, is a number but not an unsigned one.
    const Case cases[] = {
        {"array root", archiveOf(ns::Id(ns::Array{date, ns::Id(1)}))},
        {"string root", archiveOf(ns::Id(ns::String(u"VLNKeyDate")))},
        {"unknown key", archiveOf(ns::Id(ns::Dictionary{{VLNKeyDate, date}, {u"VLNKeyScript", ns::Id(u"rm")}}))},
        {"no date", archiveOf(ns::Id(ns::Dictionary{{VLNKeyConfiguration, ns::Id(1u)}, {VLNKeyContentText, text}}))},
        {"date as text", archiveOf(ns::Id(ns::Dictionary{{VLNKeyDate, ns::Id(u"2026-01-01")}}))},
        {"configuration as text", archiveOf(ns::Id(ns::Dictionary{{VLNKeyDate, date}, {VLNKeyConfiguration, ns::Id(u"1")}}))},
        {"negative configuration", archiveOf(ns::Id(ns::Dictionary{{VLNKeyDate, date}, {VLNKeyConfiguration, ns::Id(-1)}}))},
        {"plain string content", archiveOf(ns::Id(ns::Dictionary{{VLNKeyDate, date}, {VLNKeyContentText, ns::Id(u"x")}}))},
        {"title as number", archiveOf(ns::Id(ns::Dictionary{{VLNKeyDate, date}, {VLNKeyTitle, ns::Id(7)}}))},
        {"truncated", ns::Data(good.bytes(), static_cast<std::size_t>(good.length() / 2))},
        {"no archive", ns::Data::fromString("bplist00 not an archive")},
        {"empty", ns::Data()},
        {"over the size cap", ns::Data(std::vector<std::uint8_t>(cVLNExtensionItemMaximumBytes + 1, 0x56))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VLNExtensionItem::initWithArchiveData(c.bytes), nullptr);
    }
    // The control: the same bytes that were cut in half above do decode when whole, so the nulls
    // do not come from a helper that builds unusable archives.
    EXPECT_NE(VLNExtensionItem::initWithArchiveData(good), nullptr);
}

TEST_F(ExtensionItemTest, ShareExtensionPicksItsSuiteByBundleIdentifier) {
    EXPECT_EQ(VLNAppGroup::suiteNameForShareExtensionBundleIdentifier(u"org.velmora.pindle.VLN.ShareExtension"),
              std::optional<ns::String>(VLNAppGroupSuiteName));
    EXPECT_EQ(VLNAppGroup::suiteNameForShareExtensionBundleIdentifier(u"org.velmora.pindle.QW.ShareExtension"),
              std::optional<ns::String>(u"group.org.velmora.pindle.QW.ShareExtension"));
    EXPECT_EQ(VLNAppGroup::suiteNameForShareExtensionBundleIdentifier(u"com.example.Other"), std::nullopt);
    // Stops the test here if nothing was logged, since back() on an empty list is undefined.
    ASSERT_FALSE(log().lines().empty());
    EXPECT_EQ(log().lines().back(), "Could not determine suite name for initializing User Defaults for bundle ID = com.example.Other");
}

}  // namespace
