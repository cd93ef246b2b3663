// The consumer of the share extension's queue in the app group: on becoming
// active and every 2.0 s while active it turns waiting items into new pages
// (configuration 1) or appends them to the current text page (configuration
// 0; a new page when no unlocked text page without an alert is current), then
// removes exactly the entries it read, so items shared meanwhile wait for the
// next check. Created once at launch and kept for the process's life.
//
// Example:
//   auto controller = std::make_shared<VLNExtensionController>();   // observes activation
//   controller->processShareExtensionUserDefaultsData();            // what an activation does
#pragma once

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/AppGroup/VLNExtensionItem.hpp"

#include <memory>
#include <optional>

class VLNRootViewController;

class VLNExtensionController final : public ns::Object {
public:
    // Opens the app-group suite and observes did-become-active and will-resign-active.
    VLNExtensionController();
    ~VLNExtensionController() override;

    ns::UserDefaultsPtr pUserDefaults;
    std::shared_ptr<ns::Timer> pShareExtensionDataCheckingTimer;

    void initializeUserDefaultsWithSuiteName(const ns::String& suiteName);
    void registerToNotificationCenter();
    void onApplicationDidBecomeActiveNotification();
    void onApplicationWillResignActiveNotification();
    void onShareExtensionDataCheckingTimer();
    void scheduleShareExtensionDataCheckingTimer();
    void unscheduleShareExtensionDataCheckingTimer();

    // YES when a readable waiting item has configuration 0 or 1.
    bool hasIncomingData();
    // One run over the queue; nothing happens without a root screen and its store.
    void processShareExtensionUserDefaultsData();
    // A new untitled document on a new page after the current one (or on the
    // blank page), with an empty editable text.
    VLNDocumentPtr createNewDocumentWithPage(VLNRootViewController& root);
    // New: the text becomes the document's text; else it is appended. The
    // backup copy is renewed.
    void updateDocument_withAttributedString_isDocumentNew(const VLNDocumentPtr& document, const ns::AttributedString& text,
                                                           bool isNew);
    void logInvalidDataMessageForKey_withInvalidObject(const ns::String& key, const ns::Id& object);

    ns::String className() const override { return u"VLNExtensionController"; }

private:
    void showResult(VLNRootViewController& root, bool currentWasEmptyPage, bool pastedIntoCurrentPage,
                    const VLNPagePtr& emptyPage);
    void scrollToPageAfterCurrentOnceUnlocked();

    ns::ObjectPtr pBecomeActiveToken_;
    ns::ObjectPtr pResignActiveToken_;
    // The malformed queue logged last, so one state is logged once, not every check.
    std::optional<ns::String> pLoggedMalformedState_;
};
