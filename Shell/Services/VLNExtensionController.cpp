// Applying shared items: new pages, or text appended to the current page.
#include "Shell/Services/VLNExtensionController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextRules/VLNTextRules.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

namespace {

// Moves shared items from the app group's queue into the app's pages. Activation and a repeating
// timer both lead to the same run, which reads a snapshot of the queue, sorts its items into new
// pages and pastes, changes the documents, saves the store, shows the result and finally removes
// the snapshot's entries. Returning before that last step leaves the queue as it was for a later
// check. The timer, the observer tokens and the last logged malformed state live in the controller
// between runs.
constexpr double cShareExtensionCheckInterval = 2.0;
// While the lock screen is up the new page waits; the check for the unlock repeats this often.
constexpr double cUnlockRetryInterval = 0.5;

// An item without text is cleaned as an empty string, so it still counts as an item and can still
// produce a page.
ns::MutableAttributedString cleanedContent(const VLNExtensionItem& item) {
    auto content = item.pContentText();
    return VLNTextRules::cleanupAttributedStringForZV(content ? *content : ns::AttributedString(ns::String()));
}

}  // namespace

// The defaults must be opened before observing starts, because an activation reads the queue
// through them at once.
VLNExtensionController::VLNExtensionController() {
    initializeUserDefaultsWithSuiteName(VLNAppGroupSuiteName);
    registerToNotificationCenter();
}

VLNExtensionController::~VLNExtensionController() {
    auto& center = ns::NotificationCenter::defaultCenter();
    if (pBecomeActiveToken_) center.removeObserver(pBecomeActiveToken_);
    if (pResignActiveToken_) center.removeObserver(pResignActiveToken_);
    // The timer's block holds a raw pointer to this controller, so the timer has to be invalidated
    // before the object goes.
    if (pShareExtensionDataCheckingTimer) pShareExtensionDataCheckingTimer->invalidate();
}

void VLNExtensionController::initializeUserDefaultsWithSuiteName(const ns::String& suiteName) {
    pUserDefaults = ns::UserDefaults::suiteNamed(suiteName);
}

void VLNExtensionController::registerToNotificationCenter() {
    auto& center = ns::NotificationCenter::defaultCenter();
    // The tokens go with the controller, so the raw pointer never outlives it.
    pBecomeActiveToken_ = center.addObserverForName_object_usingBlock(
        ui::UIApplicationDidBecomeActiveNotification, ns::Id(), [this](const ns::Notification&) { onApplicationDidBecomeActiveNotification(); });
    pResignActiveToken_ = center.addObserverForName_object_usingBlock(
        ui::UIApplicationWillResignActiveNotification, ns::Id(), [this](const ns::Notification&) { onApplicationWillResignActiveNotification(); });
}

void VLNExtensionController::onApplicationDidBecomeActiveNotification() {
    // Running once before scheduling handles waiting items at once instead of one interval later.
    // The run may itself start a timer, which the schedule call then replaces.
    processShareExtensionUserDefaultsData();
    scheduleShareExtensionDataCheckingTimer();
}

void VLNExtensionController::onApplicationWillResignActiveNotification() { unscheduleShareExtensionDataCheckingTimer(); }

void VLNExtensionController::onShareExtensionDataCheckingTimer() { processShareExtensionUserDefaultsData(); }

void VLNExtensionController::scheduleShareExtensionDataCheckingTimer() {
    // Stopping the old timer first keeps a single one running, however often this is called.
    unscheduleShareExtensionDataCheckingTimer();
    pShareExtensionDataCheckingTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(
        cShareExtensionCheckInterval, true, [this](ns::Timer&) { onShareExtensionDataCheckingTimer(); });
}

void VLNExtensionController::unscheduleShareExtensionDataCheckingTimer() {
    if (!pShareExtensionDataCheckingTimer) return;
    pShareExtensionDataCheckingTimer->invalidate();
    pShareExtensionDataCheckingTimer.reset();
}

