// The share queue's append, read and exact removal under the suite's lock.
#include "Shell/AppGroup/VLNShareQueue.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <algorithm>

namespace VLNShareQueue {

// Keeps archived texts in a list inside a user-defaults dictionary, where one process adds and
// another consumes. The consumer takes a snapshot with read, decodes and sorts its entries, and
// then hands the same entries to removeEntries. Adding runs from queueItem through appendItem to
// appendArchive. Both writers fetch the queue again inside performLockedUpdate, so they change its
// current state and not an earlier snapshot.
Snapshot read(ns::UserDefaults& suite) {
    suite.synchronize();
    Snapshot snapshot;
    const ns::Id queue = suite.objectForKey(VLNUserDefaultsKeyShareExtension);
    // A missing queue, or below a missing list, returns the snapshot's default state, which keeps
    // "nothing queued" apart from Malformed.
    if (queue.isNil()) return snapshot;
    const ns::Dictionary* dictionary = queue.dictionary();
    if (!dictionary) {
        snapshot.state = QueueState::Malformed;
        snapshot.malformedKey = VLNUserDefaultsKeyShareExtension;
        snapshot.malformedObject = queue;
        return snapshot;
    }
    const ns::Id items = dictionary->objectForKey(VLNUserDefaultsKeyItemsToProcess);
    if (items.isNil()) return snapshot;
    const ns::Array* array = items.array();
    if (!array) {
        snapshot.state = QueueState::Malformed;
        snapshot.malformedKey = VLNUserDefaultsKeyItemsToProcess;
        snapshot.malformedObject = items;
        return snapshot;
    }
    snapshot.state = QueueState::Present;
    snapshot.entries = *array;
    return snapshot;
}

std::vector<VLNExtensionItemPtr> unarchiveAndSortExtensionItems(const ns::Array& entries) {
    std::vector<VLNExtensionItemPtr> items;
    std::size_t total = 0;
    for (const auto& entry : entries) {
        const ns::Data* data = entry.data();
        VLNExtensionItemPtr item;
        if (data) {
            // Lengths are added before decoding and never taken back, so unreadable entries use up
            // the budget too. Eight entries of 8 MiB reach exactly 64 MiB and are still decoded; a
            // ninth of even one byte is refused.
            total += static_cast<std::size_t>(data->length());
            if (total <= cVLNShareQueueMaximumBytes) item = VLNExtensionItem::initWithArchiveData(*data);
        }
        if (!item) {
            ns::Log("Failed to unarchive VLNExtensionItem");
            // The refused entry is missing only from the result. It is still in the caller's
            // entries, so passing those to removeEntries clears it from the queue as well.
            continue;
        }
        items.push_back(std::move(item));
    }
    // The stable sort keeps items with equal dates in the order they were appended.
    std::stable_sort(items.begin(), items.end(), [](const VLNExtensionItemPtr& a, const VLNExtensionItemPtr& b) {
        return a->pDate().timeIntervalSinceReferenceDate() < b->pDate().timeIntervalSinceReferenceDate();
    });
    return items;
}

bool removeEntries(ns::UserDefaults& suite, const ns::Array& entries) {
    if (entries.empty()) return true;
    return suite.performLockedUpdate([&](ns::UserDefaults& locked) {
        const ns::Id queue = locked.objectForKey(VLNUserDefaultsKeyShareExtension);
        const ns::Dictionary* dictionary = queue.dictionary();
        if (!dictionary) return;
        const ns::Array* stored = dictionary->objectForKey(VLNUserDefaultsKeyItemsToProcess).array();
        if (!stored) return;
        ns::Array remaining = *stored;
        for (const auto& entry : entries) {
            // Entries are matched by value because positions may have shifted since the read. Each
            // one erases at most one equal copy, and an entry that is already gone is passed over.
            auto found = std::find_if(remaining.begin(), remaining.end(), [&](const ns::Id& each) { return each.isEqual(entry); });
            if (found != remaining.end()) remaining.erase(found);
        }
        // Deleting the whole key makes the next read find no queue, not a present but empty one.
        if (remaining.empty()) {
            locked.removeObjectForKey(VLNUserDefaultsKeyShareExtension);
            return;
        }
        // Changing a copy of the dictionary keeps its other keys.
        ns::Dictionary changed = *dictionary;
        changed.setObject_forKey(ns::Id(std::move(remaining)), VLNUserDefaultsKeyItemsToProcess);
        locked.setObject_forKey(ns::Id(std::move(changed)), VLNUserDefaultsKeyShareExtension);
    });
}

bool appendArchive(ns::UserDefaults& suite, const ns::Data& archive) {
    // The reader refuses archives above the same limit, so a larger one could never be applied.
    // Exactly 8 MiB passes on both sides.
    if (static_cast<std::size_t>(archive.length()) > cVLNExtensionItemMaximumBytes) {
        ns::Log("Failed to archive VLNExtensionItem");
        return false;
    }
    const bool written = suite.performLockedUpdate([&](ns::UserDefaults& locked) {
        const ns::Id queue = locked.objectForKey(VLNUserDefaultsKeyShareExtension);
        // A queue of the wrong shape is replaced: the app never reads one, so
        // it holds nothing that could still be applied.
        ns::Dictionary dictionary = queue.dictionary() ? *queue.dictionary() : ns::Dictionary();
        const ns::Array* stored = dictionary.objectForKey(VLNUserDefaultsKeyItemsToProcess).array();
        ns::Array items = stored ? *stored : ns::Array();
        // Adding at the end records the order of arrival, which settles ties between equal dates
        // when sorting.
        items.push_back(ns::Id(archive));
        dictionary.setObject_forKey(ns::Id(std::move(items)), VLNUserDefaultsKeyItemsToProcess);
        locked.setObject_forKey(ns::Id(std::move(dictionary)), VLNUserDefaultsKeyShareExtension);
    });
    if (!written) ns::Log("Failed to synchronize User Defaults");
    return written;
}

bool appendItem(ns::UserDefaults& suite, const VLNExtensionItem& item) {
    const auto archive = item.archive();
    if (!archive) {
        ns::Log("Failed to archive VLNExtensionItem");
        return false;
    }
    return appendArchive(suite, *archive);
}

bool queueItem(ns::UserDefaults& suite, const ns::AttributedStringPtr& title, const ns::AttributedStringPtr& content,
               ns::UInteger configuration) {
    // The constructor stamps the item with the current time, so the moment of this call decides
    // its place in the sorted order.
    return appendItem(suite, VLNExtensionItem(title, content, configuration));
}

}  // namespace VLNShareQueue
