// Files handed over by other apps: the free names of the copy, the failures
// and what each leaves behind, and URLs that must not make the app read or
// remove anything outside Documents/Inbox.
#include "Shell/Tests/RootFixture.hpp"

#include "Platform/UI/ProtectedData.hpp"
#include "Shell/Handover/VLNInboxSource.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

// Sends files and URLs into the app, through the root controller or the app delegate, and checks
// the Documents tree, the pages and the alerts afterwards. The fixture's open() starts a hand-over
// and waits for its outcome; currentName(), currentPath() and newestAlertMessage() then read that
// outcome back. Pages and alerts pile up within a test, so waits compare counts with those taken
// beforehand. The closing InboxSource test needs no fixture, since it judges URL text against a
// fixed Inbox path.
class HandedOverFilesTest : public RootTest {
protected:
    void TearDown() override {
        dismissAlerts();
        RootTest::TearDown();
    }
    // Alerts live in a process-wide list: none may stay up for the next test.
    static void dismissAlerts() {
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissAnimated(false);
        // Dismissing alone is not relied on: open() and newestAlertMessage() read the size and
        // last entry of this very list.
        NYXAlertView::getShownAlertViewsList().clear();
    }
    static ns::URLPtr fileURL(const std::string& relative) { return ns::URL::fileURLWithPath(documents(relative)); }
    static bool exists(const std::string& relative) { return ns::FileManager::defaultManager().fileExistsAtPath(documents(relative)); }
    // Opens the URL and waits until its page is up or an alert tells why not.
    bool open(const ns::URLPtr& url) {
        // Both counts are taken before the call because an alert can already be up when it
        // returns; counted afterwards, it would be missed and the wait would look for a second
        // one.
        const auto pagesBefore = pages().size();
        const auto alertsBefore = NYXAlertView::getShownAlertViewsList().size();
        const bool taken = root->openURL_fromApp_withAnnotation(url, u"com.example.other", ns::Id());
        // A refused URL is not waited for, as nothing more may come of it. An accepted one ends in
        // a page or an alert, and either ends the wait.
        if (taken) await([&] { return pages().size() != pagesBefore || NYXAlertView::getShownAlertViewsList().size() != alertsBefore; });
        settle();
        return taken;
    }
    std::string currentName() {
        auto current = root->currentPage();
        auto document = current ? current->pDocument() : nullptr;
        return document ? document->pDisplayName().UTF8String() : "";
    }
    // Needs a page to be up. A missing document, remote document, file or path below it gives an
    // empty string, which then fails the comparison with the expected name.
    std::string currentPath() {
        auto document = root->currentPage()->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto file = remote ? remote->pRemoteFile() : nullptr;
        return file && file->pPath() ? file->pPath()->UTF8String() : "";
    }
    std::vector<std::string> documentsListing() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(documents("").UTF8String()))
            names.push_back(entry.path().string());
        // Directory iteration has no defined order, so two listings can only be compared once
        // sorted. They hold names alone; a changed file content does not show here.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string newestAlertMessage() {
        const auto& shown = NYXAlertView::getShownAlertViewsList();
        auto alert = shown.empty() ? nullptr : std::dynamic_pointer_cast<NYXAlertView>(shown.back());
        return alert ? alert->message().value_or(u"").UTF8String() : "";
    }
};

