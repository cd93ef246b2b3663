/*
 * Checks copying a store file and testing a file for damage. The fixture opens a small store of
 * notes; the tests copy it while it is open and read the copy through a separate coordinator, so
 * the notes come from the file and not from memory. Failures must report an error and leave no
 * target file behind.
 */
#include "Platform/Data/StoreFileCopy.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"

namespace cd::testing {
namespace {

class StoreFileCopyTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // an open store.
        ASSERT_FALSE(open(ManagedObjectModel::modelWithJSON(R"({"entities":[{"name":"Note","attributes":[{"name":"text","type":"string"}]}]})")));
    }
    static bool exists(const std::string& path) { return ns::FileManager::defaultManager().fileExistsAtPath(ns::String(path)); }
    // The notes of the store at the path, read through a second coordinator.
    std::vector<std::string> notesAt(const std::string& file) {
        auto other = PersistentStoreCoordinator::initWithManagedObjectModel(coordinator->managedObjectModel());
        // A store that does not open yields a marker text, so a comparison fails with a telling
        // message and is not mistaken for a store without notes.
        if (!other->addPersistentStoreWithType_configuration_URL_options_error(NSSQLiteStoreType, std::nullopt, ns::String(file), {}, nullptr))
            return {"<does not open>"};
        auto reader = ManagedObjectContext::initWithConcurrencyType(ManagedObjectContext::MainQueueConcurrencyType);
        reader->setPersistentStoreCoordinator(other);
        std::vector<std::string> texts;
        // A failed fetch counts as no notes, and a note without text as an empty string.
        for (const auto& note : reader->executeFetchRequest_error(FetchRequest(u"Note"), nullptr).value_or(std::vector<ManagedObjectPtr>{}))
            texts.push_back(note->stringForKey(u"text").value_or(ns::String()).UTF8String());
        return texts;
    }
};

TEST_F(StoreFileCopyTest, CopiesWhatTheJournalHoldsIntoOneFile) {
    insert("Note")->setValue_forKey(ns::Id("in the journal"), u"text");
    ASSERT_TRUE(save());
    // Makes sure that the journal exists, since the case depends on it: a plain copy of the main
    // file alone could miss the note.
    ASSERT_TRUE(exists(path() + "-wal"));
    ns::ErrorPtr error;
    ASSERT_TRUE(copyStoreFile_toPath_error(ns::String(path()), ns::String(path("Copy.sqlite")), &error));
    EXPECT_FALSE(exists(path("Copy.sqlite") + "-wal"));
    EXPECT_FALSE(exists(path("Copy.sqlite") + "-shm"));
    EXPECT_TRUE(storeFileIsIntact_error(ns::String(path("Copy.sqlite")), &error));
    EXPECT_FALSE(exists(path("Copy.sqlite") + "-wal")) << "checking does not create journals";
    // Read last, because opening the copy as a store may create journals beside it and spoil the
    // checks above.
    EXPECT_EQ(notesAt(path("Copy.sqlite")), std::vector<std::string>{"in the journal"});
}

TEST_F(StoreFileCopyTest, RefusesMissingSourcesExistingTargetsAndDamagedFiles) {
    ns::ErrorPtr error;
    EXPECT_FALSE(copyStoreFile_toPath_error(ns::String(path("Missing.sqlite")), ns::String(path("Copy.sqlite")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSSQLiteError);
    // SQLite can create a missing database when opening it, so the absence of the target is
    // checked too.
    EXPECT_FALSE(exists(path("Copy.sqlite")));

    ASSERT_TRUE(ns::Data::fromString("taken").writeToFile_options_error(ns::String(path("Taken.sqlite")), 0, nullptr));
    EXPECT_FALSE(copyStoreFile_toPath_error(ns::String(path()), ns::String(path("Taken.sqlite")), &error));
    // The pointer still held the error of the missing source. The different code shows that this
    // call replaced it.
    EXPECT_EQ(error->code(), ns::NSFileWriteFileExistsError);

    // 4096 bytes of x give a file that exists and is not empty but lacks the SQLite header, so the
    // refusal rests on its content.
    ASSERT_TRUE(ns::Data::fromString(std::string(4096, 'x')).writeToFile_options_error(ns::String(path("Damaged.sqlite")), 0, nullptr));
    EXPECT_FALSE(storeFileIsIntact_error(ns::String(path("Damaged.sqlite")), &error));
    EXPECT_FALSE(copyStoreFile_toPath_error(ns::String(path("Damaged.sqlite")), ns::String(path("Copy.sqlite")), &error));
    EXPECT_FALSE(exists(path("Copy.sqlite"))) << "a failed copy leaves nothing behind";
}

}  // namespace
}  // namespace cd::testing
