/*
 * Prepares the surroundings of a shell test: a main bundle put together in the test's home folder
 * from a written Info.json and links to the resources, then the fake services. The UI fixture has
 * to be set up first, since the later steps build on it.
 */
#include "Shell/Tests/ShellTestSupport.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Testing/MissingTextsCheck.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/Text/FontCatalogInstall.hpp"
#include "Shell/App/VLNAppDelegate.hpp"

namespace shell::testing {

void ShellTest::SetUp() {
    UITest::SetUp();
    usePreferredLanguage("en-US");
    useBundleVersion("2.4", "240");
    VLNShellServices::setLock(lock);
    VLNShellServices::setSystemSearch(systemSearch);
}

void ShellTest::useBundleVersion(const std::string& shortVersion, const std::string& build) {
    // The build alone names the folder, so build 240 lives in bundle-240.
    const std::string folder = ns::testing::homePath("bundle-" + build);
    ns::testing::writeFile(folder + "/Info.json",
                           R"({"CFBundleShortVersionString": ")" + shortVersion + R"(", "CFBundleVersion": ")" + build + R"("})");
    ns::testing::linkAppTexts(folder);
    ns::testing::makeLink(TEST_DATA_DIR + "/Resources/Settings.bundle", folder + "/Settings.bundle");
    ns::testing::makeLink(TEST_DATA_DIR + "/Resources/ZV_Ext_ED.txt", folder + "/ZV_Ext_ED.txt");
    // The storage library finds the model of its own store here.
    ns::testing::makeLink(TEST_DATA_DIR + "/../Dockra/Core/Resources/DockraBundle.bundle", folder + "/DockraBundle.bundle");
    ns::Bundle::setMainBundlePath(ns::String(folder));
}

void ShellTest::openSettingsScreen() {
    VLNAppDelegate().initializeNSUserDefaults();
    ns::ErrorPtr error;
    auto made = VLNSettingsScreen::makePresentation(&error);
    // A failed assertion leaves only this function, so the calling test goes on with the screen it
    // had before.
    ASSERT_TRUE(made) << error->localizedDescription().UTF8String();
    screen = std::move(*made);
}

void ShellTest::usePreferredLanguage(const char* language) { ns::Bundle::setPreferredLanguages({ns::String(language)}); }

void ShellTest::useExtendedFontInstalled(bool installed) {
    auto faces = ui::builtInFontFaces();
    // Starts from the full built-in list on each call, so a font taken out earlier comes back with
    // true.
    if (!installed) std::erase_if(faces, [](const ui::FontFace& face) { return face.familyName == ns::String(u"OpenDyslexic"); });
    ui::installFontCatalog(std::make_shared<ui::FontCatalog>(std::move(faces)));
}

}  // namespace shell::testing
