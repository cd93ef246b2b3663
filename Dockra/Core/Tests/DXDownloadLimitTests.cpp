// The one bound of every storage download: the download limit, within the
// free space of the home's file system less the margin.
#include "Dockra/Core/DXDownloadLimit.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

namespace {

class DXDownloadLimitTests : public ns::testing::PlatformTest {};

// The 64-bit literal makes every product with it 64-bit too: 100'000 * MB is 104,857,600,000, more
// than a 32-bit int holds.
constexpr std::int64_t MB = 1ll << 20;

TEST_F(DXDownloadLimitTests, TheLimitHoldsWithinTheFreeSpaceLessTheMargin) {
    struct Case {
        const char* name;
        std::int64_t limitMB;
        // Empty when the free space could not be found out; the limit alone then decides.
        std::optional<std::int64_t> freeBytes;
        std::int64_t bytes;
        bool byFreeSpace;
    };
    // The smaller bound wins, and byFreeSpace tells which one it was. With 100 MB free, 100 - 64
    // leaves 36 MB, under the limit of 2048 MB. With 10 MB free the difference would be -54, and
    // the allowance stops at 0 instead of going negative.
    const Case cases[] = {
        {"plenty of room: the limit", 2048, 100'000 * MB, 2048 * MB, false},
        {"a low limit", 1, 100'000 * MB, 1 * MB, false},
        {"a small disk: its free space less 64 MB", 2048, 100 * MB, 36 * MB, true},
        {"less free than the margin: nothing", 2048, 10 * MB, 0, true},
        {"the free space unknown: the limit", 2048, std::nullopt, 2048 * MB, false},
        {"no positive limit: the default", 0, std::nullopt, 2048 * MB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DXDownloadAllowance allowance = DXDownloadLimit::allowanceFor(c.limitMB, c.freeBytes);
        EXPECT_EQ(allowance.bytes, c.bytes);
        EXPECT_EQ(allowance.byFreeSpace, c.byFreeSpace);
        // A transfer bound of 0 would mean none: nothing allowed still stops the first byte.
        EXPECT_GE(DXDownloadLimit::transferBound(allowance.bytes), 1);
    }
}

TEST_F(DXDownloadLimitTests, TheSettingSetsTheLimitAndTheErrorNamesWhatStopped) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    EXPECT_EQ(DXDownloadLimit::limitMB(), 2048);
    defaults->setObject_forKey(ns::Id(ns::Integer(5)), DXDownloadLimit::cSettingKey);
    EXPECT_EQ(DXDownloadLimit::limitMB(), 5);
    // A negative setting counts as no setting, so the default of 2048 MB comes back.
    defaults->setObject_forKey(ns::Id(ns::Integer(-3)), DXDownloadLimit::cSettingKey);
    EXPECT_EQ(DXDownloadLimit::limitMB(), 2048);
    defaults->removeObjectForKey(DXDownloadLimit::cSettingKey);

    // No folder exists at this path yet, and a value is still expected, so the free space can be
    // asked for before anything was written there.
    EXPECT_TRUE(DXDownloadLimit::freeBytesAt(ns::String(sandboxHome() + "/not/yet/made")).has_value());
    EXPECT_EQ(DXDownloadLimit::stoppedError(DXDownloadLimit::allowanceFor(5, std::nullopt), u"/a.iso")->localizedDescription(),
              ns::String("The download of /a.iso was stopped at the download limit of 5 MB (the setting "
                         "VLN_Settings_NetDownloadLimitMB); nothing was kept"));
    // 101 MB free less 64 MB leaves 37 MB, below the limit, so the message blames the disk and
    // does not mention the setting.
    EXPECT_EQ(DXDownloadLimit::stoppedError(DXDownloadLimit::allowanceFor(2048, 101 * MB), u"/a.iso")->localizedDescription(),
              ns::String("The download of /a.iso was stopped at 37 MB: the free space of the home's file system less 64 MB; "
                         "nothing was kept"));
}

}  // namespace
