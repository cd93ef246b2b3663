/*
 * Searches folders on a background queue and publishes the outcome on the main thread. startQuery
 * posts the start notification and calls scan, which copies scopes and predicate for the worker;
 * gather walks the folders, and finishScan takes the items back on the main thread. The first scan
 * fills the results and starts a repeating timer, and later scans go through publishUpdate, which
 * compares old and new items by path. A generation number, raised by each start and stop, ties
 * every block under way to the run that queued it, so late ones do nothing.
 */
#include "Platform/Services/MetadataQuery.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ServiceFaults.hpp"
#include "Platform/Services/UbiquityContainer.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace svc {

namespace fs = std::filesystem;

namespace {

// Folders below a scope are searched this deep; deeper ones (or a loop of
// mounts) are left out rather than exhausting the worker's stack.
constexpr int kMaxSearchDepth = 32;

// A predicate that raises on an item (a key path into a value that has no
// such key) does not choose it; the scan runs on.
bool matches(const ns::Predicate& predicate, const MetadataItemPtr& item) {
    try {
        return predicate.evaluateWithObject(ns::Id(item));
    } catch (const ns::Exception&) {
        return false;
    }
}

// Depth 0 is the scope folder itself. Results are appended to found, which the recursive calls
// share.
void collect(const fs::path& folder, int depth, const ns::PredicatePtr& predicate,
             std::vector<MetadataItemPtr>& found) {
    std::error_code failure;
    // Errors arrive in failure instead of being thrown: a folder that cannot be opened adds
    // nothing, and an error midway ends this folder but keeps the items found before it.
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        const ns::String path(entry->path().string());
        std::error_code ignored;
        // Both views are needed: a link to a file counts as that file, but a link to a folder must
        // not be entered. A link whose target is missing is neither file nor directory and drops
        // out.
        const bool isLink = entry->is_symlink(ignored);
        const fs::file_status target = entry->status(ignored);  // follows links
        bool isResult = false;
        if (fs::is_regular_file(target)) isResult = true;
        else if (fs::is_directory(target)) {
            // Packages are tested before descending, so one counts as a single result and its
            // contents are not searched. Leaving linked folders alone keeps a link to a parent
            // folder from recursing.
            if (MetadataItem::isPackagePath(path)) isResult = true;
            else if (!isLink && depth < kMaxSearchDepth) collect(entry->path(), depth + 1, predicate, found);
        }
        if (!isResult) continue;
        MetadataItemPtr item = MetadataItem::itemWithPath(path);
        // Without a predicate each item is taken; a path for which no item could be made is
        // skipped.
        if (item && (!predicate || matches(*predicate, item))) found.push_back(item);
    }
}

std::vector<MetadataItemPtr> gather(const std::vector<MetadataQuery::Scope>& scopes,
                                    const ns::PredicatePtr& predicate) {
    std::vector<MetadataItemPtr> found;
    for (const MetadataQuery::Scope& scope : scopes) {
        ns::String folder = scope.path;
        if (scope.ubiquitousDocuments) {
            ns::URLPtr documents = UbiquityContainer::documentsURL();
            // No container means this scope adds nothing; the remaining scopes are still read.
            if (!documents) continue;
            folder = documents->path();
        }
        collect(fs::path(folder.UTF8String()), 0, predicate, found);
    }
    auto pathOf = [](const MetadataItemPtr& item) { return *item->valueForAttribute(NSMetadataItemPathKey).string(); };
    // Overlapping scopes such as /a and /a/b find the same file twice. Sorting by path puts the
    // duplicates side by side, which std::unique needs to drop them.
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return pathOf(a) < pathOf(b); });
    found.erase(std::unique(found.begin(), found.end(), [&](const auto& a, const auto& b) { return pathOf(a) == pathOf(b); }),
                found.end());
    return found;
}

// Size and the two dates stand in for the contents, so the files themselves are not read. A
// rewrite that leaves all three equal counts as no change.
bool sameContents(const MetadataItem& a, const MetadataItem& b) {
    for (const ns::String& key : {NSMetadataItemFSSizeKey, NSMetadataItemFSContentChangeDateKey, NSMetadataItemFSCreationDateKey}) {
        if (a.valueForAttribute(key) != b.valueForAttribute(key)) return false;
    }
    return true;
}

ns::Array arrayOf(const std::vector<MetadataItemPtr>& items) {
    ns::Array array;
    for (const auto& item : items) array.push_back(ns::Id(item));
    return array;
}

}  // namespace

// The timer's block holds the query weakly, so a query that was never stopped can still be
// destroyed; invalidating ends the repeats.
MetadataQuery::~MetadataQuery() {
    if (updateTimer_) updateTimer_->invalidate();
}

// With no results each index raises, and the message then ends in "[0 .. -1]".
MetadataItemPtr MetadataQuery::resultAtIndex(ns::Integer index) const {
    if (index < 0 || index >= resultCount()) {
        throw ns::Exception(ns::NSRangeException,
                            ns::stringWithFormat("index %ld beyond bounds [0 .. %ld]", static_cast<long>(index),
                                                 static_cast<long>(resultCount()) - 1));
    }
    return results_[static_cast<size_t>(index)];
}

