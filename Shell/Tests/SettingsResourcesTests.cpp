// The settings bundle as shipped: every schema and string table reads, every
// pane exists, every title has a text, and the rows the app's rules name are there.
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Settings/SettingsSchema.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

// Walks the settings bundle from the Root schema into every child pane it names, with a list of
// pending names and a set of seen ones. On the way it looks up titles in the English string table
// and gathers the key of every row. Only after the walk are the gathered keys complete, so the
// checks against the registered defaults and the fixed list of keys come last.
const std::string kBundle = TEST_DATA_DIR + "/Resources/Settings.bundle";

// The table must already be known to hold a dictionary. A key whose value is no string counts as
// having no text, just like an absent key.
bool hasText(const ns::Id& table, const ns::String& key) { return table.dictionary()->objectForKey(key).string() != nullptr; }

TEST(SettingsResources, EverySchemaAndPaneReadsAndEveryTitleHasAText) {
    auto table = ns::propertyListFromJSONText(ns::testing::readFile(kBundle + "/en.lproj/Root.json"));
    // An assertion, because the rest of the test dereferences the table.
    ASSERT_TRUE(table && table->dictionary()) << "the string table is no JSON object";
    for (const auto& [key, text] : *table->dictionary()) EXPECT_TRUE(text.string()) << key.UTF8String();

    std::set<ns::String> rowKeys;
    std::vector<ns::String> pending{u"Root"};
    std::set<ns::String> seen;
    while (!pending.empty()) {
        ns::String name = pending.back();
        pending.pop_back();
        // Two rows may name the same pane, or a pane may lead back to an earlier one; the second
        // insert fails, so the walk ends.
        if (!seen.insert(name).second) continue;
        ns::ErrorPtr error;
        auto schema = ui::SettingsSchema::schemaNamed_inFolder(name, ns::String(kBundle), &error);
        ASSERT_TRUE(schema) << name.UTF8String() << ": " << error->localizedDescription().UTF8String();
        EXPECT_TRUE(hasText(*table, schema->title())) << schema->title().UTF8String();
        for (const auto& row : schema->specifiers()) {
            rowKeys.insert(row.key);
            EXPECT_TRUE(hasText(*table, row.title)) << "no text for " << row.title.UTF8String();
            // Font names and plain numbers are shown as they are.
            for (const auto& title : row.titles) {
                // A title such as 12 has a non-zero number value and is passed over; a word gives
                // 0 and needs a text.
                if (!row.key.hasPrefix(cVLN_Settings_FontFacePrefix) && title.intValue() == 0) {
                    EXPECT_TRUE(hasText(*table, title)) << "no text for " << title.UTF8String();
                }
            }
            if (row.type == ui::SettingsRowType::ChildPane) pending.push_back(row.file);
            // The font lists offer installed faces only.
            if (row.key.hasPrefix(cVLN_Settings_FontFacePrefix)) {
                for (const auto& value : row.values)
                    EXPECT_TRUE(ui::Font::fontWithName_size(value.stringValue().value_or(u""), 12)) << value.description().UTF8String();
            }
            if (row.type == ui::SettingsRowType::WebPage) {
                // For a web page row the file field is itself looked up in the string table.
                EXPECT_TRUE(hasText(*table, row.file)) << row.file.UTF8String();
            }
        }
    }
    // Comparing whole sets fails both for a pane that is no longer reached and for a new one.
    EXPECT_EQ(seen, (std::set<ns::String>{u"Root", u"Passcode", u"Language"}));

    // Every registered setting has its row, and so has every row the delegate's rules name.
    for (const auto& [key, value] : VLNAppDelegate::registeredDefaultsForLanguage(u"en_US"))
        EXPECT_TRUE(rowKeys.count(key)) << "no row for " << key.UTF8String();
    for (const auto& key : {VLN_Settings_Pass_GroupOn, VLN_Settings_Pass_GroupOff, VLN_Settings_Pass_TurnOn, VLN_Settings_Pass_TurnOff,
                            VLN_Settings_Pass_ChangeCode, cOpenDyslexicLicense, VLN_Settings_Passcode, VLN_Settings_Language})
        EXPECT_TRUE(rowKeys.count(key)) << "no row for " << key.UTF8String();
}

}  // namespace