TEST_F(HandedOverFilesTest, TheCopyTakesTheFirstFreeName) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        std::string handed;      // below Inbox
        std::string innerFile;   // of a package, else empty
        std::string expected;    // regular expression of the copy's name
    };
    std::vector<std::string> allNumbered = {"report.txt"};
    // With report.txt itself this takes 255 names, report-1.txt to report-254.txt being the
    // numbered ones. The copy must then fall back to a date of 14 digits: four for the year and
    // two each for month, day, hour, minute and second.
    for (int n = 1; n <= 254; ++n) allNumbered.push_back("report-" + std::to_string(n) + ".txt");
    // A package ends up as a single .rtf file. It is called Notes.rtfd.rtf while that is free;
    // after a clash the name comes from the inner file and is numbered at once, so TXT-1.rtf is
    // expected although TXT.rtf is not taken.
    const std::vector<Case> cases = {
        {"free name", {}, "report.txt", "", "report\\.txt"},
        {"first number", {"report.txt"}, "report.txt", "", "report-1\\.txt"},
        {"second number", {"report.txt", "report-1.txt"}, "report.txt", "", "report-2\\.txt"},
        {"all numbers taken", allNumbered, "report.txt", "", "report-[0-9]{14}\\.txt"},
        {"package", {}, "Notes.rtfd", "TXT.rtf", "Notes\\.rtfd\\.rtf"},
        {"package clash", {"Notes.rtfd.rtf"}, "Notes.rtfd", "TXT.rtf", "TXT-1\\.rtf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies and taken names of the previous row would otherwise count as clashes in this one.
        std::filesystem::remove_all(documents("").UTF8String());
        for (const auto& name : c.taken) writeFile(name, "older");
        // For a package the text lies one level deeper, in Inbox/Notes.rtfd/TXT.rtf, while the URL
        // opened below names only the folder.
        const std::string source = c.innerFile.empty() ? "Inbox/" + c.handed : "Inbox/" + c.handed + "/" + c.innerFile;
        writeFile(source, c.innerFile.empty() ? "handed over" : "{\\rtf1 handed over}");
        ASSERT_TRUE(open(fileURL("Inbox/" + c.handed)));
        EXPECT_TRUE(std::regex_match(currentName(), std::regex(c.expected))) << currentName() << " alert: " << newestAlertMessage();
        // The file's path equals its bare name, so the copy lies directly in Documents and not in
        // a subfolder.
        EXPECT_EQ(currentPath(), currentName());
        EXPECT_EQ(readFile(currentName()), c.innerFile.empty() ? "handed over" : "{\\rtf1 handed over}");
        EXPECT_FALSE(exists(source));
        EXPECT_FALSE(exists("Inbox/" + c.handed)) << "a package is removed with everything in it";
        // Names that were taken must keep their old content: a clash leads to another name, never
        // to an overwrite.
        for (const auto& name : c.taken) EXPECT_EQ(readFile(name), "older");
    }
}

TEST_F(HandedOverFilesTest, TextOpensEditableAndOtherKindsAsPreview) {
    writeFile("Inbox/notes.txt", "plain words");
    ASSERT_TRUE(open(fileURL("Inbox/notes.txt")));
    // Stops the test here when no text page came up, since the next line goes through this
    // pointer.
    ASSERT_TRUE(root->pCurrentTextDocumentViewController());
    EXPECT_EQ(root->pCurrentTextDocumentViewController()->pTextView->text().UTF8String(), std::string("plain words"));
    writeFile("Inbox/page.html", "<p>web</p>");
    ASSERT_TRUE(open(fileURL("Inbox/page.html")));
    EXPECT_STREQ(VLNPageControllerFactory::kindOf(*root->pCurrentDocumentViewController()), "preview");
    EXPECT_EQ(currentName(), "page.html");
}

