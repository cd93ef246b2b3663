// The text page: editing, loading, saving, quick save, dirty flag, selection,
// upload bytes and encoding, notifications and the editor's delegate.
#include "Editor/Pages/VLNTextDocumentViewController.hpp"

#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNSavingEncoding.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Editor/TextView/VLNTextView.hpp"

namespace {

// A scheduled quick save is found again by target, this selector and the text view as object, so
// scheduleQuickSave and cancelScheduledQuickSave must pass the same three.
const ns::String kQuickSaveSelector = u"quickSave:";
const ns::String kFinishEditingSelector = u"finishEditing";
// The settings the saving encoding depends on.
const ns::String kKeepEncoding = u"VLN_Settings_KeepEncoding";
// Read as a number that picks the encoding, but only when no encoding of the remote document is
// kept.
const ns::String kDestination = u"VLN_Settings_Destination";
// Compared as a prefix, so a change to any setting whose key starts with it updates the margins.
const ns::String kTextMarginPrefix = u"VLN_Settings_TextMargin";
constexpr double kPathLabelHeight = 20;

}  // namespace

VLNTextDocumentViewController::~VLNTextDocumentViewController() {
    for (const auto& token : observerTokens_) ns::NotificationCenter::defaultCenter().removeObserver(token);
}

// Needs a page already owned by a shared pointer, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<VLNTextDocumentViewController> VLNTextDocumentViewController::self() {
    return std::static_pointer_cast<VLNTextDocumentViewController>(shared_from_this());
}

// The result shares ownership with the page but points to its delegate base. Wrapping the raw
// pointer in a new shared pointer would create a second owner and delete the page twice.
std::shared_ptr<ui::TextViewDelegate> VLNTextDocumentViewController::delegateSelf() {
    auto me = self();
    return std::shared_ptr<ui::TextViewDelegate>(me, static_cast<ui::TextViewDelegate*>(me.get()));
}

// The page's own context comes before the document's. With neither the result is null, and
// saveStore then does nothing.
cd::ContextPtr VLNTextDocumentViewController::storeContext() const {
    if (pManagedObjectContext) return pManagedObjectContext;
    return pDocument ? pDocument->managedObjectContext() : nullptr;
}

// The same string is put into an empty local page and later compared with the view's text to
// recognise that page, so both sides must get it from here.
ns::String VLNTextDocumentViewController::placeholderText() { return ns::LocalizedString(u"VLN_General_EmptyPage"); }

// ---- view life cycle

void VLNTextDocumentViewController::loadView() {
    // The page as its interface lays it out: the location line on top, the
    // editor below it down to the bottom constraint the keyboard moves.
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    auto label = std::make_shared<VLNPathLabel>(ui::Rect{{0, 0}, {bounds.size.width, kPathLabelHeight}});
    // The height is what the label leaves, never below zero: a screen 568 high gives an editor of
    // 548, one of 10 gives 0.
    pTextView = VLNTextView::textViewWithFrame(
        ui::Rect{{0, kPathLabelHeight}, {bounds.size.width, std::max(0.0, bounds.size.height - kPathLabelHeight)}});
    root->addSubview(label);
    root->addSubview(pTextView);
    pPathLabel = label;
    // Kept in a member because bindAccessoryBar hands it to the page services together with the
    // value to restore.
    pBottomLayoutConstraint = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        pTextView, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal, root, ui::LayoutAttribute::Bottom, 1.0, 0.0);
    setView(root);
}

void VLNTextDocumentViewController::viewDidLoad() {
    pAlertPostponed = 0;
    VLNDocumentViewController::viewDidLoad();
    pCanBeginEditing = true;
    pTextView->pEnableSelection = true;
    // The view must exist by now, which loadView sees to, and the page must be owned by a shared
    // pointer for delegateSelf to work.
    pTextView->setDelegate(delegateSelf());
}

