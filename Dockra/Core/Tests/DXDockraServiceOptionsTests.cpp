/*
 * Checks that service settings read at run time fill in only the client values the given options
 * lack, with environment variables as their source.
 */
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXDockraServiceOptions.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DXDockraServiceOptionsTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        setenv("XDG_CONFIG_HOME", (sandboxHome() + "/config").c_str(), 1);  // no services.json there
        setenv("VELMORA_BOX_CLIENT_ID", "fixture-box-id", 1);
        setenv("VELMORA_BOX_CLIENT_SECRET", "fixture-box-secret", 1);
    }
    // The variables belong to the whole process, so left set they would reach later tests.
    void TearDown() override {
        unsetenv("VELMORA_BOX_CLIENT_ID");
        unsetenv("VELMORA_BOX_CLIENT_SECRET");
        unsetenv("XDG_CONFIG_HOME");
        PlatformTest::TearDown();
    }
};

TEST_F(DXDockraServiceOptionsTests, FillsMissingClientValuesFromRunTimeSettingsOnly) {
    ns::Dictionary given{{DXDockraOptionsKeyBoxClientId, ns::Id(ns::String(u"given-id"))}};
    ns::ErrorPtr problem;
    auto options = DXDockraServiceOptions::optionsWithServiceSettings(given, sec::ServiceSettings::load(&problem));
    EXPECT_EQ(problem, nullptr);
    // The environment offers fixture-box-id for this key, and the value already given wins.
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyBoxClientId), ns::Id(ns::String(u"given-id")));
    EXPECT_EQ(options.objectForKey(DXDockraOptionsKeyBoxClientSecret), ns::Id(ns::String(u"fixture-box-secret")));
    // The fixture sets no Dropbox secret, so the key must stay nil and not gain a made-up value.
    EXPECT_TRUE(options.objectForKey(DXDockraOptionsKeyDropboxAppSecret).isNil());
}

}  // namespace