// Only looks: nothing is removed or marked, so a later run still finds the same entries. Entries
// without data, or whose data doesn't unarchive, are passed over, and the first usable one settles
// the answer.
bool VLNExtensionController::hasIncomingData() {
    const auto snapshot = VLNShareQueue::read(*pUserDefaults);
    if (snapshot.state != VLNShareQueue::QueueState::Present) return false;
    for (const auto& entry : snapshot.entries) {
        const ns::Data* data = entry.data();
        auto item = data ? VLNExtensionItem::initWithArchiveData(*data) : nullptr;
        if (item && item->pConfiguration() <= VLNExtensionConfigurationNewDocument) return true;
    }
    return false;
}

void VLNExtensionController::logInvalidDataMessageForKey_withInvalidObject(const ns::String& key, const ns::Id& object) {
    const ns::ObjectPtr instance = object.object();
    ns::String type;
    switch (object.kind()) {
    case ns::Id::Kind::Array: type = u"NSArray"; break;
    case ns::Id::Kind::String: type = u"NSString"; break;
    case ns::Id::Kind::Data: type = u"NSData"; break;
    case ns::Id::Kind::Date: type = u"NSDate"; break;
    case ns::Id::Kind::Dictionary: type = u"NSDictionary"; break;
    // Only this kind can name its own class; without an instance the general name is logged.
    case ns::Id::Kind::Object: type = instance ? instance->className() : ns::String(u"NSObject"); break;
    default: type = u"NSNumber"; break;
    }
    ns::Log("Invalid User Defaults data: Found object for key '%@' of type '%@' but NSDictionary was expected", key, type);
}

// The steps build on each other: the document gets a converter, the converter gets an empty text
// in its own base font, and only then is the document attached to the page. The caller can
// therefore pass the result straight to the update method, which does nothing for a document
// without a converter.
VLNDocumentPtr VLNExtensionController::createNewDocumentWithPage(VLNRootViewController& root) {
    auto page = root.createNewPage();
    auto document = root.createUntitledDocument();
    auto converter = VLNTextConverter::initWithContent_forVLNDocument_withCompletion(
        std::nullopt, document, [document](const VLNTextConverting::ConverterPtr& delivered) {
            // A null delivery is ignored, so it can't clear the converter already set on the
            // document.
            if (delivered) document->setPTextConverter(delivered);
        });
    document->setPTextConverter(converter);
    converter->updateAttributedString_withBaseFont(std::make_shared<ns::AttributedString>(ns::String()), converter->getBaseFont());
    page->setPDocument(document);
    return document;
}

void VLNExtensionController::updateDocument_withAttributedString_isDocumentNew(const VLNDocumentPtr& document,
                                                                              const ns::AttributedString& text, bool isNew) {
    auto converter = document->pTextConverter();
    if (!converter) return;
    const ui::FontPtr font = converter->getBaseFont();
    // The text is put together in a separate string and handed over whole. With isNew the old text
    // is never copied in, so "abc" updated with "def" becomes "def"; otherwise it becomes
    // "abcdef", with no separator added here.
    auto updated = std::make_shared<ns::MutableAttributedString>();
    if (!isNew) {
        if (auto current = converter->getAttributedString()) updated->setAttributedString(*current);
    }
    updated->appendAttributedString(text);
    converter->updateAttributedString_withBaseFont(updated, font);
    document->saveLocalCopy();
}