void VLNTextDocumentViewController::viewWillAppear(bool animated) {
    pTextView->viewWillAppear();
    updateTextMarginWithUserSettings();
    VLNDocumentViewController::viewWillAppear(animated);
    checkRequiredProperties();
    // Unregistering first keeps a page that appears twice without disappearing from handling each
    // notification twice.
    unregisterFromNotificationCenter();
    registerToNotificationCenter();
    // The document's text is loaded on the first appearance only. Loading it again later would
    // replace text in the view that has not been saved yet. The selection follows the text because
    // its range is checked against the text's length.
    if (!pInitialTextSet) {
        pInitialTextSet = true;
        assignDocumentContentsToTextViewText();
        setupTextSelectedRange();
    }
    bindAccessoryBar();
}

void VLNTextDocumentViewController::viewWillDisappear(bool animated) {
    pTextView->viewWillDisappear();
    VLNDocumentViewController::viewWillDisappear(animated);
    // From here on the page no longer saves when the application resigns active, nor follows
    // margin settings; viewWillAppear registers it again and brings the margins up to date.
    unregisterFromNotificationCenter();
}

void VLNTextDocumentViewController::viewDidDisappear(bool animated) {
    VLNDocumentViewController::viewDidDisappear(animated);
    pTextView->takeBreathIfNeeded();
}

void VLNTextDocumentViewController::traitCollectionDidChange(const ui::TraitCollection& previous) {
    VLNDocumentViewController::traitCollectionDidChange(previous);
    updateTextMarginWithUserSettings();
}

void VLNTextDocumentViewController::viewWillTransitionToSize(const ui::Size& size) {
    updateTextMarginWithUserSettings();
    VLNDocumentViewController::viewWillTransitionToSize(size);
}

// The page services are shared by all pages and work on the one bound last. That is why this runs
// on appearing and again when editing is about to begin: the page being edited must be the bound
// one.
void VLNTextDocumentViewController::bindAccessoryBar() {
    auto& services = VLNPageServicesRegistry::shared();
    services.setDocumentViewController(this);
    services.setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(*pTextView, pBottomLayoutConstraint,
                                                                             pBottomConstraintInitialValue);
}

// ---- notifications

void VLNTextDocumentViewController::registerToNotificationCenter() {
    auto& center = ns::NotificationCenter::defaultCenter();
    auto me = self();
    center.addObserver_selector_name_object(me, &VLNTextDocumentViewController::onAppWillResignActiveNotification,
                                            u"onAppWillResignActiveNotification:", ui::UIApplicationWillResignActiveNotification);
    center.addObserver_selector_name_object(me, &VLNTextDocumentViewController::onPrepareDocumentClosing, u"onPrepareDocumentClosing:",
                                            cVLN_PrepareDocumentClosing_Notification);
    center.addObserver_selector_name_object(me, &VLNTextDocumentViewController::settingDidChange, u"settingDidChange:",
                                            kAppSettingChanged);
}

void VLNTextDocumentViewController::unregisterFromNotificationCenter() {
    // Removes the observer by its identity, which covers all three registrations at once.
    ns::NotificationCenter::defaultCenter().removeObserver(static_cast<const ns::Object*>(this));
}

void VLNTextDocumentViewController::onAppWillResignActiveNotification(const ns::Notification&) {
    // The next line saves at once, so the delayed save would only repeat the work.
    cancelScheduledQuickSave();
    assignTextViewTextToDocumentContentsWithCorpus(true);
    saveCurrentTextSelectedRange();
}

void VLNTextDocumentViewController::onPrepareDocumentClosing(const ns::Notification& notification) {
    auto page = notification.object().object();
    // The notification reaches each registered page. Only the one showing the page named in it
    // reacts, compared by identity; a controller without a stored page ignores it.
    if (!pPage || page.get() != pPage.get()) return;
    ns::Log("onPrepareDocumentClosing: %@", ns::Id(static_cast<ns::UInteger>(pTextView->hash())));
    // The page is about to go: its text need not be laid out in full any more.
    pTextView->layoutManager()->setAllowsNonContiguousLayout(true);
}

void VLNTextDocumentViewController::settingDidChange(const ns::Notification& notification) {
    auto key = notification.object().string();
    if (key && key->hasPrefix(kTextMarginPrefix)) updateTextMarginWithUserSettings();
}

// ---- editing

