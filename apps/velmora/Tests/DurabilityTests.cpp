// The document store and its backup copies survive a process killed at any
// moment: `velmora pages add` runs in a child process that is killed with
// SIGKILL after a random number of scheduler turns, round after round; after
// each round the store must open, every page must hold a whole document of
// one of the texts the file ever had, and every backup copy must be absent or
// one of those texts whole.
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNPlainTextConverter.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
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
        VLNPlainTextConverter::registerAsFactory();  // the converter velmora stores while no other is registered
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

}  // namespace
