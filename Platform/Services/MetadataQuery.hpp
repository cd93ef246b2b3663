// A live search over folders: the items whose attributes match a predicate,
// gathered on a background queue and published on the main thread, then kept
// up to date while updates are on.
//
// Life of a query (main thread; the query must be owned by a shared_ptr):
//   startQuery()        → NO when it refuses (no predicate, already running,
//                         or a scripted fault); else
//   next turns          → NSMetadataQueryDidStartGatheringNotification, then,
//                         once the folders were read, the results and
//                         NSMetadataQueryDidFinishGatheringNotification;
//   every batching interval while updates are on → the folders are read again
//                         and NSMetadataQueryDidUpdateNotification carries the
//                         added, changed and removed items;
//   stopQuery()         → nothing more is posted, results stay readable.
// Notifications go to the default centre with the query as object.
//
// Scopes: NSMetadataQueryUbiquitousDocumentsScope (the cloud container's
// "Documents" folder; nothing without an account) or folder paths and URLs.
// Results are files and packages below the scopes, in path order; plain
// folders and hidden items (names starting with ".") are never results, and
// a link counts when it leads to a file or package.
#pragma once

#include "Platform/Foundation/Predicates/Predicate.hpp"
#include "Platform/Services/MetadataItem.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ns {
class Timer;
}

namespace svc {

inline const ns::String NSMetadataQueryUbiquitousDocumentsScope = u"NSMetadataQueryUbiquitousDocumentsScope";

inline const ns::String NSMetadataQueryDidStartGatheringNotification = u"NSMetadataQueryDidStartGatheringNotification";
inline const ns::String NSMetadataQueryDidFinishGatheringNotification = u"NSMetadataQueryDidFinishGatheringNotification";
inline const ns::String NSMetadataQueryDidUpdateNotification = u"NSMetadataQueryDidUpdateNotification";
// User-info keys of the update notification; each holds an array of items.
inline const ns::String NSMetadataQueryUpdateAddedItemsKey = u"NSMetadataQueryUpdateAddedItemsKey";
inline const ns::String NSMetadataQueryUpdateChangedItemsKey = u"NSMetadataQueryUpdateChangedItemsKey";
inline const ns::String NSMetadataQueryUpdateRemovedItemsKey = u"NSMetadataQueryUpdateRemovedItemsKey";

class MetadataQuery final : public ns::Object {
public:
    MetadataQuery() = default;
    ~MetadataQuery() override;

    // Scope constants or folder paths (strings) or folder URLs.
    void setSearchScopes(std::vector<ns::Id> scopes) { scopes_ = std::move(scopes); }
    const std::vector<ns::Id>& searchScopes() const { return scopes_; }
    // Evaluated on each item, whose attributes it reads as keys, e.g.
    // ns::Predicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, "*.md").
    void setPredicate(ns::PredicatePtr predicate) { predicate_ = std::move(predicate); }
    const ns::PredicatePtr& predicate() const { return predicate_; }
    // How often a running query looks for changes (1.0 s unless set).
    void setNotificationBatchingInterval(ns::TimeInterval interval) { batchingInterval_ = interval; }
    ns::TimeInterval notificationBatchingInterval() const { return batchingInterval_; }

    bool startQuery();
    void stopQuery();
    // Updates pause while disabled (calls nest) and resume with enableUpdates.
    void disableUpdates() { ++updatesDisabled_; }
    void enableUpdates() { if (updatesDisabled_ > 0) --updatesDisabled_; }

    bool isStarted() const { return started_; }
    bool isGathering() const { return gathering_; }
    bool isStopped() const { return stopped_; }

    ns::Integer resultCount() const { return static_cast<ns::Integer>(results_.size()); }
    // Raises NSRangeException outside the results.
    MetadataItemPtr resultAtIndex(ns::Integer index) const;
    const std::vector<MetadataItemPtr>& results() const { return results_; }

    ns::String className() const override { return u"NSMetadataQuery"; }

    struct Scope {
        bool ubiquitousDocuments;
        ns::String path;
    };

private:
    void scan(bool initial);
    void finishScan(std::uint64_t generation, std::vector<MetadataItemPtr> items, bool initial);
    void publishUpdate(std::vector<MetadataItemPtr> items);
    void post(const ns::String& name, const ns::Dictionary& userInfo = {});

    std::vector<ns::Id> scopes_;
    ns::PredicatePtr predicate_;
    ns::TimeInterval batchingInterval_ = 1.0;
    bool started_ = false;
    bool gathering_ = false;
    bool stopped_ = false;
    bool scanRunning_ = false;
    int updatesDisabled_ = 0;
    // Changes with every start and stop, so results of an abandoned scan are dropped.
    std::uint64_t generation_ = 0;
    std::vector<MetadataItemPtr> results_;
    std::shared_ptr<ns::Timer> updateTimer_;
};

}  // namespace svc