bool MetadataQuery::startQuery() {
    // An expired weak pointer means no shared_ptr owns the query; the blocks below and post depend
    // on such an owner. A stopped query may be started again.
    if ((started_ && !stopped_) || !predicate_ || weak_from_this().expired()) return false;
    if (ServiceFaults::take(ServiceFault::MetadataQueryStart)) return false;
    started_ = true;
    stopped_ = false;
    gathering_ = true;
    results_.clear();
    // Captured by the block below and read again in scan, so it has to be raised before either.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // Queued before the scan begins, so it is in the main queue ahead of the block that delivers
    // the results.
    ns::dispatchMain([weak, generation] {
        auto self = std::static_pointer_cast<MetadataQuery>(weak.lock());
        if (self && self->generation_ == generation) self->post(NSMetadataQueryDidStartGatheringNotification);
    });
    scan(true);
    return true;
}

void MetadataQuery::stopQuery() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    gathering_ = false;
    // finishScan drops an abandoned scan at its generation check, before it would clear this flag,
    // so it is cleared here.
    scanRunning_ = false;
    ++generation_;
    if (updateTimer_) updateTimer_->invalidate();
    updateTimer_ = nullptr;
}

// Scopes and predicate are read from the query at each scan, so a change made while it runs takes
// effect with the next one. The worker gets copies and a weak pointer and does not touch the
// query's members.
void MetadataQuery::scan(bool initial) {
    std::vector<Scope> scopes;
    for (const ns::Id& scope : scopes_) {
        if (auto url = scope.objectAs<ns::URL>()) scopes.push_back({false, url->path()});
        else if (const ns::String* text = scope.string()) {
            const bool documents = *text == NSMetadataQueryUbiquitousDocumentsScope;
            // Strings that are neither the documents constant nor an absolute path are left out
            // without an error. The documents folder keeps an empty path here, since gather looks
            // it up on the worker.
            if (documents || text->isAbsolutePath()) scopes.push_back({documents, documents ? ns::String() : *text});
        }
    }
    scanRunning_ = true;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    const std::uint64_t generation = generation_;
    ns::DispatchQueue::global(ns::QualityOfService::Utility)
        .async([weak, generation, initial, scopes = std::move(scopes), predicate = predicate_] {
            std::vector<MetadataItemPtr> items = gather(scopes, predicate);
            // The block is mutable so that the item list can be moved out of it instead of copied.
            ns::dispatchMain([weak, generation, initial, items = std::move(items)]() mutable {
                if (auto self = std::static_pointer_cast<MetadataQuery>(weak.lock()))
                    self->finishScan(generation, std::move(items), initial);
            });
        });
}

void MetadataQuery::finishScan(std::uint64_t generation, std::vector<MetadataItemPtr> items, bool initial) {
    if (generation != generation_) return;  // stopped or restarted meanwhile
    scanRunning_ = false;
    if (!initial) return publishUpdate(std::move(items));
    // Results and flag are set before posting, so an observer that reads the query from its
    // callback sees the finished state.
    results_ = std::move(items);
    gathering_ = false;
    post(NSMetadataQueryDidFinishGatheringNotification);
    // Observers may have stopped the query while it was posted.
    if (stopped_ || generation != generation_) return;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // The interval is read once here, so a new batching interval applies only after the query is
    // stopped and started again.
    updateTimer_ = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(batchingInterval_, true, [weak](ns::Timer&) {
        auto self = std::static_pointer_cast<MetadataQuery>(weak.lock());
        // A tick is skipped while a scan is under way, so scans slower than the interval do not
        // pile up.
        if (self && !self->stopped_ && !self->scanRunning_ && self->updatesDisabled_ == 0) self->scan(false);
    });
}

void MetadataQuery::publishUpdate(std::vector<MetadataItemPtr> items) {
    // results_ stays as it was last published, so the next scan still reports what changed in the
    // meantime.
    if (updatesDisabled_ > 0) return;  // looked again once updates are back on
    auto pathOf = [](const MetadataItemPtr& item) { return *item->valueForAttribute(NSMetadataItemPathKey).string(); };
    // Items are paired by path, so a renamed file shows up as one removed and one added. From
    // results a, b and a new scan with a modified b and a new c, added is c, changed is b and
    // removed is a.
    std::map<ns::String, MetadataItemPtr> previous;
    for (const auto& item : results_) previous.emplace(pathOf(item), item);
    std::vector<MetadataItemPtr> added, changed, removed, current;
    for (const auto& item : items) {
        auto old = previous.find(pathOf(item));
        if (old == previous.end()) {
            added.push_back(item);
            current.push_back(item);
        } else {
            // An unchanged item keeps its earlier object, so pointers that callers hold stay the
            // ones in the results.
            if (sameContents(*old->second, *item)) current.push_back(old->second);
            else {
                changed.push_back(item);
                current.push_back(item);
            }
            // Paired entries are taken out, so whatever is left in the map after the loop has
            // vanished from the folders.
            previous.erase(old);
        }
    }
    for (const auto& [path, item] : previous) removed.push_back(item);
    if (added.empty() && changed.empty() && removed.empty()) return;
    // current follows the order of items, which gather sorted by path. It is stored before posting
    // so that observers read the new list.
    results_ = std::move(current);
    post(NSMetadataQueryDidUpdateNotification, ns::Dictionary{{NSMetadataQueryUpdateAddedItemsKey, ns::Id(arrayOf(added))},
                                                              {NSMetadataQueryUpdateChangedItemsKey, ns::Id(arrayOf(changed))},
                                                              {NSMetadataQueryUpdateRemovedItemsKey, ns::Id(arrayOf(removed))}});
}

void MetadataQuery::post(const ns::String& name, const ns::Dictionary& userInfo) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(shared_from_this()), userInfo);
}

}  // namespace svc