TEST_F(HandedOverFilesTest, FailuresShowTheirMessageAndKeepTheFilesTheTableSays) {
    // Every numbered name and the date name of this second are taken: the copy
    // must not replace the file that holds the date name.
    auto takeAllNames = [] {
        writeFile("clash.txt", "older");
        for (int n = 1; n <= 254; ++n) writeFile("clash-" + std::to_string(n) + ".txt", "older");
        // The date name blocks the copy only while the clock still reads this second, so the
        // hand-over has to follow directly after this helper.
        const std::time_t now = static_cast<std::time_t>(ns::Date::now().timeIntervalSince1970());
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
        writeFile(std::string("clash-") + stamp + ".txt", "older by date");
        return std::string("clash-") + stamp + ".txt";
    };

    // This switch is shared by the whole process. It stays off for the locked file alone and is
    // turned on again below, or the later failures would not get their own messages.
    ui::ProtectedData::setProtectedDataAvailable(false);
    writeFile("Inbox/locked.txt", "secret");
    EXPECT_FALSE(open(fileURL("Inbox/locked.txt")));
    EXPECT_EQ(newestAlertTitle(), "Could not open the file");
    EXPECT_EQ(newestAlertMessage(), ns::LocalizedString(u"VLN_FileErrorProtected").UTF8String());
    EXPECT_TRUE(exists("Inbox/locked.txt"));
    EXPECT_FALSE(exists("locked.txt"));
    // The refused hand-over leaves the calling app's identifier in the defaults, the same one that
    // open() passes in.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(u"VLN_Settings_UnhandledOpenURL_App").value_or(u""),
              ns::String(u"com.example.other"));
    ui::ProtectedData::setProtectedDataAvailable(true);

    EXPECT_FALSE(open(fileURL("Inbox/missing.txt")));
    EXPECT_EQ(newestAlertMessage(), ns::LocalizedString(u"VLN_FileErrorUnreadable").UTF8String());

    const std::string dated = takeAllNames();
    writeFile("Inbox/clash.txt", "new words");
    EXPECT_FALSE(open(fileURL("Inbox/clash.txt")));
    EXPECT_EQ(newestAlertTitle(), "Could not open the file");
    // The content tells the two outcomes apart: "new words" here would mean that the copy had
    // replaced the file holding the date name.
    EXPECT_EQ(readFile(dated), "older by date");
    EXPECT_TRUE(exists("Inbox/clash.txt"));

    // The copy vanishes before its information is loaded: the Inbox file stays.
    writeFile("Inbox/brief.txt", "brief");
    // Calls the root directly because open() would wait for the page, leaving no moment in which
    // to take the copy away. The removal below relies on the copy being in Documents when this
    // call returns.
    ASSERT_TRUE(root->openURL_fromApp_withAnnotation(fileURL("Inbox/brief.txt"), u"", ns::Id()));
    ns::FileManager::defaultManager().removeItemAtPath_error(documents("brief.txt"), nullptr);
    const auto alertsBefore = NYXAlertView::getShownAlertViewsList().size();
    await([&] { return NYXAlertView::getShownAlertViewsList().size() != alertsBefore; });
    settle();
    EXPECT_EQ(newestAlertMessage(), ns::LocalizedString(u"VLN_FileErrorEncoding").UTF8String());
    EXPECT_TRUE(exists("Inbox/brief.txt"));
}

TEST_F(HandedOverFilesTest, URLsThatLeadOutsideTheInboxTouchNoFile) {
    writeFile("user.txt", "the user's words");
    writeFile("Inbox/kept.txt", "waiting");
    // By its text this path lies inside the Inbox; only following the link shows that it ends at
    // the user's file.
    std::filesystem::create_symlink(documents("user.txt").UTF8String(), documents("Inbox/link.txt").UTF8String());
    const std::string inbox = documents("Inbox").UTF8String();
    // The encoded forms matter after decoding: %2e%2e%2f becomes ../ and so leads to
    // Documents/user.txt, while %00 becomes a NUL, at which a C string would end and name the
    // existing kept.txt.
    const std::vector<std::pair<const char*, std::string>> urls = {
        {"another scheme naming a Documents file", "velmora://" + documents("user.txt").UTF8String()},
        {"a Documents file", "file://" + documents("user.txt").UTF8String()},
        {"dot dot", "file://" + inbox + "/../user.txt"},
        {"encoded dot dot", "file://" + inbox + "/%2e%2e%2fuser.txt"},
        {"a link out of the Inbox", "file://" + inbox + "/link.txt"},
        {"NUL in the path", "file://" + inbox + "/kept.txt%00.png"},
        {"the Inbox itself", "file://" + inbox},
        {"another host's file", "smb://server" + inbox + "/kept.txt"},
    };
    // Taken after the files and the link are made, so any difference later comes from the URLs.
    // The two readFile checks below cover contents, which the listing leaves out.
    const auto before = documentsListing();
    const auto pagesBefore = pages();
    for (const auto& [name, text] : urls) {
        SCOPED_TRACE(name);
        auto url = ns::URL::URLWithString(ns::String(text));
        ASSERT_TRUE(url);
        EXPECT_FALSE(delegate->application_openURL_options(ui::Application::sharedApplication(), url, {}));
        settle();
        advance(1.5);  // past the x-callback actions' delayed handling
        settle();
    }
    EXPECT_EQ(documentsListing(), before);
    EXPECT_EQ(readFile("user.txt"), "the user's words");
    EXPECT_EQ(readFile("Inbox/kept.txt"), "waiting");
    EXPECT_EQ(pages(), pagesBefore);
    EXPECT_EQ(newestAlertTitle(), "");
}

