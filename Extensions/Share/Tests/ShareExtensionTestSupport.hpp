// The share extension's tests: a sheet run as the extension's process runs
// it (its own bundle as the main bundle, in its navigation controller), and
// the queue it leaves in a suite, read back as the app reads it.
#pragma once

#include "Extensions/Share/VLNConfigurationViewController.hpp"
#include "Extensions/Share/VLNShareExtensionViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The extension's bundle is the test data folder's "ShareExtension.appex".
inline void useShareExtensionBundle() { ns::Bundle::setMainBundlePath(ns::String(TEST_DATA_DIR + "/ShareExtension.appex")); }

struct ShownSheet {
    std::shared_ptr<VLNShareExtensionViewController> sheet;
    std::shared_ptr<ui::ShareComposeNavigationController> navigation;
};

// A sheet loaded and shown (so it has appeared and hunted once).
inline ShownSheet showShareSheet() {
    ShownSheet shown;
    shown.sheet = VLNShareExtensionViewController::instantiateFromStoryboard();
    shown.navigation = ui::ShareComposeNavigationController::initWithRootViewController(shown.sheet);
    (void)shown.navigation->view();
    shown.navigation->beginAppearanceTransition(true, false);
    shown.navigation->endAppearanceTransition();
    return shown;
}

// The user's way to a new document: the target row, the second choice, back.
inline void chooseNewDocument(const ShownSheet& shown) {
    ASSERT_TRUE(shown.sheet->tapConfigurationItemAtIndex(0));
    auto choice = std::dynamic_pointer_cast<VLNConfigurationViewController>(shown.navigation->topViewController());
    ASSERT_TRUE(choice);
    ASSERT_TRUE(choice->tableView()->tapRowAtIndexPath({0, 1}));
    shown.sheet->popConfigurationViewController();
}

struct QueuedRecord {
    std::string text;
    ns::UInteger configuration = 0;
    bool operator==(const QueuedRecord&) const = default;
};

inline std::vector<QueuedRecord> recordsOf(const ns::Array& entries) {
    std::vector<QueuedRecord> records;
    for (const auto& item : VLNShareQueue::unarchiveAndSortExtensionItems(entries))
        records.push_back({item->pContentText() ? item->pContentText()->string().UTF8String() : std::string("(none)"),
                           item->pConfiguration()});
    return records;
}

inline std::vector<QueuedRecord> queuedRecords(const ns::String& suiteName) {
    return recordsOf(VLNShareQueue::read(*ns::UserDefaults::suiteNamed(suiteName)).entries);
}

inline void PrintTo(const QueuedRecord& record, std::ostream* out) { *out << '"' << record.text << "\"/" << record.configuration; }
