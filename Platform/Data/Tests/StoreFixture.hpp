// Test support for the object store: a temporary folder, a model loaded from
// a fixture, a store opened in it and a main-thread context, plus a small
// string transformer for transformable attributes and a notification recorder.
#pragma once

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Data/ValueTransformer.hpp"
#include "Platform/Foundation/Format.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cd::testing {

// Stores strings as their UTF-8 bytes behind a marker; refuses anything else.
class StringTransformer final : public ValueTransformer {
public:
    // A string always yields at least the marker, so "ab" is stored as "S:ab" and an empty string
    // as "S:", which still reads back as a string and not as nil.
    std::optional<ns::Data> transformedValue(const ns::Id& value) const override {
        if (!value.string()) return std::nullopt;
        return ns::Data::fromString("S:" + value.string()->UTF8String());
    }
    // Bytes that lack the marker give an empty Id, which lets a test see how unreadable stored
    // bytes come back. The first two bytes are cut off, so "S:ab" gives "ab".
    ns::Id reverseTransformedValue(const ns::Data& data) const override {
        auto text = data.asStringView();
        if (!text.starts_with("S:")) return ns::Id();
        return ns::Id(ns::String(text.substr(2)));
    }
};

struct PostedNotification {
    std::string name;
    ns::Dictionary userInfo;
    // A value that is not an array counts as 0, so a test can compare counts without first
    // checking that the key is there.
    size_t count(const ns::String& key) const {
        auto items = userInfo.objectForKey(key).array();
        return items ? items->size() : 0;
    }
};

// Base of the store tests. A test calls open before insert, fetch or save, since these work on the
// context that open creates. The hooks set here are global, so TearDown has to undo them for the
// next test.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/velmora-store-XXXXXX";
        folder_ = mkdtemp(pattern);
        setValueTransformer_forName(std::make_shared<StringTransformer>(), u"TestJSONTransformer");
        // The callback holds a bare pointer to this fixture, so it must be cleared before the
        // fixture is destroyed; TearDown does that.
        setNotificationPoster([this](const ns::String& name, const std::shared_ptr<ns::Object>&, const ns::Dictionary& info) {
            notifications.push_back({name.UTF8String(), info});
        });
    }
    void TearDown() override {
        // The context goes before its coordinator, and both go before the folder is deleted, so
        // the fixture no longer holds a store over files that are being removed.
        context.reset();
        coordinator.reset();
        setNotificationPoster(nullptr);
        setEndOfTurnScheduler(nullptr);
        setProtectedDataAvailabilityProvider(nullptr);
        takeSaveFailure();  // a failure a test armed but never used must not reach the next test
        takeFetchFailure();
        std::filesystem::remove_all(folder_);
    }

    std::string path(const std::string& name = "Store.sqlite") const { return folder_ + "/" + name; }

    // Static because a default argument of open calls it, and a default argument cannot use a
    // particular object.
    static ns::Dictionary migratingOptions() {
        return ns::Dictionary{{NSMigratePersistentStoresAutomaticallyOption, true},
                              {NSInferMappingModelAutomaticallyOption, true},
                              {NSPersistentStoreFileProtectionKey, NSFileProtectionCompleteUntilFirstUserAuthentication}};
    }

    // A fresh coordinator and context over the model; the store error, if any.
    ns::ErrorPtr open(ManagedObjectModelPtr model, const ns::Dictionary& options = migratingOptions()) {
        // A test may call open several times on the same path. The earlier context and coordinator
        // are let go before the store is added again, so fetched rows come from the file and not
        // from old objects.
        context.reset();
        coordinator = PersistentStoreCoordinator::initWithManagedObjectModel(std::move(model));
        ns::ErrorPtr error;
        coordinator->addPersistentStoreWithType_configuration_URL_options_error(NSSQLiteStoreType, std::nullopt, path(),
                                                                                options, &error);
        // The context is made even when adding the store failed, so a test can still fetch and see
        // that nothing is there.
        context = ManagedObjectContext::initWithConcurrencyType(ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        return error;
    }

    ManagedObjectPtr insert(const char* entity) {
        return EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext(entity, context);
    }

    std::vector<ManagedObjectPtr> fetch(const char* entity, ns::PredicatePtr predicate = nullptr,
                                        std::vector<ns::SortDescriptor> sort = {}) {
        FetchRequest request(entity);
        request.predicate = std::move(predicate);
        request.sortDescriptors = std::move(sort);
        ns::ErrorPtr error;
        auto result = context->executeFetchRequest_error(request, &error);
        // A failed fetch marks the test as failed but lets it run on with an empty vector; the
        // fatal ASSERT form cannot be used in a function that returns a value.
        EXPECT_TRUE(result) << (error ? error->description().UTF8String() : "");
        return result ? *result : std::vector<ManagedObjectPtr>{};
    }

    bool save() {
        ns::ErrorPtr error;
        bool saved = context->save(&error);
        EXPECT_TRUE(saved) << (error ? error->description().UTF8String() : "");
        return saved;
    }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string fileBytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder_;
    PersistentStoreCoordinatorPtr coordinator;
    ContextPtr context;
    // In the order they were posted, gathered over the whole test; open does not clear them.
    std::vector<PostedNotification> notifications;
};

}  // namespace cd::testing
