// The crash backup: its file name, the copy kept ready while a text page is
// edited, real crashes of a forked copy of the test process (a fatal signal
// and an uncaught exception), the record the next start adopts and the
// announcement that follows.
#include "Shell/Tests/RootSavingFixture.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Shell/App/VLNCrashBackup.hpp"
#include "Shell/App/VLNCrashHandlers.hpp"
#include "Shell/Root/VLNRootPageServices.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Called through a pointer, so the compiler cannot see that the noexcept caller ends in terminate.
void throwBrokenInvariant() { throw std::runtime_error("broken invariant"); }
// The pointer itself is volatile, so it must be loaded at the call; a plain global with a known
// initial value could be folded into a direct call.
void (*volatile gThrow)() = throwBrokenInvariant;

// timegm reads the fields as UTC, so the result is a civil time counted as if it had no zone,
// which is the form formatFileName takes. The tm fields are offset: for 2024-3-7, tm_year is 124
// and tm_mon is 2.
std::int64_t secondsOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm civil{};
    civil.tm_year = year - 1900;
    civil.tm_mon = month - 1;
    civil.tm_mday = day;
    civil.tm_hour = hour;
    civil.tm_min = minute;
    civil.tm_sec = second;
    return static_cast<std::int64_t>(::timegm(&civil));
}

// No zone enters the calculation, so these cases give the same names on a machine in another time
// zone. The dates sit where calendar arithmetic tends to slip: a leap day, the last second of a
// year, second zero, and 1 March 2100, which a rule of "divisible by four" would turn into 29
// February.
TEST(CrashBackupName, CountsLocalTimeWithoutZeroPadding) {
    struct Case {
        std::int64_t seconds;
        const char* name;
    };
    const Case cases[] = {
        {secondsOf(2024, 3, 7, 9, 5, 2), "backup_2024-3-7_9-5-2.txt"},
        {secondsOf(2024, 2, 29, 12, 0, 0), "backup_2024-2-29_12-0-0.txt"},
        {secondsOf(2023, 12, 31, 23, 59, 59), "backup_2023-12-31_23-59-59.txt"},
        {0, "backup_1970-1-1_0-0-0.txt"},
        {secondsOf(2100, 3, 1, 0, 0, 0), "backup_2100-3-1_0-0-0.txt"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        char name[64];
        // The returned length leaves out the terminator; the string comparison below then shows
        // that the terminator was written.
        EXPECT_EQ(VLNCrashBackup::formatFileName(each.seconds, name, sizeof name), std::strlen(each.name));
        EXPECT_STREQ(name, each.name);
    }
    // The name for second zero has 25 characters and needs 26 bytes with its terminator. A buffer
    // that cannot hold it gets the result 0, not the length of a shortened name.
    char tooSmall[12];
    EXPECT_EQ(VLNCrashBackup::formatFileName(0, tooSmall, sizeof tooSmall), 0u);
}

// A backup's path can be recorded in two places, a file in Library and a key in the defaults, so
// the fixture has helpers for both. What a crashed child leaves behind is visible here through the
// file system alone, because fork gives the child its own copy of memory.
class CrashBackupTest : public RootSavingTest {
protected:
    void SetUp() override {
        RootSavingTest::SetUp();
        // The page's changes reach the root as in the app.
        VLNPageServicesRegistry::setShared(std::make_shared<VLNRootPageServices>(root));
        defaults()->removeObjectForKey(VLNCrashBackup::cCrashBackupFilePathKey);
    }
    void TearDown() override {
        // The backup's state and the key are cleared before the base fixture comes down, the
        // reverse of the order in SetUp.
        VLNCrashBackup::clear();
        defaults()->removeObjectForKey(VLNCrashBackup::cCrashBackupFilePathKey);
        RootSavingTest::TearDown();
    }
    static std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standardUserDefaults(); }
    static std::string documentsFolder() { return ns::Sandbox::documentsPath().UTF8String(); }
    static std::string recordFile() { return std::string(ns::Sandbox::libraryPath().UTF8String()) + "/" + VLNCrashBackup::cRecordFileName; }
    // rfind with position 0 is a prefix test. The result holds full paths in no particular order
    // and includes files a test planted under such a name.
    static std::vector<std::string> backups() {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(documentsFolder()))
            if (entry.path().filename().string().rfind("backup_", 0) == 0) found.push_back(entry.path().string());
        return found;
    }
    // The list is complete before the first removal, so no directory iteration is disturbed.
    // fs::remove merely returns false for a record file that does not exist.
    static void removeBackups() {
        for (const auto& path : backups()) fs::remove(path);
        fs::remove(recordFile());
    }
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
    // also catches a missing file.
    static std::string contentsOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names a backup written between the two times may have.
    static std::vector<std::string> namesBetween(std::time_t from, std::time_t to) {
        std::vector<std::string> names;
        // Both ends count, because the crash may fall in the same second as either clock reading.
        // When from equals to, there is still one name.
        for (std::time_t at = from; at <= to; ++at) {
            std::tm local{};
            ::localtime_r(&at, &local);
            char name[64];
            // formatFileName knows no zone, so the offset is added first: one hour east of UTC
            // adds 3600. It is looked up for the second in question, which keeps the names right
            // across a clock change.
            VLNCrashBackup::formatFileName(static_cast<std::int64_t>(at) + local.tm_gmtoff, name, sizeof name);
            names.emplace_back(name);
        }
        return names;
    }
    // Runs the crash in a forked copy of this process; true when it died of a signal.
    static bool crashInChild(const std::function<void()>& crash) {
        // The child starts with a copy of the open pages and of whatever backup state is in
        // memory, so it crashes as the running app would. This process carries on and can examine
        // the files.
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(10);  // a dump that hangs ends the child all the same, and the test fails
            // Installed in the child, so that the test process keeps its own signal and terminate
            // handling.
            VLNCrashHandlers::install();
            crash();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The handlers must still let the process die of a signal once the backup is written. A
        // crash function that returns reaches _exit(0) and gives false, and so does a child ended
        // by the alarm.
        return WIFSIGNALED(status) && WTERMSIG(status) != SIGALRM;
    }
};