void VLNTextDocumentViewController::beginEditing() {
    // The flags are set before the view becomes first responder, because that step asks
    // textViewShouldBeginEditing, which returns pCanBeginEditing.
    pIsEditing = true;
    pCanBeginEditing = true;
    pTextView->pEnableSelection = true;
    pTextView->becomeFirstResponder();
}

void VLNTextDocumentViewController::finishEditingAndNotifyCallback(bool notify) {
    pIsEditing = false;
    // Without this flag textViewShouldEndEditing would refuse the resignation below.
    // textViewDidBeginEditing clears it again for the next round.
    pCanEndEditing = true;
    cancelScheduledQuickSave();
    // Recorded before the text is saved, so the store save at the end of the next call includes
    // the selection too.
    saveCurrentTextSelectedRange();
    // Must come before resigning: on the way out an empty local page gets the placeholder put into
    // its view, and a save after that would store the placeholder as the document's text.
    assignTextViewTextToDocumentContentsWithCorpus(true);
    pTextView->resignFirstResponder();
    // Called when the text is saved and the keyboard given up, so the callback finds the document
    // up to date.
    if (notify && pDidFinishEditingCallback) pDidFinishEditingCallback(*this);
    if (UIDevice_NYXAdditions::isPadInterface()) VLNPageServicesRegistry::shared().disableToolbar(false);
}

// Finishing from the run loop keeps it out of the delegate's question: it resigns the first
// responder, which asks that same question again. Repeated refusals restart the one wait of 0.2 s
// instead of adding more.
void VLNTextDocumentViewController::scheduleFinishEditing() {
    auto& loop = ns::RunLoop::main();
    auto me = self();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, kFinishEditingSelector, ns::Id());
    std::weak_ptr<VLNTextDocumentViewController> weak = me;
    loop.performAfterDelay(me, kFinishEditingSelector, ns::Id(), cFinishEditingDelay, [weak] {
        if (auto page = weak.lock()) page->finishEditing();
    });
}

// ---- loading and saving

void VLNTextDocumentViewController::assignDocumentContentsToTextViewText() {
    // Without a converter, or without text in it, the view is left as it is.
    auto converter = pDocument ? pDocument->pTextConverter() : nullptr;
    auto styled = converter ? converter->getAttributedString() : nullptr;
    if (!styled) return;
    auto baseFont = converter->getBaseFont();
    // Text counts as styled when it has more than one attribute or departs from the converter's
    // base font. Anything else is set as plain text, without the stored attributes.
    if (NSAttributedString_NYXAdditions::hasMoreThanOneAtrribute(*styled) ||
        (baseFont && NSAttributedString_NYXAdditions::isStyledText(*styled, *baseFont)))
        pTextView->setAttributedText_withBaseFont(*styled, baseFont ? baseFont : pTextView->getBaseFont());
    else
        pTextView->setPlainText(styled->string());
    VLNPageServicesRegistry::shared().addTextToCorpus(styled->string());
}

// Carries the view's text into the document and on to the store: the converter takes the text, a
// copy made through the archive replaces it in the document, then the local copy and the store are
// saved. The corpus, fed only on request, comes last.
void VLNTextDocumentViewController::assignTextViewTextToDocumentContentsWithCorpus(bool corpus) {
    auto converter = pDocument ? pDocument->pTextConverter() : nullptr;
    // A document whose stored content could not be read keeps it: nothing here overwrites it.
    if (!converter) return;
    // The converter takes its own copy of the view's text, straight from the
    // view's storage: no copy is made just to hand it over.
    converter->updateAttributedString_withBaseFont(pTextView->textStorage(), pTextView->getBaseFont());
    // A fresh copy through the archive, so the store sees a changed value and writes it.
    ns::ErrorPtr error;
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(converter), false, &error);
    // The archive holds the text now: the old converter lets its copy go
    // before the fresh one reads its own, so that a long text is held by the
    // view and one converter, not two. It takes the view's text again should
    // the archive not read back.
    const bool archived = archive.has_value();
    if (archived) converter->updateAttributedString_withBaseFont(nullptr, pTextView->getBaseFont());
    auto fresh = archive ? ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<VLNTextConverting>({converter->className()}, *archive, &error)
                         : nullptr;
    // The bytes are let go before the saves below, so a long text is not also held as an archive
    // while they run.
    archive.reset();
    if (fresh) {
        pDocument->setPTextConverter(fresh);
        converter = fresh;
    } else {
        ns::Log("The text of the page could not be copied through its archive: %@", error ? error->localizedDescription() : ns::String());
        // Needed only if the archive was written, since only then did the converter give up its
        // text. After a failed archiving it still holds it.
        if (archived) converter->updateAttributedString_withBaseFont(pTextView->textStorage(), pTextView->getBaseFont());
        pDocument->setPTextConverter(converter);
    }
    // Text the file's encoding cannot hold goes out as UTF-8 instead of being
    // dropped; the document remembers it with this save.
    if (pDocument->pRemoteDocument()) VLNSavingEncoding::encodingForText_chosen_document(pTextView->attributedText().string(), getEncodingForRemoteSaving(),
                                                           pDocument);
    pDocument->saveLocalCopy();
    saveStore();
    // The view's text is read anew: the save may have let other work run.
    if (corpus && pTextView->attributedText().length() > 0) VLNPageServicesRegistry::shared().addTextToCorpus(pTextView->attributedText().string());
}

