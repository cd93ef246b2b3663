// The settings schema reader: every row kind, and the faults it refuses.
#include "Platform/Settings/SettingsSchema.hpp"

#include "Platform/Testing/TestData.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SettingsSchema, ReadsEveryRowKind) {
    ns::ErrorPtr error;
    auto schema = ui::SettingsSchema::schemaNamed_inFolder(u"Root", ns::String(TEST_DATA_DIR + "/Settings"), &error);
    // The message is built only when the assertion fails, so `error` is not read on success, when
    // it may be null.
    ASSERT_TRUE(schema) << error->localizedDescription().UTF8String();
    // These are the schema's raw texts. "Title" and "Light" are looked up in the string table
    // later, and the list controller shows "Settings" and "Light colours" for them.
    EXPECT_EQ(schema->title(), ns::String(u"Title"));
    // Two groups and seven rows: groups count as specifiers here.
    ASSERT_EQ(schema->specifiers().size(), 9u);
    const auto* theme = schema->specifierForKey(u"Theme");
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->type, ui::SettingsRowType::MultiValue);
    EXPECT_EQ(theme->titles, (std::vector<ns::String>{u"Light", u"Dark"}));
    // The result is a position and not the value; in this row the value 1 happens to sit at
    // position 1. 7 is not among the choices, so its result tests false.
    EXPECT_EQ(theme->indexOfValue(ns::Id(ns::Integer(1))), 1u);
    EXPECT_EQ(theme->indexOfValue(ns::Id(1.0)), 1u);  // numbers match by value
    EXPECT_FALSE(theme->indexOfValue(ns::Id(ns::Integer(7))));
    const auto* slider = schema->specifierForKey(u"Size");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maximumValue, 4);
    EXPECT_EQ(schema->specifierForKey(u"Pane")->file, ns::String(u"Child"));
    // An unknown key gives null, so a caller has to check before reading the row.
    EXPECT_EQ(schema->specifierForKey(u"Missing"), nullptr);
}

// One faulty schema with the error it must give. The whole message is compared, so a change of
// wording in the reader has to be made here too.
struct BadSchema {
    const char* name;
    const char* text;
    ui::SettingsSchemaErrorCode code;
    const char* message;
};

// Text that does not parse gives the Unreadable code, while JSON that parses but breaks a rule
// gives Invalid. Rows are counted from 1 in the messages: in MissingKey the toggle comes second,
// hence "row 2", and the group before it shows that a group may go without a key.
const BadSchema kBadSchemas[] = {
    {"NotJSON", "{rows: [", ui::SettingsSchemaUnreadableError, "the schema is no JSON"},
    {"NotObject", "[1, 2]", ui::SettingsSchemaInvalidError, "the schema is no JSON object"},
    {"NoRows", "{\"title\": \"x\"}", ui::SettingsSchemaInvalidError, "the schema has no \"rows\" array"},
    {"UnknownType", "{\"rows\": [{\"type\": \"dial\", \"key\": \"k\"}]}", ui::SettingsSchemaInvalidError,
     "row 1 has the unknown type \"dial\""},
    {"MissingKey", "{\"rows\": [{\"type\": \"group\"}, {\"type\": \"toggle\"}]}", ui::SettingsSchemaInvalidError,
     "row 2 has no usable \"key\""},
    {"ControlCharacterInKey", "{\"rows\": [{\"type\": \"toggle\", \"key\": \"a\\u0007b\"}]}", ui::SettingsSchemaInvalidError,
     "row 1 has no usable \"key\""},
    {"TitlesAndValuesDiffer", "{\"rows\": [{\"type\": \"multiValue\", \"key\": \"k\", \"titles\": [\"a\"], \"values\": [1, 2]}]}",
     ui::SettingsSchemaInvalidError, "row 1 has not as many titles as values"},
    {"PaneLeavesFolder", "{\"rows\": [{\"type\": \"childPane\", \"key\": \"k\", \"file\": \"../secret\"}]}",
     ui::SettingsSchemaInvalidError, "row 1 needs a plain file name in \"file\""},
    {"SliderWithoutRange", "{\"rows\": [{\"type\": \"slider\", \"key\": \"k\", \"min\": 2}]}", ui::SettingsSchemaInvalidError,
     "row 1 needs numbers \"min\" and \"max\""},
    {"DefaultIsArray", "{\"rows\": [{\"type\": \"toggle\", \"key\": \"k\", \"default\": []}]}", ui::SettingsSchemaInvalidError,
     "row 1 has a \"default\" that is no number or text"},
    {"StringsTableWithPath", "{\"strings\": \"a/b\", \"rows\": []}", ui::SettingsSchemaInvalidError,
     "the schema's title or strings table is unusable"},
};

class BadSchemaTest : public testing::TestWithParam<BadSchema> {};

TEST_P(BadSchemaTest, IsRefusedWithItsReason) {
    ns::ErrorPtr error;
    EXPECT_FALSE(ui::SettingsSchema::schemaWithJSONText(GetParam().text, &error));
    // Stops the test if the refusal set no error, as the checks below read through it.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), GetParam().code);
    EXPECT_EQ(error->localizedDescription().UTF8String(), GetParam().message);
}

// Each case's name becomes part of its test's name, so GoogleTest needs it to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(SettingsSchema, BadSchemaTest, testing::ValuesIn(kBadSchemas),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SettingsSchema, RefusesOversizedTextAndMissingFiles) {
    ns::ErrorPtr error;
    // One byte past the limit. The text is refused with the same code as a file that is absent.
    std::string huge(ui::SettingsSchema::cMaximumFileSize + 1, ' ');
    EXPECT_FALSE(ui::SettingsSchema::schemaWithJSONText(huge, &error));
    EXPECT_EQ(error->code(), ui::SettingsSchemaUnreadableError);
    // The name has to be a plain one: "../Root" leaves the folder and is refused, just as a pane's
    // file with a path in it is.
    EXPECT_FALSE(ui::SettingsSchema::schemaNamed_inFolder(u"../Root", ns::String(TEST_DATA_DIR + "/Settings"), &error));
    EXPECT_FALSE(ui::SettingsSchema::schemaNamed_inFolder(u"Absent", ns::String(TEST_DATA_DIR + "/Settings"), &error));
    EXPECT_EQ(error->code(), ui::SettingsSchemaUnreadableError);
}

}  // namespace