void VLNExtensionController::processShareExtensionUserDefaultsData() {
    const auto snapshot = VLNShareQueue::read(*pUserDefaults);
    if (snapshot.state == VLNShareQueue::QueueState::Absent) {
        // Forgetting the logged state means that the same malformed content is logged again if it
        // returns after the queue was absent or readable.
        pLoggedMalformedState_.reset();
        return;
    }
    if (snapshot.state == VLNShareQueue::QueueState::Malformed) {
        // The queue stays until the extension rewrites it; one line per state is enough.
        const ns::String state = snapshot.malformedKey.stringByAppendingString(u"=").stringByAppendingString(snapshot.malformedObject.description());
        if (pLoggedMalformedState_ != state) {
            logInvalidDataMessageForKey_withInvalidObject(snapshot.malformedKey, snapshot.malformedObject);
            pLoggedMalformedState_ = state;
        }
        return;
    }
    pLoggedMalformedState_.reset();

    auto root = VLNRootViewController::sharedController();
    auto context = root ? root->pManagedObjectContext() : nullptr;
    if (!context) return;  // no screen to show the items yet: they wait
    auto current = VLNPage::fetchCurrentPageFromManagedObjectContext(context);
    // Noted before any page is created, since a new document may fill this blank page and the
    // answer would then differ. The display step at the end needs the state from before the run.
    const bool currentWasEmptyPage = current && current->pIsEmptyPage();

    std::vector<VLNExtensionItemPtr> newItems, pasteItems;
    for (auto& item : VLNShareQueue::unarchiveAndSortExtensionItems(snapshot.entries)) {
        // Items with another configuration go into neither list. They change no page, but their
        // entries are still removed at the end.
        if (item->pConfiguration() == VLNExtensionConfigurationNewDocument) newItems.push_back(item);
        else if (item->pConfiguration() == VLNExtensionConfigurationCurrentDocument) pasteItems.push_back(item);
    }

    if (!newItems.empty() || !pasteItems.empty()) {
        // Keeps a timer check from starting a second run over the same entries while this one
        // changes pages. The timer is started afresh after the save.
        unscheduleShareExtensionDataCheckingTimer();
        if (!newItems.empty()) {
            ns::Log("ShareExtension will create %@ new documents", ns::Id(static_cast<ns::Integer>(newItems.size())));
            for (const auto& item : newItems) {
                auto document = createNewDocumentWithPage(*root);
                updateDocument_withAttributedString_isDocumentNew(document, cleanedContent(*item), true);
            }
            // The screen is refreshed once after the whole batch, not once per page.
            root->reloadPageViewController();
            root->updatePageControl();
        }
        bool pastedIntoCurrentPage = false;
        if (!pasteItems.empty()) {
            ns::Log("ShareExtension will paste %@ items to the current documents", ns::Id(static_cast<ns::Integer>(pasteItems.size())));
            auto page = root->pCurrentTextDocumentViewController();
            // Pasting goes through the text view on screen, so it needs a page with both a
            // document and a view, no visible alert and an unlocked app. If one of these is
            // lacking, the items go to a new page instead.
            const bool usable = page && page->pDocument && page->pTextView && NYXAlertView::visibleAlertViews().empty() &&
                                !VLNLockScreenController::getInstance()->isLocked();
            VLNDocumentPtr target;
            bool fresh = true;
            if (usable) {
                target = page->pDocument;
                // A page counts as fresh when it shows just the localized empty-page text and has
                // no remote document. That placeholder is then replaced, not kept above the shared
                // text.
                fresh = page->pTextView->text() == ns::LocalizedString(u"VLN_General_EmptyPage") && !target->pRemoteDocument();
                pastedIntoCurrentPage = true;
            } else {
                target = createNewDocumentWithPage(*root);
                root->reloadPageViewController();
                root->updatePageControl();
            }
            ns::MutableAttributedString collected;
            bool first = true;
            for (const auto& item : pasteItems) {
                const auto cleaned = cleanedContent(*item);
                // The page on screen gets its document from the text view below.
                if (!pastedIntoCurrentPage) updateDocument_withAttributedString_isDocumentNew(target, cleaned, first && fresh);
                collected.appendAttributedString(cleaned);
                first = false;
            }
            if (pastedIntoCurrentPage) {
                auto& view = *page->pTextView;
                const ns::Integer length = view.text().length();
                if (fresh) {
                    view.replaceRange_withAttributedString_moveCursor(ns::Range{0, length}, collected, 2);
                } else {
                    // The blank line takes the attributes of the first shared character. An empty
                    // text has no character at index 0 to ask, hence the empty dictionary.
                    const ns::Dictionary attributes =
                        collected.length() > 0 ? collected.attributesAtIndex_effectiveRange(0, nullptr) : ns::Dictionary();
                    ns::MutableAttributedString appended(ns::String(u"\n\n"), attributes);
                    appended.appendAttributedString(collected);
                    // A zero-length range at the end inserts without replacing anything: "abc"
                    // with "def" shared uses the range {3, 0} and becomes "abc", a blank line,
                    // then "def".
                    view.replaceRange_withAttributedString_moveCursor(ns::Range{length, 0}, appended, 2);
                }
                // The document takes exactly what the page shows, blank line included, so a
                // run that ends before the page's next quick save stores the same text.
                updateDocument_withAttributedString_isDocumentNew(target, view.attributedText(), true);
                page->beginEditing();
                // The text was changed by code, so a page linked to a remote document is marked
                // dirty here explicitly.
                if (auto remote = target->pRemoteDocument()) remote->setPDirty(true);
            }
        }
        (void)NSManagedObjectContext_NYXAdditions::save(context);
        scheduleShareExtensionDataCheckingTimer();
        // Comes after the save, and receives the page that was current when the run began.
        showResult(*root, currentWasEmptyPage, pastedIntoCurrentPage, current);
        ns::Log("ShareExtension finished processing");
    }

    // Also reached when no item was usable, so unreadable entries don't come back at every check.
    // Removal comes last: a run that stops earlier leaves the entries in the queue.
    VLNShareQueue::removeEntries(*pUserDefaults, snapshot.entries);
}

