// The page controller of an editable text page: it shows one document in its
// editor, is the editor's delegate, loads the converter's text into the view
// once, saves the view's text back into the converter and the document store
// (2.0 s after the last change, on resigning active, when editing ends),
// keeps the selection, marks a storage-bound document dirty, reacts when the
// linked file changed on its storage, draws the page thumbnail from the text
// and sets the side margins of the text.
//
// Example:
//   auto page = std::make_shared<VLNTextDocumentViewController>();
//   page->pDocument = document;  page->pPage = storedPage;  page->pManagedObjectContext = context;
//   window->addSubview(page->view());  page->beginAppearanceTransition(true, false);  page->endAppearanceTransition();
//   page->beginEditing();
#pragma once

#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/TextView.hpp"

#include <limits>
#include <optional>

class VLNTextView;
class NYXAlertView;

namespace ns {
class Notification;
}

// Posted (object: the page) just before the page is deleted.
inline const ns::String cVLN_PrepareDocumentClosing_Notification = u"VLN_PrepareDocumentClosing_Notification";

class VLNTextDocumentViewController : public VLNDocumentViewController, public ui::TextViewDelegate {
public:
    VLNTextDocumentViewController() = default;
    ~VLNTextDocumentViewController() override;
    ns::String className() const override { return u"VLNTextDocumentViewController"; }

    // How long after the last change the text is saved, and how long a
    // refused end of editing and a postponed remote-change alert wait.
    static constexpr double cQuickSaveDelay = 2.0;
    static constexpr double cFinishEditingDelay = 0.2;
    static constexpr double cAlertPostponeDelay = 0.2;
    static constexpr ns::UInteger cMostAlertPostpones = 16;

    std::shared_ptr<VLNTextView> pTextView;
    bool pIsEditing = false;
    bool pCanBeginEditing = false;
    bool pCanEndEditing = false;
    bool pInitialTextSet = false;
    bool pRemoteDocumentChanged = false;
    ns::UInteger pAlertPostponed = 0;
    ns::Block<void(VLNTextDocumentViewController&)> pDidBeginEditingCallback;
    ns::Block<void(VLNTextDocumentViewController&)> pDidFinishEditingCallback;

    // ---- editing
    void beginEditing();
    void finishEditing() { finishEditingAndNotifyCallback(true); }
    // Ends editing, cancels the pending quick save, saves with the corpus and
    // resigns; calls the did-finish callback when asked to.
    void finishEditingAndNotifyCallback(bool notify);

    // ---- loading and saving
    void assignDocumentContentsToTextViewText();
    // Converter update, archive round trip, backup copy, store save.
    void assignTextViewTextToDocumentContentsWithCorpus(bool corpus);
    void updateAttributedString();
    // The bytes to upload in the given encoding, or in the saving encoding;
    // nil when the view has no text. With no encoding given, text that the
    // saving encoding cannot hold is written as UTF-8
    // (VLNSavingEncoding::encodingForText_chosen_document).
    std::optional<ns::Data> getDataForRemoteSaving(std::optional<ns::UInteger> encoding = std::nullopt);
    ns::StringEncoding getEncodingForRemoteSaving() const;
    void makeDocumentDirty();
    void scheduleQuickSave();
    void cancelScheduledQuickSave();
    void quickSave(const ns::Id& sender);
    // The localised "VLN_General_EmptyPage".
    static ns::String placeholderText();

    // ---- selection
    void setupTextSelectedRange();
    bool textSelectedRangeIsValid(ns::Range range) const;
    void saveCurrentTextSelectedRange();

    // ---- view life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void traitCollectionDidChange(const ui::TraitCollection& previous) override;
    void viewWillTransitionToSize(const ui::Size& size) override;
    void checkRequiredProperties() {}

    // ---- notifications, observed while on screen
    void registerToNotificationCenter();
    void unregisterFromNotificationCenter();
    void onAppWillResignActiveNotification(const ns::Notification& notification);
    void onPrepareDocumentClosing(const ns::Notification& notification);
    void settingDidChange(const ns::Notification& notification);

    // ---- text-view and scroll-view delegate
    bool textView_shouldChangeTextInRange_replacementText(ui::TextView& view, ns::Range range, const ns::String& text) override;
    bool textViewShouldBeginEditing(ui::TextView& view) override;
    bool textViewShouldEndEditing(ui::TextView& view) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidChange(ui::TextView& view) override;
    void textViewDidChangeSelection(ui::TextView& view) override;
    void scrollViewDidScroll(ui::ScrollView& view) override;
    void scrollViewWillBeginDragging(ui::ScrollView& view) override;
    void scrollViewDidEndDragging_willDecelerate(ui::ScrollView& view, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& view) override;

    // ---- remote changes (VLNTextDocumentViewController+Remote.cpp)
    void remoteDocumentWasChanged() override;
    void contentsUploadFailedBecauseRemoteDocumentWasModified() { handleRemoteDocumentChanged(); }
    void handleRemoteDocumentChanged();
    void synchronizeWithRemoteContents();
    void overwriteRemoteDocumentContents();
    std::shared_ptr<NYXAlertView> showSynchronizingAlertView();

    // ---- thumbnail and margins (VLNTextDocumentViewController+Appearance.cpp)
    std::shared_ptr<ui::Image> createThumbImage() override;
    ui::Size sizeForDrawingThumbImage() override;
    ui::Rect rectForDrawingThumbImageText();
    // The text's first `length` characters (all of it by default) as the
    // thumbnail draws them.
    ns::AttributedStringPtr attributedTextForThumbImage(ns::Integer length = std::numeric_limits<ns::Integer>::max());
    void updateTextMarginWithUserSettings();

private:
    std::shared_ptr<VLNTextDocumentViewController> self();
    std::shared_ptr<ui::TextViewDelegate> delegateSelf();
    cd::ContextPtr storeContext() const;
    // Saves the store; a refusal is logged and posted (VLNDocumentStoreSaveFailedNotification).
    void saveStore();
    void bindAccessoryBar();
    void scheduleFinishEditing();

    std::vector<ns::ObjectPtr> observerTokens_;
};

using VLNTextDocumentViewControllerPtr = std::shared_ptr<VLNTextDocumentViewController>;