// The rows share one open page and run in order, so each starts by removing the files and the key
// the previous one may have left.
TEST_F(CrashBackupTest, AFatalSignalOrAnUncaughtExceptionWritesOneBackupOfTheEditedText) {
    struct Case {
        const char* name;
        std::function<void()> crash;
        bool textPage;
        bool recordFile;  // the signal path records in Library; the exception path in the defaults
    };
    // The inner lambda is noexcept, so the throw ends in std::terminate at that point. Without it
    // the exception could travel up to GoogleTest, which by default catches exceptions from a test
    // body, and the child would not crash.
    const Case cases[] = {
        {"segmentation fault on a text page", [] { ::raise(SIGSEGV); }, true, true},
        {"uncaught exception on a text page", [] { [&]() noexcept { gThrow(); }(); }, true, false},
        {"bus error on the start page", [] { ::raise(SIGBUS); }, false, false},
        {"uncaught exception on the start page", [] { [&]() noexcept { gThrow(); }(); }, false, false},
    };
    auto text = openText("edited.txt", "one\n");
    typeInto(text, "two");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        removeBackups();
        defaults()->removeObjectForKey(VLNCrashBackup::cCrashBackupFilePathKey);
        if (each.textPage) {
            root->manuallyScrollToPage(text->pPage, false);
            settle();
            page = text;
            // With the caret at the end, the "!" turns "one\ntwo" into "one\ntwo!", the text
            // expected in the backup.
            driver().setCaret(text->pTextView, text->pTextView->text().length());
            type("!");
            advance(0.3);  // the prepared copy follows the last change
        } else {
            // The edited page stays open but is no longer the current one, so a crash here must
            // leave neither a backup nor a record.
            root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
            settle();
        }
        const std::time_t before = std::time(nullptr);
        EXPECT_TRUE(crashInChild(each.crash));
        const std::time_t after = std::time(nullptr);
        const auto written = backups();
        if (!each.textPage) {
            EXPECT_TRUE(written.empty());
            EXPECT_FALSE(fs::exists(recordFile()));
            // The child changed the defaults in its own memory, so this process must synchronize
            // before it reads the key.
            defaults()->synchronize();
            EXPECT_TRUE(defaults()->objectForKey(VLNCrashBackup::cCrashBackupFilePathKey).isNil());
            continue;
        }
        ASSERT_EQ(written.size(), 1u);
        const std::string name = fs::path(written[0]).filename().string();
        const auto possible = namesBetween(before, after);
        EXPECT_NE(std::find(possible.begin(), possible.end(), name), possible.end()) << name;
        // The "!" was typed shortly before the crash, so finding it shows that the backup holds
        // the latest edit. The bytes begin with the byte order mark.
        EXPECT_EQ(contentsOf(written[0]), kBom + "one\ntwo!");
        defaults()->synchronize();
        if (each.recordFile) {
            // The record is the bare path, with no newline or other text around it.
            EXPECT_EQ(contentsOf(recordFile()), written[0]);
        } else {
            EXPECT_EQ(defaults()->stringForKey(VLNCrashBackup::cCrashBackupFilePathKey).value_or(u"").UTF8String(), written[0]);
        }
        // Takes the "!" away again; otherwise the next text row would write "one\ntwo!!".
        text->pTextView->setText(u"one\ntwo");
    }
}

