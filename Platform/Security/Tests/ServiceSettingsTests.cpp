/*
 * Checks where service credentials come from and when a file is refused. load() looks below the
 * config folder and hands back a settings object even after an error, just without values;
 * loadFile() takes an explicit path and gives a false result instead. The fixture points
 * XDG_CONFIG_HOME into the test home, so each test writes its own file, sets its mode and then
 * loads it.
 */
#include "Platform/Security/ServiceSettings.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

class ServiceSettingsTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        setenv("XDG_CONFIG_HOME", ns::testing::homePath("config").c_str(), 1);
        // A value left in the caller's shell would win over the file and break the expectations.
        unsetenv("VELMORA_BOX_CLIENT_SECRET");
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("VELMORA_BOX_CLIENT_SECRET");
        PlatformTest::TearDown();
    }
    std::string file() const { return ns::testing::homePath("config/velmora/services.json"); }
};

TEST_F(ServiceSettingsTests, ReadsAPrivateFileAndLetsTheEnvironmentWin) {
    ns::testing::writeFile(file(), R"({"box": {"client_id": "fixture-id", "client_secret": "fixture-file-secret"}})");
    chmod(file().c_str(), 0600);
    ns::ErrorPtr error;
    auto settings = sec::ServiceSettings::load(&error);
    EXPECT_EQ(error, nullptr);
    // The file holds "box" and "client_id", so this also pins that lookup ignores case.
    EXPECT_EQ(settings.valueForService_key("Box", "CLIENT_ID")->reveal(), "fixture-id");
    EXPECT_EQ(settings.valueForService_key("dropbox", "app_key"), std::nullopt);

    // Set after load() on purpose: the next lookup must see it, so the environment is read per
    // lookup and not captured at load time.
    setenv("VELMORA_BOX_CLIENT_SECRET", "fixture-env-secret", 1);
    EXPECT_EQ(settings.valueForService_key("box", "client_secret")->reveal(), "fixture-env-secret");
}

// Each case is wrong in one way only: valid JSON with mode 0644, then a private file whose top
// level is an array.
TEST_F(ServiceSettingsTests, IgnoresAFileOthersMayReadOrThatIsNoObject) {
    for (auto [text, mode] : {std::pair<const char*, mode_t>{R"({"box": {"client_id": "x"}})", 0644},
                              std::pair<const char*, mode_t>{"[1, 2]", 0600}}) {
        SCOPED_TRACE(text);
        ns::testing::writeFile(file(), text);
        chmod(file().c_str(), mode);
        ns::ErrorPtr error;
        auto settings = sec::ServiceSettings::load(&error);
        EXPECT_NE(error, nullptr);
        EXPECT_EQ(settings.valueForService_key("box", "client_id"), std::nullopt);
    }
}

TEST_F(ServiceSettingsTests, NamedFileMustBePrivateAndPresent) {
    const std::string named = ns::testing::homePath("credentials.json");
    ns::ErrorPtr error;
    EXPECT_FALSE(sec::ServiceSettings::loadFile(named, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription().UTF8String(), named + " cannot be opened: No such file or directory");

    ns::testing::writeFile(named, R"({"dropbox": {"app_key": "fixture-key"}})");
    // 0640 adds only the group's read bit, which is enough to be refused.
    chmod(named.c_str(), 0640);
    EXPECT_FALSE(sec::ServiceSettings::loadFile(named, &error));
    EXPECT_EQ(error->localizedDescription().UTF8String(), named + " may be read by others: make it 0600");

    chmod(named.c_str(), 0600);
    auto settings = sec::ServiceSettings::loadFile(named, &error);
    ASSERT_TRUE(settings);
    // The pointer still held the 0640 failure before this call, so success has to clear it.
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(settings->valueForService_key("dropbox", "app_key")->reveal(), "fixture-key");
}

}  // namespace