// Chooses what the user sees after a run. The blank-page case is tested first, so it also wins
// when text was pasted into that page. A paste into another current page needs no move, as its
// text is already on screen. Otherwise the view slides on to the new page.
void VLNExtensionController::showResult(VLNRootViewController& root, bool currentWasEmptyPage, bool pastedIntoCurrentPage,
                                        const VLNPagePtr& emptyPage) {
    if (currentWasEmptyPage && emptyPage) {
        // The first new document took the blank page's place.
        root.showPage(emptyPage, emptyPage->pDocument(), ui::PageDirection::Forward, true, nullptr);
        return;
    }
    if (pastedIntoCurrentPage) return;
    scrollToPageAfterCurrentOnceUnlocked();
}

// Clears what is presented over the root and slides to the first page after
// the current one. An alert on screen refuses; the lock screen makes it wait
// until the app is unlocked, so a page shared while locked is shown after.
void VLNExtensionController::scrollToPageAfterCurrentOnceUnlocked() {
    auto root = VLNRootViewController::sharedController();
    if (!root) return;
    if (VLNLockScreenController::getInstance()->isLocked()) {
        // The delayed call holds a strong reference, so the controller lives at least until the
        // retry runs. This needs the controller to be owned by a shared_ptr. Each retry starts
        // from the top, so root, lock and alerts are looked at afresh.
        auto self = std::static_pointer_cast<VLNExtensionController>(shared_from_this());
        ns::RunLoop::main().performAfterDelay(self, u"scrollToPageAfterCurrentOnceUnlocked", ns::Id(), cUnlockRetryInterval,
                                              [self] { self->scrollToPageAfterCurrentOnceUnlocked(); });
        return;
    }
    if (!NYXAlertView::visibleAlertViews().empty()) return;
    auto scroll = [root] {
        // The current page is fetched when the slide starts, not when it was requested, because
        // waiting for an unlock or a dismissal leaves time for it to change.
        auto context = root->pManagedObjectContext();
        auto current = context ? VLNPage::fetchCurrentPageFromManagedObjectContext(context) : nullptr;
        if (!current) return;
        // A page without an index counts as 0, so the slide goes to index 1. If no page has the
        // next index, nothing moves.
        auto next = VLNPage::fetchPageWithIndex_fromManagedObjectContext(static_cast<ns::UInteger>(current->pIndex().value_or(0) + 1), context);
        if (next) root->manuallyScrollToPage(next, true);
    };
    // With something presented, the slide waits for the dismissal to complete; otherwise it runs
    // at once.
    if (root->presentedViewController()) root->dismissViewControllerAnimated_completion(true, scroll);
    else scroll();
}
