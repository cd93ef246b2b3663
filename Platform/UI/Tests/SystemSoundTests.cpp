/*
 * Registers a sound file under an ID, plays it and disposes it, checking the result codes and the
 * list of recorded plays. A play is recorded only while its ID is registered, so the list grows by
 * one and then stays.
 */
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/SystemSound.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class SystemSoundTests : public ns::testing::PlatformTest {};

TEST_F(SystemSoundTests, RegisteredSoundsPlayUntilDisposedAndEveryPlayIsRecorded) {
    std::string path = (sandboxHome() + "/Bell.aif");
    // Four bytes are enough: registration needs the file to exist, not to hold playable audio.
    std::ofstream(path) << "FORM";
    ui::SystemSoundID bell = 0;
    ASSERT_EQ(ui::SystemSounds::createSystemSoundID(*ns::URL::fileURLWithPath(ns::String(path)), &bell), ui::kAudioServicesNoError);
    EXPECT_NE(bell, 0u);
    ui::SystemSounds::playSystemSound(bell);
    ui::SystemSounds::playSystemSound(bell + 1);  // unknown: nothing plays
    ASSERT_EQ(ui::SystemSounds::playedSounds().size(), 1u);
    EXPECT_EQ(ui::SystemSounds::playedSounds()[0].path, ns::String(path));
    EXPECT_EQ(ui::SystemSounds::disposeSystemSoundID(bell), ui::kAudioServicesNoError);
    ui::SystemSounds::playSystemSound(bell);
    EXPECT_EQ(ui::SystemSounds::playedSounds().size(), 1u);
    // A second dispose finds the ID gone and reports an error.
    EXPECT_EQ(ui::SystemSounds::disposeSystemSoundID(bell), ui::kAudioServicesUnsupportedPropertyError);
}

TEST_F(SystemSoundTests, AMissingFileRegistersNothing) {
    // Starts away from 0 to show that a failure clears it.
    ui::SystemSoundID id = 7;
    EXPECT_EQ(ui::SystemSounds::createSystemSoundID(*ns::URL::fileURLWithPath(u"/nonexistent/Bell.aif"), &id),
              ui::kAudioServicesBadSpecifierError);
    EXPECT_EQ(id, 0u);
}

}  // namespace