// The crashes follow one another quickly and may share a second, so the time alone cannot keep
// their names apart. Neither an earlier backup nor a planted file may be overwritten.
TEST_F(CrashBackupTest, EveryCrashKeepsItsOwnOwnerOnlyBackupAndNoEarlierFileIsReplaced) {
    auto text = openText("many.txt", "one\n");
    typeInto(text, "two");
    driver().setCaret(text->pTextView, text->pTextView->text().length());
    type("!");
    advance(0.3);
    removeBackups();
    // A user's file already holds the names of the next seconds.
    const std::time_t now = std::time(nullptr);
    // Four names, for now up to now + 3. A crash after that meets no planted file, and the counts
    // below still hold.
    const auto taken = namesBetween(now, now + 3);
    for (const auto& name : taken) std::ofstream(documentsFolder() + "/" + name) << "the user's own";
    const int crashes = 4;
    for (int crash = 0; crash < crashes; ++crash) EXPECT_TRUE(crashInChild([] { ::raise(SIGSEGV); }));
    // The exception path takes a free name the same way.
    auto written = VLNCrashBackup::writeBackup(ns::Data::fromString("by the exception path"));
    ASSERT_TRUE(written);

    const auto found = backups();
    // Four planted files, four crashes and one direct write make nine. The planted ones are
    // counted too because they carry the same prefix.
    ASSERT_EQ(found.size(), taken.size() + crashes + 1);
    int rescued = 0;
    for (const auto& path : found) {
        const std::string contents = contentsOf(path);
        const std::string name = fs::path(path).filename().string();
        if (std::find(taken.begin(), taken.end(), name) != taken.end()) {
            EXPECT_EQ(contents, "the user's own") << name;
            continue;
        }
        EXPECT_TRUE(contents == kBom + "one\ntwo!" || contents == "by the exception path") << name;
        // Exactly read and write for the owner: a single group or other bit fails the comparison.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << name;
        ++rescued;
    }
    EXPECT_EQ(rescued, crashes + 1);
}

