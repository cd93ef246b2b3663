// The share queue in the app-group suite: the extension's append and the
// app's read and removal. Every change is one read-modify-write under the
// suite's file lock, and the removal takes away exactly the entries a run
// read (one per read copy, compared byte for byte), so an item another
// process appends while the app works survives and nothing is applied twice.
//
// Example:
//   VLNShareQueue::queueItem(*suite, nullptr, text, VLNExtensionConfigurationNewDocument);   // extension
//   auto snapshot = VLNShareQueue::read(*suite);                                            // app
//   ... apply snapshot.entries ...
//   VLNShareQueue::removeEntries(*suite, snapshot.entries);
#pragma once

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/AppGroup/VLNExtensionItem.hpp"

#include <vector>

namespace VLNShareQueue {

enum class QueueState {
    Absent,     // no queue, or no items key in it
    Malformed,  // a value of the wrong type; left in place
    Present,    // an items array (possibly empty)
};

struct Snapshot {
    QueueState state = QueueState::Absent;
    // For Malformed: the key whose value has the wrong type, and that value.
    ns::String malformedKey;
    ns::Id malformedObject;
    // For Present: the entries as read, in queue order (any type: a non-data
    // entry is read as unreadable and removed with the rest).
    ns::Array entries;
};

// Reads the queue as another process left it (the suite is synchronised first).
Snapshot read(ns::UserDefaults& suite);

// The items of the entries, oldest first (stable for equal dates). Entries
// that give no item are skipped with the log line "Failed to unarchive
// VLNExtensionItem", as are entries past cVLNShareQueueMaximumBytes in total.
std::vector<VLNExtensionItemPtr> unarchiveAndSortExtensionItems(const ns::Array& entries);

// Removes the given entries (each once) from the queue under the file lock;
// removes the queue key when nothing else remains. NO when the suite could
// not be written.
bool removeEntries(ns::UserDefaults& suite, const ns::Array& entries);

// The extension's side: appends one archive under the file lock; NO (and
// "Failed to synchronize User Defaults") when the suite could not be written.
// An archive over cVLNExtensionItemMaximumBytes is refused.
bool appendArchive(ns::UserDefaults& suite, const ns::Data& archive);

// Archives the item and appends it; NO with "Failed to archive
// VLNExtensionItem" when it cannot be archived, and nothing is stored.
bool appendItem(ns::UserDefaults& suite, const VLNExtensionItem& item);

// Makes an item dated now, archives it and appends it; NO with the log lines
// "Failed to create VLNExtensionItem" / "Failed to archive VLNExtensionItem"
// when that fails, and nothing is stored.
bool queueItem(ns::UserDefaults& suite, const ns::AttributedStringPtr& title, const ns::AttributedStringPtr& content,
               ns::UInteger configuration);

}  // namespace VLNShareQueue
