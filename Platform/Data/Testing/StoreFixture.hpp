// Test support for the object store: on top of the platform fixture (virtual
// clock, fresh run loop, sandbox home), a store opened in the home folder over
// a given model and a main-thread context, a small string transformer for
// attributes that name one, and a recorder of the context notifications.
#pragma once

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Data/ValueTransformer.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cd::testing {

// Stores strings as their UTF-8 bytes behind a marker; refuses anything else.
class StringTransformer final : public ValueTransformer {
public:
    std::optional<ns::Data> transformedValue(const ns::Id& value) const override {
        if (!value.string()) return std::nullopt;
        return ns::Data::fromString("S:" + value.string()->UTF8String());
    }
    ns::Id reverseTransformedValue(const ns::Data& data) const override {
        auto text = data.asStringView();
        if (!text.starts_with("S:")) return ns::Id();
        return ns::Id(ns::String(text.substr(2)));
    }
};

struct PostedNotification {
    std::string name;
    ns::Dictionary userInfo;
    size_t count(const ns::String& key) const {
        auto items = userInfo.objectForKey(key).array();
        return items ? items->size() : 0;
    }
};

class StoreFixture : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        setValueTransformer_forName(std::make_shared<StringTransformer>(), u"TestJSONTransformer");
        for (const ns::String& name : {NSManagedObjectContextObjectsDidChangeNotification,
                                       NSManagedObjectContextWillSaveNotification, NSManagedObjectContextDidSaveNotification})
            observers_.push_back(ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
                name, {}, [this](const ns::Notification& n) { notifications.push_back({n.name().UTF8String(), n.userInfo()}); }));
    }
    void TearDown() override {
        context.reset();
        coordinator.reset();
        for (const auto& observer : observers_) ns::NotificationCenter::defaultCenter().removeObserver(observer);
        setProtectedDataAvailabilityProvider(nullptr);
        takeSaveFailure();  // a failure a test armed but never used must not reach the next test
        takeFetchFailure();
        PlatformTest::TearDown();
    }

    std::string path(const std::string& name = "Store.sqlite") const { return sandboxHome() + "/" + name; }

    static ns::Dictionary migratingOptions() {
        return ns::Dictionary{{NSMigratePersistentStoresAutomaticallyOption, true},
                              {NSInferMappingModelAutomaticallyOption, true},
                              {NSPersistentStoreFileProtectionKey, NSFileProtectionCompleteUntilFirstUserAuthentication}};
    }

    // A fresh coordinator and context over the model; the store error, if any.
    ns::ErrorPtr open(ManagedObjectModelPtr model, const ns::Dictionary& options = migratingOptions()) {
        context.reset();
        coordinator = PersistentStoreCoordinator::initWithManagedObjectModel(std::move(model));
        ns::ErrorPtr error;
        coordinator->addPersistentStoreWithType_configuration_URL_options_error(NSSQLiteStoreType, std::nullopt, path(),
                                                                                options, &error);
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
        EXPECT_TRUE(result) << (error ? error->description().UTF8String() : "");
        return result ? *result : std::vector<ManagedObjectPtr>{};
    }

    bool save() {
        ns::ErrorPtr error;
        bool saved = context->save(&error);
        EXPECT_TRUE(saved) << (error ? error->description().UTF8String() : "");
        return saved;
    }

    PersistentStoreCoordinatorPtr coordinator;
    ContextPtr context;
    std::vector<PostedNotification> notifications;

private:
    std::vector<ns::ObjectPtr> observers_;
};

}  // namespace cd::testing