TEST_F(CrashBackupTest, APageWithoutTextLeavesNoBackupAndNoAnnouncement) {
    struct Case {
        const char* name;
        std::function<void()> crash;
    };
    const Case cases[] = {
        {"segmentation fault", [] { ::raise(SIGSEGV); }},
        {"uncaught exception", [] { [&]() noexcept { gThrow(); }(); }},
    };
    auto text = openText("empty.txt", "");
    root->manuallyScrollToPage(text->pPage, false);
    settle();
    // The same wait as after an edit, so a missing backup cannot be put down to crashing before
    // the copy was due.
    advance(0.3);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        removeBackups();
        defaults()->removeObjectForKey(VLNCrashBackup::cCrashBackupFilePathKey);
        EXPECT_TRUE(crashInChild(each.crash));
        EXPECT_TRUE(backups().empty());
        EXPECT_FALSE(fs::exists(recordFile()));
        defaults()->synchronize();
        EXPECT_TRUE(defaults()->objectForKey(VLNCrashBackup::cCrashBackupFilePathKey).isNil());
    }
    // Empty data is refused in the direct call as well, and no empty file is left behind.
    EXPECT_FALSE(VLNCrashBackup::writeBackup(ns::Data()));
    EXPECT_TRUE(backups().empty());
}

TEST_F(CrashBackupTest, ABrokenPipeIsNoCrash) {
    auto text = openText("piped.txt", "one\n");
    typeInto(text, "two");
    removeBackups();
    // The read end is closed before the fork. If either process still held it, the write would
    // succeed and the test would show nothing.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        VLNCrashHandlers::install();
        // The write has to return with EPIPE instead of ending the process. Exit code 3 marks
        // another outcome of the write, and death by SIGPIPE would make WIFEXITED false.
        const bool refused = ::write(pipeEnds[1], "x", 1) < 0 && errno == EPIPE;
        ::_exit(refused ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(backups().empty());
}

TEST_F(CrashBackupTest, TheNextStartAdoptsARecordInsideDocumentsAndAnnouncesItOnce) {
    removeBackups();
    const std::string inside = documentsFolder() + "/backup_2024-3-7_9-5-2.txt";
    std::ofstream(inside) << "rescued";
    // An ofstream does not create missing folders; it would fail silently and leave no record to
    // adopt.
    fs::create_directories(fs::path(recordFile()).parent_path());
    struct Case {
        const char* name;
        std::string recorded;
        bool adopted;
    };
    // The third path begins with the Documents folder as text but leaves it through "..", so
    // comparing prefixes is not enough to accept a path.
    const Case cases[] = {
        {"a backup in Documents", inside, true},
        {"a file outside Documents", std::string(ns::Sandbox::libraryPath().UTF8String()) + "/velmora.lock", false},
        {"a way out of Documents", documentsFolder() + "/../Library/backup_1.txt", false},
        {"no such file", documentsFolder() + "/backup_2000-1-1_0-0-0.txt", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        defaults()->removeObjectForKey(VLNCrashBackup::cCrashBackupFilePathKey);
        std::ofstream(recordFile()) << each.recorded;
        VLNCrashBackup::adoptRecordedPath();
        // The record is used up whether or not its path was adopted, so a refused path is not
        // tried again at a later start.
        EXPECT_FALSE(fs::exists(recordFile()));
        EXPECT_EQ(!defaults()->objectForKey(VLNCrashBackup::cCrashBackupFilePathKey).isNil(), each.adopted);
    }

    // The last case left the key empty and the loop does not adopt anything itself, so the
    // announcement has to come from the start reading this record. A new root controller in the
    // window plays the next start.
    std::ofstream(recordFile()) << inside;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto next = std::make_shared<VLNRootViewController>();
        delegate->setPRootViewController(next);
        window()->setRootViewController(next);
        settle();
        if (start == 0) {
            ASSERT_EQ(alertTitles(), "Text rescued;");
            EXPECT_NE(topAlert()->message().value_or(u"").UTF8String().find("\"backup_2024-3-7_9-5-2.txt\""), std::string::npos);
            topAlert()->dismissWithClickedButtonIndex_animated(0, false);
            settle();
            EXPECT_TRUE(defaults()->objectForKey(VLNCrashBackup::cCrashBackupFilePathKey).isNil());
            EXPECT_TRUE(fs::exists(inside));  // the file stays for the user
        } else {
            EXPECT_TRUE(alertTitles().empty()) << alertTitles();
        }
        // Keeps the fixture's root the same controller as the one in the window.
        root = next;
    }
}

}  // namespace
