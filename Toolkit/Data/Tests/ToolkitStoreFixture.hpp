// A store with two entity classes for the toolkit's object-store additions:
// TKNote uses every class operation as it comes, TKPage replaces its fetch
// of everything by one sorted by index, as stored page classes do.
#pragma once

#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"

class TKNote final : public cd::ManagedObject, public NSManagedObject_NXAdditions<TKNote> {
public:
    CD_ENTITY(TKNote);
    std::optional<ns::String> pName() const { return stringForKey(u"pName"); }
    // Test switches: what the save and delete hooks throw.
    enum class Raise { Nothing, Exception, Other };
    static inline Raise raiseOnSave = Raise::Nothing;
    static inline Raise raiseOnDelete = Raise::Nothing;
    void willSave() override { raise(raiseOnSave); }
    void prepareForDeletion() override { raise(raiseOnDelete); }

private:
    static void raise(Raise what) {
        if (what == Raise::Exception) ns::Exception::raise(ns::NSInternalInconsistencyException, u"hook refused");
        if (what == Raise::Other) throw 42;
    }
};

class TKPage final : public cd::ManagedObject, public NSManagedObject_NXAdditions<TKPage> {
public:
    CD_ENTITY(TKPage);
    std::optional<ns::Integer> pIndex() const { return integerForKey(u"pIndex"); }
    static inline int funnelCalls = 0;  // calls of the fetch every other fetch ends in
    static Result fetchAllFromManagedObjectContext(const cd::ContextPtr& context) {
        return fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pIndex", true, context);
    }
    static Result fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(
        const ns::PredicatePtr& predicate, const std::vector<ns::SortDescriptor>& sortDescriptors, const cd::ContextPtr& context) {
        ++funnelCalls;
        return NSManagedObject_NXAdditions<TKPage>::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(
            predicate, sortDescriptors, context);
    }
};

class ToolkitStore : public cd::testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        TKNote::raiseOnSave = TKNote::raiseOnDelete = TKNote::Raise::Nothing;
        TKPage::funnelCalls = 0;
        auto model = cd::ManagedObjectModel::modelWithJSON(R"({"entities":[
            {"name":"TKNote","attributes":[{"name":"pName","type":"string"},{"name":"pTitle","type":"string","optional":false,"default":"t"}]},
            {"name":"TKPage","attributes":[{"name":"pIndex","type":"int64"}]}]})");
        ASSERT_FALSE(open(model));
    }
    // Saved pages with the given indexes (inserted in that order) and notes "a" .. "c".
    void writePagesAndNotes(std::initializer_list<int> indexes) {
        for (int index : indexes) TKPage::insertIntoManagedObjectContext(context)->setValue_forKey(index, u"pIndex");
        for (const char* name : {"a", "b", "c"}) TKNote::insertIntoManagedObjectContext(context)->setValue_forKey(name, u"pName");
        ASSERT_TRUE(save());
        context->reset();
    }
};
