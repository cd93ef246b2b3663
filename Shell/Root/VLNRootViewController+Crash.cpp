// The crash backup of the current text: the copy kept ready for a fatal
// signal (renewed 0.25 s after the last change and whenever another page
// comes on screen), the dump an uncaught exception runs, and the
// announcement at the next start.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNCrashBackup.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Editor/TextView/VLNTextView.hpp"

namespace {

constexpr double cCrashSnapshotDelay = 0.25;
const ns::String cCrashSnapshotSelector = u"refreshCrashSnapshot";

// The text page's text as the storage would get it; empty for an empty page.
ns::Data currentTextBytes(VLNTextDocumentViewController& page) {
    auto remote = page.pDocument ? page.pDocument->pRemoteDocument() : nullptr;
    const ns::UInteger encoding =
        remote && remote->pEncoding() ? *remote->pEncoding() : static_cast<ns::UInteger>(page.getEncodingForRemoteSaving());
    return page.getDataForRemoteSaving(encoding).value_or(ns::Data());
}

}  // namespace

void VLNRootViewController::notifyVelmoraDidChange() {
    VLNViewController::notifyVelmoraDidChange();
    scheduleCrashSnapshotRefresh();
}

void VLNRootViewController::scheduleCrashSnapshotRefresh() {
    auto& loop = ns::RunLoop::main();
    auto me = self();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, cCrashSnapshotSelector, ns::Id());
    std::weak_ptr<VLNRootViewController> weak = me;
    loop.performAfterDelay(me, cCrashSnapshotSelector, ns::Id(), cCrashSnapshotDelay, [weak] {
        if (auto root = weak.lock()) root->refreshCrashSnapshot();
    });
}

void VLNRootViewController::refreshCrashSnapshot() {
    auto page = pCurrentTextDocumentViewController();
    // A page without text has nothing to rescue: no backup, no announcement.
    if (!page || !page->pDocument || !page->pTextView || page->pTextView->attributedText().length() == 0) return VLNCrashBackup::clear();
    VLNCrashBackup::prepare(currentTextBytes(*page));
}

void VLNRootViewController::dumpCurrentDocumentContentsAfterCrash() {
    auto page = pCurrentTextDocumentViewController();
    if (!page || !page->pDocument || !page->pTextView) {
        ns::Log("Current document is not editable - no need for dumping crash backup");
        return;
    }
    if (page->pTextView->attributedText().length() == 0) {
        ns::Log("Current document has no text - no need for dumping crash backup");
        return;
    }
    ns::Log("Current document is editable - will dump the crash backup");
    std::optional<ns::String> path;
    try {
        path = VLNCrashBackup::writeBackup(currentTextBytes(*page));
    } catch (...) {
        // The live text is beyond reach: the copy prepared for signals is the next best.
        if (VLNCrashBackup::writePreparedFromSignal()) return;
    }
    if (!path) {
        ns::Log("Failed to save crash backup file");
        return;
    }
    ns::Log("Successfuly saved crash backup file: %@", path->lastPathComponent());
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject_forKey(ns::Id(*path), VLNCrashBackup::cCrashBackupFilePathKey);
    defaults->synchronize();
}

bool VLNRootViewController::lastSessionDidCrash() {
    return !ns::UserDefaults::standardUserDefaults()->objectForKey(VLNCrashBackup::cCrashBackupFilePathKey).isNil();
}

void VLNRootViewController::handleLastSessionCrash() {
    const ns::String path = ns::UserDefaults::standardUserDefaults()->stringForKey(VLNCrashBackup::cCrashBackupFilePathKey).value_or(ns::String());
    NYXAlertView::showSimpleWithTitle_message_withCompletion(
        ns::LocalizedString(u"VLN_LastSessionCrash_Title"),
        ns::stringWithFormat(ns::LocalizedString(u"VLN_LastSessionCrash_Message"), path.lastPathComponent()), [](ns::Object&, ns::Integer) {
            auto defaults = ns::UserDefaults::standardUserDefaults();
            defaults->removeObjectForKey(VLNCrashBackup::cCrashBackupFilePathKey);
            defaults->synchronize();
        });
}