// Callers get no result: a failure is known only through the log and the notification, so code
// after this call must not rely on the store having been written.
void VLNTextDocumentViewController::saveStore() {
    auto context = storeContext();
    if (!context) return;
    ns::ErrorPtr error;
    if (context->save(&error)) return;
    ns::Log("The text of the page could not be saved in the document store: %@",
            error ? error->localizedDescription() : ns::String(u"unknown error"));
    ns::Dictionary userInfo;
    // The entry is missing when the store refused without giving an error, so an observer must
    // cope with its absence.
    if (error) userInfo.setObject_forKey(ns::Id(error), u"error");
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(VLNDocumentStoreSaveFailedNotification,
                                                                                  ns::Id(pDocument), userInfo);
}

// Brings only the converter up to date, in memory. Unlike the full save it makes no archive copy,
// writes no local copy and saves no store.
void VLNTextDocumentViewController::updateAttributedString() {
    auto converter = pDocument ? pDocument->pTextConverter() : nullptr;
    if (!converter) return;
    // Copied by the converter straight from the view's storage, as the save does.
    converter->updateAttributedString_withBaseFont(pTextView->textStorage(), pTextView->getBaseFont());
}

// The remote document's own encoding wins while it is to be kept; otherwise the destination
// setting decides. With keeping on and a stored encoding of 4 the result is 4, whatever the
// setting says; with keeping off and a setting of 2 it is Windows CP1252.
ns::StringEncoding VLNTextDocumentViewController::getEncodingForRemoteSaving() const {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Unregistered, keeping the encoding is the default.
    const bool keep = defaults->objectForKey(kKeepEncoding).isNil() || defaults->boolForKey(kKeepEncoding);
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    // A stored 0 counts as no encoding.
    if (keep && remote && remote->pEncoding()) return static_cast<ns::StringEncoding>(*remote->pEncoding());
    // A setting that was never made reads as 0 and so, like any unknown number, gives UTF-8.
    switch (defaults->integerForKey(kDestination)) {
    case 1: return ns::UTF16StringEncoding;
    case 2: return ns::WindowsCP1252StringEncoding;
    case 3: return ns::MacOSRomanStringEncoding;
    default: return ns::UTF8StringEncoding;
    }
}

