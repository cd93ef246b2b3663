// The document store and its backup copies survive a process killed at any
// moment: `velmora pages add` runs in a child process that is killed with
// SIGKILL after a random number of scheduler turns, round after round; after
// each round the store must open, every page must hold a whole document of
// one of the texts the file ever had, and every backup copy must be absent or
// one of those texts whole. The same for `velmora edit` on a styled document
// with edits and saves: the file is the old or a new markup whole and reads
// back with `velmora markup read`. The edit rounds are few in a normal run;
// VELMORA_EDIT_KILL_ROUNDS and VELMORA_EDIT_KILL_BYTES (say 40 and 1000000)
// make it the long run on a 1 MB document.
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <random>
#include <set>

namespace {

class StoreDurabilityTest : public ns::testing::PlatformTest {
protected:
    // Starts `velmora --home HOME pages add a.txt` quietly.
    pid_t startAdding() {
        const std::string home = ns::Sandbox::home().UTF8String();
        pid_t child = ::fork();
        if (child == 0) {
            ::setenv("VELMORA_LOG", "0", 1);
            execl(VELMORA_PATH, VELMORA_PATH, "--home", home.c_str(), "pages", "add", "a.txt", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }
    // Lets the child run for a random number of scheduler turns, then kills it
    // unless it has finished; whether it was killed.
    bool killAtRandom(pid_t child, std::mt19937& random) {
        const auto turns = std::uniform_int_distribution<int>(0, 150000)(random);
        for (int turn = 0; turn < turns; ++turn) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) return false;
            ::sched_yield();
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return true;
    }

    // Checks the store and the backup copies against every text the file had.
    void checkConsistent(const std::set<std::string>& texts) {
        // `pages add` imports as `open` does, so the stored converter is the formats' one.
        VLNTextConverter::registerArchiveClass();
        auto model = VLNStoreModel::managedObjectModel(ns::String(EDITOR_RESOURCES_DIR "/VelmoraPindle.momd"));
        ASSERT_TRUE(model);
        const ns::String documents = ns::Sandbox::documentsPath();
        const ns::String store = documents.stringByAppendingPathComponent("Repository/VelmoraPindle.sqlite");
        if (!ns::FileManager::defaultManager().fileExistsAtPath(store)) return;  // killed before the first save
        auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
        ns::ErrorPtr error;
        ASSERT_TRUE(coordinator->addPersistentStoreWithType_configuration_URL_options_error(cd::NSSQLiteStoreType, std::nullopt, store, {},
                                                                                            &error))
            << (error ? error->description().UTF8String() : "");
        auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        auto pages = VLNPage::fetchAllFromManagedObjectContext(context);
        ASSERT_TRUE(pages);
        ns::Integer expected = 0;
        for (const auto& page : *pages) {
            EXPECT_EQ(page->pIndex(), expected++);
            auto document = page->pDocument();
            ASSERT_TRUE(document) << "a page without its document";
            ASSERT_TRUE(document->pContents());
            EXPECT_TRUE(texts.contains(std::string(document->pContents()->asStringView())));
            ASSERT_TRUE(document->pRemoteDocument());
            EXPECT_EQ(document->pRemoteDocument()->pRemoteFile()->pPath(), ns::String("a.txt"));
            EXPECT_TRUE(document->pTextConverter()) << "a page stored before its import finished";
        }
        const ns::String backups = documents.stringByAppendingPathComponent("Auto-Backups");
        for (const auto& name : ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(backups, nullptr).value_or(std::vector<ns::String>{})) {
            SCOPED_TRACE(name.UTF8String());
            // A write cut short leaves its hidden temporary file, never a copy under a real name.
            if (name.hasPrefix(u".")) continue;
            auto bytes = ns::Data::dataWithContentsOfFile_error(backups.stringByAppendingPathComponent(name), nullptr);
            ASSERT_TRUE(bytes);
            std::string text(bytes->asStringView());
            if (text.starts_with("\xEF\xBB\xBF")) text = text.substr(3);  // the text as saved: UTF-8 with its mark
            EXPECT_TRUE(texts.contains(text)) << "a backup copy cut short: " << text.size() << " bytes";
        }
    }
};

TEST_F(StoreDurabilityTest, PagesAndBackupsAreOldOrNewWholeAfterKills) {
    std::mt19937 random(20261214);
    std::set<std::string> texts;
    int killed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Large enough that writing it takes a while.
        const std::string text = "round " + std::to_string(round) + "\n" + std::string(64 * 1024 + round, static_cast<char>('a' + round % 26));
        texts.insert(text);
        ASSERT_TRUE(ns::Data::fromString(text).writeToFile_options_error(ns::Sandbox::documentsPath().stringByAppendingPathComponent("a.txt"),
                                                                         ns::DataWritingAtomic, nullptr));
        // Every fourth round runs to its end, so finished work is there to keep.
        if (round % 4 == 3) {
            const pid_t child = startAdding();
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_EQ(status, 0);
        } else {
            killed += killAtRandom(startAdding(), random);
        }
        checkConsistent(texts);
        if (HasFatalFailure()) return;
    }
    std::cout << killed << " of 40 rounds were killed\n";
    EXPECT_GT(killed, 0) << "no round was cut short";
}

const std::string kMarker = "<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->";

// Runs velmora with the arguments in a child; its pid.
pid_t startVelmora(const std::vector<std::string>& arguments, const std::string& output = "/dev/null") {
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("VELMORA_LOG", "0", 1);
        std::vector<char*> argv{const_cast<char*>(VELMORA_PATH)};
        for (const auto& each : arguments) argv.push_back(const_cast<char*>(each.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen(output.c_str(), "w", stdout)) ::_exit(126);
        execv(VELMORA_PATH, argv.data());
        ::_exit(127);
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Markup as the app saves it: the UTF-8 mark, the text, the marker last.
bool isWholeMarkup(const std::string& bytes, const std::string& start) {
    return bytes.starts_with("\xEF\xBB\xBF" + start) && bytes.ends_with(kMarker);
}

std::size_t fromEnvironment(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : fallback;
}

TEST_F(StoreDurabilityTest, EditedFilesAreOldOrNewMarkupWholeAfterKills) {
    const std::size_t rounds = fromEnvironment("VELMORA_EDIT_KILL_ROUNDS", 3);
    const std::size_t size = fromEnvironment("VELMORA_EDIT_KILL_BYTES", 32 * 1024);
    const std::string home = ns::Sandbox::home().UTF8String();
    const std::string documents = ns::Sandbox::documentsPath().UTF8String();
    const std::string file = documents + "/big.md";
    const std::string start = "Line 0 with **bold**";
    std::string markup;
    for (int line = 0; markup.size() < size; ++line)
        markup += "Line " + std::to_string(line) + " with **bold** and *italic* words to fill the page.\n";
    markup += "\n" + kMarker;
    ASSERT_TRUE(ns::Data::fromString(markup).writeToFile_options_error(ns::String(file), ns::DataWritingAtomic, nullptr));
    const std::string steps = home + "/edit.steps";
    std::ofstream(steps) << "caret end\ntype A\nsave\ncaret end\ntype B\nsave\n";
    const std::vector<std::string> edit{"--home", home, "edit", "big.md", "--steps", steps};

    // A run to its end gives the time a whole session takes.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(waitFor(startVelmora(edit)), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::mt19937 random(20261215);
    int killed = 0;
    for (std::size_t round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string before = readAll(file);
        const pid_t child = startVelmora(edit);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<long>(0, whole)(random)));
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) != child) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ++killed;
        }
        const std::string after = readAll(file);
        EXPECT_TRUE(after == before || isWholeMarkup(after, start)) << "a file cut short: " << after.size() << " bytes";
        EXPECT_EQ(waitFor(startVelmora({"--home", home, "markup", "read", file})), 0) << "the file no longer reads as markup";
        // The store opens and the page holds its document; backups are whole.
        VLNTextConverter::registerArchiveClass();
        auto model = VLNStoreModel::managedObjectModel(ns::String(EDITOR_RESOURCES_DIR "/VelmoraPindle.momd"));
        ASSERT_TRUE(model);
        auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
        ns::ErrorPtr error;
        ASSERT_TRUE(coordinator->addPersistentStoreWithType_configuration_URL_options_error(
            cd::NSSQLiteStoreType, std::nullopt, ns::String(documents + "/Repository/VelmoraPindle.sqlite"), {}, &error))
            << (error ? error->description().UTF8String() : "");
        auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        auto pages = VLNPage::fetchAllFromManagedObjectContext(context);
        ASSERT_TRUE(pages);
        // Only the file's own pages count: the file has one page, however often it was opened.
        std::vector<VLNPagePtr> ofFile;
        for (const auto& page : *pages) {
            auto document = page->pDocument();
            auto remote = document ? document->pRemoteDocument() : nullptr;
            if (remote && remote->pRemoteFile()) ofFile.push_back(page);
        }
        ASSERT_EQ(ofFile.size(), 1u) << "the file has one page, however often it was opened";
        ASSERT_TRUE(ofFile[0]->pDocument());
        const std::string backups = documents + "/Auto-Backups";
        for (const auto& name : ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(ns::String(backups), nullptr)
                                    .value_or(std::vector<ns::String>{})) {
            if (name.hasPrefix(u".")) continue;  // a write cut short leaves only its hidden temporary file
            const std::string copy = readAll(backups + "/" + name.UTF8String());
            EXPECT_TRUE(copy == markup || isWholeMarkup(copy, start)) << "a backup copy cut short: " << copy.size() << " bytes";
        }
        if (HasFatalFailure()) return;
    }
    std::cout << killed << " of " << rounds << " edit rounds were killed\n";
}

}  // namespace