TEST_F(HandedOverFilesTest, AnInboxThatIsALinkOutOfDocumentsIsNeverReadNorEmptied) {
    namespace fs = std::filesystem;
    const fs::path outside = fs::path(documents("").UTF8String()).parent_path() / "Elsewhere";
    // The real folder has to go first, since a link cannot be created under a name that exists.
    fs::remove_all(documents("Inbox").UTF8String());
    fs::create_directories(outside);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // URL is opened.
    std::ofstream(outside / "secret.txt") << "not the app's";
    fs::create_directory_symlink(outside, documents("Inbox").UTF8String());
    const auto pagesBefore = pages();
    EXPECT_FALSE(delegate->application_openURL_options(ui::Application::sharedApplication(), fileURL("Inbox/secret.txt"), {}));
    settle();
    advance(1.5);
    settle();
    // The file's path starts with the Inbox path, so comparing text would let it pass. The refusal
    // has to come from where the Inbox itself leads.
    EXPECT_EQ(VLNInboxSource::decidePath(documents("Inbox/secret.txt"), documents("Inbox")), VLNInboxRefusal::InboxLeadsOutside);
    EXPECT_TRUE(fs::exists(outside / "secret.txt"));
    EXPECT_FALSE(exists("secret.txt"));
    EXPECT_EQ(pages(), pagesBefore);
    // Removes just the link, as remove() does not follow it; the folder it led to is deleted
    // separately.
    fs::remove(documents("Inbox").UTF8String());
    fs::remove_all(outside);
}

TEST(InboxSource, DecidesWithoutTouchingFiles) {
    const ns::String inbox = u"/home/app/Documents/Inbox";
    // InboxOther begins with the same letters as Inbox, so a match must end at a path separator.
    // In the Repository row the two encoded dot-dots climb from Inbox to Documents and on to
    // /home/app, giving /home/app/Repository/x.sqlite.
    const std::vector<std::pair<std::string, VLNInboxRefusal>> cases = {
        {"file:///home/app/Documents/Inbox/a.txt", VLNInboxRefusal::None},
        {"file:///home/app/Documents/Inbox/sub/a.txt", VLNInboxRefusal::None},
        {"file:///home/app/Documents/a.txt", VLNInboxRefusal::OutsideInbox},
        {"file:///home/app/Documents/Inbox/../a.txt", VLNInboxRefusal::OutsideInbox},
        {"file:///home/app/Documents/Inbox/%2E%2E/%2e%2e/Repository/x.sqlite", VLNInboxRefusal::OutsideInbox},
        {"file:///home/app/Documents/InboxOther/a.txt", VLNInboxRefusal::OutsideInbox},
        {"file:///home/app/Documents/Inbox/a%00b", VLNInboxRefusal::NulInPath},
        {"file://", VLNInboxRefusal::EmptyPath},
        {"https://example.com/home/app/Documents/Inbox/a.txt", VLNInboxRefusal::NotFileURL},
        {"velmora:///home/app/Documents/Inbox/a.txt", VLNInboxRefusal::NotFileURL},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto url = ns::URL::URLWithString(ns::String(text));
        ASSERT_TRUE(url);
        EXPECT_EQ(VLNInboxSource::decide(*url, inbox).refusal, expected);
    }
}

}  // namespace
