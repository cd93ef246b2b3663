/*
 * Checks that user defaults suites store property-list values in files, read them back with their
 * types and lose nothing when several writers share a file. Values are written through a suite
 * object; resetStandardUserDefaults or synchronize then makes the test see the file's contents,
 * which it compares with what was written. Where a second writer is needed, a test builds another
 * object on the same path or forks child processes. The final test compares the JSON text of
 * property lists with what nlohmann::json dumps.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ns::Id;
using ns::String;
using ns::UserDefaults;

namespace {

const String kGroupSuite = u"group.test.velmora";

class UserDefaultsTest : public ns::testing::PlatformTest {
protected:
    // What a fresh start of the app sees: the suite objects are made anew from their files.
    static void restart() { UserDefaults::resetStandardUserDefaults(); }
};

TEST_F(UserDefaultsTest, ValuesOfEveryKindSurviveARestart) {
    // Some of these are easily blurred in a JSON file: a whole real, an unsigned integer beyond
    // the signed range, and a dictionary with the key "$data", which is also the tag that data is
    // written under. The blob needs its explicit length of 4 because its leading NUL would
    // otherwise end the string at once.
    const ns::Dictionary values{
        {"VLN_Settings_Name", Id("Notizen \u00e9")},
        {"VLN_Settings_Count", Id(-42)},
        {"VLN_Settings_Big", Id(std::numeric_limits<ns::UInteger>::max())},
        {"VLN_Settings_Ratio", Id(0.1)},
        {"VLN_Settings_Whole", Id(2.0)},
        {"VLN_Settings_Flag", Id(true)},
        {"VLN_Settings_Blob", Id(ns::Data::fromString(std::string("\0\1\2\xff", 4)))},
        {"VLN_Settings_When", Id(ns::Date::dateWithTimeIntervalSinceReferenceDate(12345.5))},
        {"VLN_Settings_List", Id(ns::Array{Id("a"), Id(1), Id(ns::Array{})})},
        {"VLN_Settings_Tagged", Id(ns::Dictionary{{"$data", Id("not data")}, {"plain", Id(false)}})},
    };
    auto defaults = UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : values) defaults->setObject_forKey(value, key);
    restart();
    auto reloaded = UserDefaults::standardUserDefaults();
    // A different object after the restart shows that the values come from the file and not from
    // the first object's memory.
    ASSERT_NE(reloaded, defaults);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.UTF8String());
        Id back = reloaded->objectForKey(key);
        EXPECT_EQ(back, value);
        // The kind is compared too, so 2.0 returning as the integer 2 would fail here even if the
        // two counted as equal.
        EXPECT_EQ(back.kind(), value.kind());
    }
    struct stat info;
    ASSERT_EQ(::stat(reloaded->filePath().UTF8String().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    reloaded->removeObjectForKey("VLN_Settings_Name");
    restart();
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->objectForKey("VLN_Settings_Name").isNil());
}

TEST_F(UserDefaultsTest, RegistrationNeverOverwritesAStoredValue) {
    UserDefaults::standardUserDefaults()->setInteger_forKey(18, "VLN_Settings_FontSize");
    restart();
    auto defaults = UserDefaults::standardUserDefaults();
    // Registered values act as a fallback beneath the stored ones: 18 from the file hides 14,
    // while Theme has no stored value and so reads 2.
    defaults->registerDefaults({{"VLN_Settings_FontSize", Id(14)}, {"VLN_Settings_Theme", Id(2)}});
    EXPECT_EQ(defaults->integerForKey("VLN_Settings_FontSize"), 18);
    EXPECT_EQ(defaults->integerForKey("VLN_Settings_Theme"), 2);
    EXPECT_EQ(defaults->dictionaryRepresentation().objectForKey("VLN_Settings_FontSize"), Id(18));
    defaults->setBool_forKey(true, "VLN_Settings_Other");  // a write must not store the registered values
    restart();
    defaults = UserDefaults::standardUserDefaults();
    // Registered values do not outlive the restart, so a value found here could only have leaked
    // into the file through the write above.
    EXPECT_TRUE(defaults->objectForKey("VLN_Settings_Theme").isNil());
    EXPECT_EQ(defaults->integerForKey("VLN_Settings_FontSize"), 18);
}

TEST_F(UserDefaultsTest, TypedGettersConvertAsThePlatformDoes) {
    auto defaults = UserDefaults::standardUserDefaults();
    struct Case {
        const char* key;
        Id stored;
        std::optional<String> string;
        bool flag;
        ns::Integer integer;
        double real;
    };
    // Text converts differently for each getter: "YES" is true as a flag but 0 as an integer,
    // while "12" is true and 12. A real loses its fraction as an integer, so 2.5 gives 2, and data
    // or arrays give no string, false and zero.
    const Case cases[] = {
        {"number", Id(3), String("3"), true, 3, 3.0},
        {"real", Id(2.5), String("2.5"), true, 2, 2.5},
        {"yes", Id(true), String("1"), true, 1, 1.0},
        {"textYes", Id("YES"), String("YES"), true, 0, 0.0},
        {"textNumber", Id("12"), String("12"), true, 12, 12.0},
        {"textFalse", Id("false"), String("false"), false, 0, 0.0},
        {"data", Id(ns::Data::fromString("1")), std::nullopt, false, 0, 0.0},
        {"list", Id(ns::Array{Id(1)}), std::nullopt, false, 0, 0.0},
        {"absent", Id(), std::nullopt, false, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        defaults->setObject_forKey(c.stored, c.key);
        EXPECT_EQ(defaults->stringForKey(c.key), c.string);
        EXPECT_EQ(defaults->boolForKey(c.key), c.flag);
        EXPECT_EQ(defaults->integerForKey(c.key), c.integer);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey(c.key), c.real);
    }
    EXPECT_TRUE(defaults->arrayForKey("list"));
    EXPECT_FALSE(defaults->arrayForKey("data"));
    EXPECT_EQ(defaults->dataForKey("data"), ns::Data::fromString("1"));

    defaults->setURL_forKey(ns::URL::URLWithString("https://h/p?q=1"), "url");
    EXPECT_EQ(defaults->URLForKey("url")->absoluteString(), String("https://h/p?q=1"));
    EXPECT_THROW(defaults->setObject_forKey(Id(std::make_shared<ns::Object>()), "object"), ns::Exception);
    EXPECT_TRUE(defaults->objectForKey("object").isNil());
}

TEST_F(UserDefaultsTest, SynchronizeReadsWhatAnotherWriterStoredAndAnnouncesIt) {
    auto defaults = UserDefaults::suiteNamed(kGroupSuite);
    EXPECT_TRUE(defaults->filePath().hasPrefix(ns::Sandbox::appGroupPreferencesPath()));
    std::vector<String> changedSuites;
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        ns::NSUserDefaultsDidChangeNotification, Id(), [&](const ns::Notification& notification) {
            changedSuites.push_back(notification.object().objectAs<UserDefaults>()->suiteName());
        });

    defaults->setObject_forKey(Id("mine"), "VLN_A");
    EXPECT_EQ(changedSuites, std::vector<String>{kGroupSuite});

    // Another process writing the same suite file.
    auto other = std::make_shared<UserDefaults>(kGroupSuite, defaults->filePath());
    other->setObject_forKey(Id("theirs"), "VLN_B");
    EXPECT_TRUE(defaults->objectForKey("VLN_B").isNil());

    EXPECT_EQ(changedSuites.size(), 2u);  // the other writer's object posts in this process too
    changedSuites.clear();
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->objectForKey("VLN_B"), Id("theirs"));
    EXPECT_EQ(defaults->objectForKey("VLN_A"), Id("mine"));
    EXPECT_EQ(changedSuites, std::vector<String>{kGroupSuite});
    changedSuites.clear();
    defaults->synchronize();  // nothing new: nothing announced
    EXPECT_TRUE(changedSuites.empty());
    // The observer block holds changedSuites by reference, so it must be removed before the vector
    // goes out of scope.
    ns::NotificationCenter::defaultCenter().removeObserver(token);
}

// Reads of an unchanged suite file answer from memory, so a file rewritten
// behind the suite's back (in place, at the same size, or removed) must still
// be read again.
TEST_F(UserDefaultsTest, SynchronizeSeesAFileChangedInPlaceAtTheSameSizeOrRemoved) {
    auto defaults = UserDefaults::suiteNamed(kGroupSuite);
    defaults->setObject_forKey(Id("aaaa"), "VLN_A");
    const std::string path = defaults->filePath().UTF8String();
    auto text = ns::Data::dataWithContentsOfFile_error(defaults->filePath(), nullptr);
    ASSERT_TRUE(text);
    std::string changed(text->asStringView());
    // The search must succeed, since npos as the position would make replace throw
    // std::out_of_range. Four characters replace four, which keeps the file size unchanged.
    changed.replace(changed.find("aaaa"), 4, "bbbb");
    {
        FILE* file = std::fopen(path.c_str(), "r+");  // same inode, same size
        ASSERT_NE(file, nullptr);
        std::fwrite(changed.data(), 1, changed.size(), file);
        std::fclose(file);
    }
    // UTIME_OMIT leaves the access time alone, and the modification time gets a fixed old value. A
    // rewrite this quick could otherwise land on the same timestamp as the first write, leaving
    // inode, size and time all equal.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567, 89}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    defaults->synchronize();
    EXPECT_EQ(defaults->objectForKey("VLN_A"), Id("bbbb"));

    ASSERT_EQ(::unlink(path.c_str()), 0);
    defaults->synchronize();
    EXPECT_TRUE(defaults->objectForKey("VLN_A").isNil());
}

// Two processes share the app-group suite: each appends to one list under the
// lock and sets keys of its own without it. No entry of either may be lost.
TEST_F(UserDefaultsTest, TwoProcessesUpdatingTheGroupSuiteKeepEveryEntry) {
    constexpr int kEntries = 40;
    UserDefaults::suiteNamed(kGroupSuite)->setObject_forKey(Id(ns::Array{}), "VLNUserDefaultsKeyShareExtension");
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        // The child leaves through _exit; returning would carry on with the rest of the test, and
        // exit would run handlers copied from the parent.
        if (children[child] == 0) {
            // The fork copied the parent's suite objects, so the child drops them and opens its
            // own.
            UserDefaults::resetStandardUserDefaults();
            auto suite = UserDefaults::suiteNamed(kGroupSuite);
            for (int i = 0; i < kEntries; ++i) {
                // Reading, appending and storing have to share one lock. Without it both children
                // could read the same list, and the later write would erase the other's entry.
                suite->performLockedUpdate([&](UserDefaults& locked) {
                    ns::Array queue = locked.arrayForKey("VLNUserDefaultsKeyShareExtension").value_or(ns::Array{});
                    queue.push_back(Id(ns::stringWithFormat("%d-%d", child, i)));
                    locked.setObject_forKey(Id(queue), "VLNUserDefaultsKeyShareExtension");
                });
                // Outside the lock, the suite has to combine its key with what the other child has
                // stored meanwhile; saving an older view of the file would lose entries.
                suite->setInteger_forKey(i, ns::stringWithFormat("key-%d-%d", child, i));
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto suite = UserDefaults::suiteNamed(kGroupSuite);
    // The parent's copy may predate the children's writes, so it is brought up to date before the
    // checks.
    suite->synchronize();
    auto queue = suite->arrayForKey("VLNUserDefaultsKeyShareExtension");
    ASSERT_TRUE(queue);
    // Two children with 40 entries make 80; the size rules out duplicates and the loops below rule
    // out losses.
    EXPECT_EQ(queue->size(), 2u * kEntries);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kEntries; ++i) {
            EXPECT_TRUE(queue->containsObject(Id(ns::stringWithFormat("%d-%d", child, i)))) << child << "-" << i;
            EXPECT_EQ(suite->objectForKey(ns::stringWithFormat("key-%d-%d", child, i)), Id(i));
        }
    }
}

TEST_F(UserDefaultsTest, DamagedSuiteFileIsKeptAsideAndTheSuiteStartsEmpty) {
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject_forKey(Id("x"), "VLN_Key");
    const String path = defaults->filePath();
    // The JSON breaks off after the colon, so it cannot be parsed; the restart then makes the
    // suite read it afresh.
    ASSERT_TRUE(ns::Data::fromString("{\"VLN_Key\": ").writeToFile_atomically(path, true));
    restart();
    // The capture has to exist before the suite reads the file, or the message about the damage
    // would be missed.
    ns::testing::LogCapture log;
    defaults = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->objectForKey("VLN_Key").isNil());
    EXPECT_EQ(ns::Data::dataWithContentsOfFile_error(path.stringByAppendingString(".damaged"), nullptr),
              ns::Data::fromString("{\"VLN_Key\": "));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("is damaged"), std::string::npos);
}

TEST_F(UserDefaultsTest, SuiteNamesNeverLeaveThePreferencesFolder) {
    for (const char* name : {"../../escape", "a/b", ".."}) {
        SCOPED_TRACE(name);
        auto suite = UserDefaults::suiteNamed(name);
        EXPECT_EQ(suite->filePath().stringByDeletingLastPathComponent(), ns::Sandbox::preferencesPath());
        // Writing shows that the resulting name also works as a real file, which the path check
        // alone would not.
        suite->setBool_forKey(true, "k");
        EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(suite->filePath()));
    }
}

}  // namespace

#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <nlohmann/json.hpp>

namespace {

TEST(PropertyListJSON, WritesAsTheJSONLibraryDumpsAndTellsPropertyListsApart) {
    // Strings that need escapes and one past the room a short text gets,
    // nested, written compact and pretty, read back as they went.
    std::string longText(100000, 'a');
    // The space after \x01 also ends the hex escape; "caf" consists of hex digits and would be
    // drawn into it.
    longText += "\"\\\n\t\x01 caf\xC3\xA9 \xF0\x9F\x98\x80";
    const ns::Dictionary inner{{u"list", Id(ns::Array{Id(1), Id(2.5), Id(true), Id(), Id(u"x\ny")})}, {u"\u00e9", Id(u"\u00fc")}};
    const ns::Dictionary value{{u"text", Id(String(longText))}, {u"inner", Id(inner)}, {u"data", Id(ns::Data::fromString("ab"))}};
    // nlohmann::json keeps object keys sorted, so the dump runs data, inner, text whatever the
    // order written here, and the tested writer has to match that. The bytes "ab" appear as base64
    // under "$data".
    const nlohmann::json expected = {
        {"text", longText},
        {"inner", {{"list", {1, 2.5, true, nullptr, "x\ny"}}, {"\xC3\xA9", "\xC3\xBC"}}},
        {"data", {{"$data", "YWI="}}},
    };
    for (bool pretty : {false, true}) {
        SCOPED_TRACE(pretty);
        const auto text = ns::JSONTextFromPropertyList(Id(value), pretty);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, expected.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace));
        EXPECT_EQ(ns::propertyListFromJSONText(*text), std::optional<Id>(Id(value)));
    }

    const Id object(std::make_shared<ns::MutableAttributedString>());
    struct Row {
        const char* name;
        Id value;
        bool propertyList;
    };
    // In the last row the object lies two containers deep, so the check has to descend into nested
    // values, and the writer returns nothing for the whole value rather than a partial text.
    const Row rows[] = {
        {"plain values", Id(value), true},
        {"an object", object, false},
        {"an object in an array", Id(ns::Array{Id(1), object}), false},
        {"an object in a dictionary in an array", Id(ns::Array{Id(ns::Dictionary{{u"k", object}})}), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ns::isPropertyList(row.value), row.propertyList);
        EXPECT_EQ(ns::JSONTextFromPropertyList(row.value).has_value(), row.propertyList);
    }
}

}  // namespace