std::optional<ns::Data> VLNTextDocumentViewController::getDataForRemoteSaving(std::optional<ns::UInteger> encoding) {
    // A plain text is read where the view keeps it: a long one is not copied
    // (twice, with the byte-order mark) on its way to the bytes.
    std::optional<ns::String> markup;
    // Styled text goes out as markup. The string is declared outside the condition because the
    // reference below may point into it until the bytes are built.
    if (pTextView->isStyledText()) markup = pTextView->getZVMarkdown();
    const ns::String& text = markup ? *markup : pTextView->attributedText().string();
    // Checked before the byte-order mark is written, so an empty page gives no data at all rather
    // than a file holding just the mark.
    if (text.length() == 0) return std::nullopt;
    // An encoding given by the caller is used as it is, without testing whether it can hold the
    // text. Only the saving encoding goes through that choice.
    ns::StringEncoding chosen = encoding ? static_cast<ns::StringEncoding>(*encoding)
                                         : VLNSavingEncoding::encodingForText_chosen_document(text, getEncodingForRemoteSaving(), pDocument);
    // The conversion may lose characters: what the chosen encoding cannot express is replaced or
    // dropped instead of failing the upload.
    if (chosen != ns::UTF8StringEncoding) return text.dataUsingEncoding_allowLossyConversion(chosen, true);
    // UTF-8 starts with the byte-order mark; a lone surrogate becomes "?", as a lossy conversion writes it.
    std::vector<std::uint8_t> bytes{0xEF, 0xBB, 0xBF};
    // The text is added behind the three bytes of the mark, so "A" becomes EF BB BF 41. A failed
    // encoding gives no data, not a partial file.
    if (!ns::utf8::encodeAfter(text.view(), bytes, U'?')) return std::nullopt;
    return ns::Data(std::move(bytes));
}

// Does nothing for a document without a remote one. synchronizeWithRemoteContents compares the
// same count to notice text typed during a download.
void VLNTextDocumentViewController::makeDocumentDirty() {
    // Every change is counted, so one made while an upload runs keeps the document dirty.
    if (auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr) remote->noteContentsChange();
}

// Each change starts the wait of 2.0 s anew, so steady typing is saved once it pauses: changes at
// 0, 1.5 and 3.0 s lead to one save at 5.0 s.
void VLNTextDocumentViewController::scheduleQuickSave() {
    cancelScheduledQuickSave();
    auto me = self();
    std::weak_ptr<VLNTextDocumentViewController> weak = me;
    ns::RunLoop::main().performAfterDelay(me, kQuickSaveSelector, ns::Id(pTextView), cQuickSaveDelay, [weak] {
        if (auto page = weak.lock()) page->quickSave(ns::Id(page->pTextView));
    });
}

void VLNTextDocumentViewController::cancelScheduledQuickSave() {
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), kQuickSaveSelector, ns::Id(pTextView));
}

// Leaves the corpus alone, as this runs after every pause in typing; the saves at the end of
// editing and on resigning active feed it. The sender is not used.
void VLNTextDocumentViewController::quickSave(const ns::Id&) {
    assignTextViewTextToDocumentContentsWithCorpus(false);
    saveCurrentTextSelectedRange();
}

// ---- selection

bool VLNTextDocumentViewController::textSelectedRangeIsValid(ns::Range range) const {
    // A caret right behind the last character is valid. With a length of 10, location 10 with
    // length 0 and location 8 with length 2 pass, while location 8 with length 3 does not.
    const ns::Integer length = pTextView->attributedText().length();
    // Negative values must go first, because the subtraction below is only sure not to overflow
    // when location lies between 0 and the length.
    if (range.isNotFound() || range.location < 0 || range.length < 0) return false;
    // Compared without adding, so a huge stored length cannot wrap around.
    return range.location <= length && range.length <= length - range.location;
}

// Expects the text to be in the view already. A document with no stored range starts with the
// caret at 0; a stored range that fails the check leads to the end instead.
void VLNTextDocumentViewController::setupTextSelectedRange() {
    ns::Range range = ns::MakeRange(0, 0);
    if (pDocument && pDocument->pTextSelectedRange()) {
        // A stored range that does not parse, overflows or lies outside the text puts the caret at the end.
        auto stored = pDocument->textSelectedRange();
        range = stored && textSelectedRangeIsValid(*stored) ? *stored : ns::MakeRange(pTextView->attributedText().length(), 0);
    }
    pTextView->setSelectedRange(range);
    pTextView->scrollRangeToVisible_withCompletion(range, [] {});
}

void VLNTextDocumentViewController::saveCurrentTextSelectedRange() {
    // Stored as text, such as {5, 3} for three characters from position 5; setupTextSelectedRange
    // gets it back through the document's parsed form.
    if (pDocument) pDocument->setPTextSelectedRange(ns::StringFromRange(pTextView->selectedRange()));
}

// ---- delegate

bool VLNTextDocumentViewController::textView_shouldChangeTextInRange_replacementText(ui::TextView&, ns::Range range,
                                                                                      const ns::String& text) {
    return pTextView->shouldChangeTextInRange_replacementText(range, text);
}

bool VLNTextDocumentViewController::textViewShouldBeginEditing(ui::TextView&) {
    bindAccessoryBar();
    // The placeholder is used only for documents without a remote one, so it does not end up in
    // the text of a linked file.
    const bool local = !pDocument || !pDocument->pRemoteDocument();
    // Cleared only if editing will really begin; a refused start leaves the placeholder on show.
    if (pCanBeginEditing && local && pTextView->text() == placeholderText()) pTextView->setText(ns::String());
    return pCanBeginEditing;
}

bool VLNTextDocumentViewController::textViewShouldEndEditing(ui::TextView&) {
    // The end was allowed beforehand, by finishEditingAndNotifyCallback or by the search bar case
    // below. The placeholder goes into the view only, after the text was saved.
    if (pCanEndEditing) {
        const bool local = !pDocument || !pDocument->pRemoteDocument();
        if (local && pTextView->text().length() == 0) pTextView->setText(placeholderText());
        return true;
    }
    auto& services = VLNPageServicesRegistry::shared();
    // The search bar takes over the keyboard at once, so the end is allowed in this very call: the
    // flag set here is what the last line returns.
    if (services.pNextResponderIsSearchBar()) {
        ns::Log("Will change responder to search bar!");
        pCanEndEditing = true;
        pCanBeginEditing = true;
    } else if (services.canEndEditing() && pTextView->isFirstResponder()) {
        // Refused once; the proper end saves first and then resigns.
        scheduleFinishEditing();
    }
    // False in the scheduled case as well: the view stays first responder until the delayed
    // finishEditing sets the flag and resigns, and the second question is then answered with true.
    return pCanEndEditing;
}

void VLNTextDocumentViewController::textViewDidBeginEditing(ui::TextView&) {
    // Cleared on each start, so an end of editing that did not go through the page is refused
    // first and the text gets saved.
    pCanEndEditing = false;
    if (pDidBeginEditingCallback) pDidBeginEditingCallback(*this);
    pIsEditing = true;
    // A change noted while the page was not being edited is handled now, and the flag is cleared
    // first so that it is handled once. Only when none is known is the remote status checked.
    if (pRemoteDocumentChanged) {
        pRemoteDocumentChanged = false;
        handleRemoteDocumentChanged();
    } else {
        checkRemoteDocumentStatus();
    }
}

void VLNTextDocumentViewController::textViewDidChange(ui::TextView&) {
    pTextView->changedText();
    VLNPageServicesRegistry::shared().textViewDidChange(*pTextView);
    // Counts the change right away, although the text reaches the document only with the quick
    // save. A download running now therefore sees that the page changed.
    makeDocumentDirty();
    scheduleQuickSave();
    VLNPageServicesRegistry::shared().notifyVelmoraDidChange();
}

// The new selection is not written to the document here; that happens with the next save of the
// text or at the end of editing.
void VLNTextDocumentViewController::textViewDidChangeSelection(ui::TextView&) {
    pTextView->changedSelection();
    VLNPageServicesRegistry::shared().textViewDidChangeSelection(*pTextView);
}

// Scroll positions go to the shared page services, while the drag, deceleration and animation
// events below go to the page's own text view.
void VLNTextDocumentViewController::scrollViewDidScroll(ui::ScrollView& view) { VLNPageServicesRegistry::shared().scrollViewDidScroll(view); }
void VLNTextDocumentViewController::scrollViewWillBeginDragging(ui::ScrollView& view) { pTextView->scrollViewWillBeginDragging(view); }
void VLNTextDocumentViewController::scrollViewDidEndDragging_willDecelerate(ui::ScrollView& view, bool decelerate) {
    pTextView->scrollViewDidEndDragging_willDecelerate(view, decelerate);
}
void VLNTextDocumentViewController::scrollViewDidEndDecelerating(ui::ScrollView& view) { pTextView->scrollViewDidEndDecelerating(view); }
void VLNTextDocumentViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& view) {
    pTextView->scrollViewDidEndScrollingAnimation(view);
}
