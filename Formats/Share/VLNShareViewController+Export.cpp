// Export File and Save As: the format chooser, the bytes of each format, the
// hand-off to the storage browser's save panel, and what a saved file means
// for the page (Save As of a text page binds the document to the new file).
//
// Text that the save encoding cannot hold is never written lossy without
// asking: Export File offers UTF-8 instead of opening the panel with no
// bytes, and Save As offers UTF-8 or replacing the characters.
#include "Formats/Share/VLNShareViewController.hpp"
#include "Formats/Share/VLNShareFormatKeys.hpp"

#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Formats/Share/SavePanelProvider.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

namespace {

// These localisation keys serve twice: askWithKeys translates them for the buttons and hands the
// same key back, so callers compare with the constants and not with translated text.
const ns::String cUseUTF8 = u"VLN_Share_UseUTF8";
const ns::String cReplaceCharacters = u"VLN_Share_ReplaceCharacters";

// Shows an alert whose buttons are localisation keys; the answer is the key
// of the tapped button (nil for cancel).
void askWithKeys(const ns::String& titleKey, const ns::String& messageKey, const std::vector<ns::String>& keys,
                 std::function<void(const std::optional<ns::String>& key)> answer) {
    // Runs parallel to keys, so the position of a matching title is also the position of its key.
    std::vector<ns::String> titles;
    for (const auto& key : keys) titles.push_back(ns::LocalizedString(key));
    auto alert = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(titleKey), ns::LocalizedString(messageKey), ns::LocalizedString(u"VLN_Dialog_Cancel"), titles);
    std::weak_ptr<NYXAlertController> weak = alert;
    alert->showWithCompletion([weak, keys, titles, answer](ns::Object&, ns::Integer index) {
        auto shown = weak.lock();
        const auto title = shown ? shown->buttonTitleAtIndex(index) : std::nullopt;
        std::optional<ns::String> key;
        // Matching by title avoids relying on how the alert numbers its buttons. The title of
        // Cancel is not in the list, so the key stays empty for it; if two keys had the same
        // translation, the first would win.
        for (std::size_t i = 0; title && i < titles.size() && !key; ++i)
            if (titles[i] == *title) key = keys[i];
        // Called in every case, with an empty key when the alert has already gone, so the caller
        // has one place to handle "no choice".
        answer(key);
    });
}

// Other encodings get no mark: in a single-byte one such as Latin-1 the character has no code, and
// the lossless conversion in exportTextInEncoding would fail for every text.
ns::String withByteOrderMarkFor(const ns::String& content, ns::StringEncoding encoding) {
    return encoding == ns::UTF8StringEncoding ? ns::String(u"\uFEFF").stringByAppendingString(content) : content;
}

}  // namespace

// The page decides when there is one, even if a source function is set as well; the source comes
// next, and UTF-8 stands in when neither gives an answer.
ns::StringEncoding VLNShareViewController::savingEncoding() const {
    if (pDocumentViewController) return pDocumentViewController->getEncodingForRemoteSaving();
    if (pSavingEncoding)
        if (auto encoding = pSavingEncoding()) return *encoding;
    return ns::UTF8StringEncoding;
}

// ---- Export File --------------------------------------------------------------------------

std::vector<ns::String> VLNShareViewController::exportFormatKeys() const {
    std::vector<ns::String> keys;
    auto host = ShareHost::registeredHost();
    // EPUB is left out only when a registered host switches it off; without a host it is offered.
    if (!host || host->pEnableEPUB()) keys.push_back(cFormatEPUB);
    keys.push_back(cFormatHTML);
    keys.push_back(cFormatPDF);
    keys.push_back(cFormatRTF);
    if (pTextView && pTextView->isStyledText()) keys.push_back(cFormatMarkup);
    keys.push_back(cFormatPlain);
    return keys;
}

void VLNShareViewController::exportFile() {
    // A preview page has no text to export; the entry is disabled there and
    // a key command that asks for it anyway does nothing.
    if (!pTextView) return;
    // The answer comes after this method has returned, when the menu may already be closed; the
    // weak reference then turns the choice into nothing.
    std::weak_ptr<VLNShareViewController> weak = self();
    askWithKeys(u"VLN_Share_ExportFile_FormatTitle", u"VLN_Share_ExportFile_FormatMessage", exportFormatKeys(),
                [weak](const std::optional<ns::String>& key) {
                    auto menu = weak.lock();
                    if (menu && key) menu->exportWithFormatKey(*key);
                });
}

// HTML, RTF and text go to the save panel from here, while PDF and EPUB first push another screen.
// The export flag is set up front because it is read much later: it disables Evernote in the panel
// and stops handleSavePanelResult from binding the document to the exported file.
void VLNShareViewController::exportWithFormatKey(const ns::String& key) {
    if (!pTextView) return;
    pSavingOperationIsExport = true;
    if (key == cFormatHTML) {
        // Gives the linked file's name without extension, else the document's name, else an empty
        // title, since the last argument turns the "untitled" fallback off.
        const ns::String title = getFileDescriptionWithExtension_andDocTitle_andUntitled(false, true, false);
        saveAsWithData_encoding_fileTypeExtension(pTextView->getHTMLWithTitle(title).dataUsingEncoding_allowLossyConversion(ns::UTF8StringEncoding, false),
                                                  ns::UTF8StringEncoding, u"html");
    } else if (key == cFormatRTF) {
        auto rtf = pTextView->getRTF();
        // Without RTF data no panel opens.
        if (rtf) saveAsWithData_encoding_fileTypeExtension(rtf, ns::UTF8StringEncoding, u"rtf");
    } else if (key == cFormatMarkup) {
        exportTextInEncoding(pTextView->getZVMarkdown(), savingEncoding());
    } else if (key == cFormatPlain) {
        exportTextInEncoding(pTextView->getPlainText(), savingEncoding());
    } else if (key == cFormatPDF) {
        // Set ahead of the segue so that the mode is in place when the next screen is prepared.
        pPDFCreatorMode = VLNPrintActionModeSave;
        performSegueWithIdentifier(cVLNSeguePushPrintViewController);
    } else if (key == cFormatEPUB) {
        std::weak_ptr<VLNShareViewController> weak = self();
        // Kept in a member until the metadata has been entered. The menu owns this block, so a
        // strong reference to the menu in it would keep the menu alive for good.
        pEPubExportCompletion = [weak](const VLNExportMetaDataPtr& metaData) {
            auto menu = weak.lock();
            // Validation and generation each show their own alert on failure, so both exits here
            // stay silent.
            if (!menu || !metaData || !menu->isValidEPubMetaData(*metaData)) return;
            auto book = menu->generateEPubWithMetaData(metaData);
            // The book's title becomes the suggested file name; safeFileName cleans it before the
            // panel gets it.
            if (book) menu->saveAsWithData_encoding_fileTypeExtension_andFileName(book, ns::UTF8StringEncoding, u"epub", metaData->getTitle());
        };
        performSegueWithIdentifier(cVLNSeguePushExportMetaDataViewController);
    }
}

// Converts without loss or not at all. When the encoding lacks a character, such as an emoji in
// Latin-1, the user may switch to UTF-8 and the method calls itself with it; UTF-8 covers all of
// Unicode, so that second attempt goes on to the panel.
void VLNShareViewController::exportTextInEncoding(const ns::String& content, ns::StringEncoding encoding) {
    // The mark is added before the conversion so that it is encoded with the text; in UTF-8 it
    // becomes the three bytes EF BB BF.
    auto bytes = withByteOrderMarkFor(content, encoding).dataUsingEncoding_allowLossyConversion(encoding, false);
    if (bytes) {
        saveAsWithData_encoding_fileTypeExtension(bytes, encoding, u"txt");
        return;
    }
    // The panel would write nothing, or empty an existing file: ask first.
    std::weak_ptr<VLNShareViewController> weak = self();
    askWithKeys(u"VLN_Share_Unrepresentable_Title", u"VLN_Share_Unrepresentable_Message", {cUseUTF8},
                [weak, content](const std::optional<ns::String>& key) {
                    auto menu = weak.lock();
                    if (menu && key == std::optional<ns::String>(cUseUTF8)) menu->exportTextInEncoding(content, ns::UTF8StringEncoding);
                });
}

// ---- Save As ------------------------------------------------------------------------------

void VLNShareViewController::saveAs() {
    // A text page is encoded anew and later bound to the saved file; without one, the previewed
    // file's bytes are passed on unchanged further down.
    if (pTextView && pDocumentViewController) {
        // With the flag false, handleSavePanelResult binds the document to the new file.
        pSavingOperationIsExport = false;
        const ns::StringEncoding encoding = savingEncoding();
        // Takes the encoding as a parameter because it serves both the direct path and the answers
        // of the alert, which may name another encoding than the page's. The weak reference covers
        // the time the alert is open.
        auto write = [weak = std::weak_ptr<VLNShareViewController>(self())](ns::StringEncoding chosen) {
            auto menu = weak.lock();
            if (!menu) return;
            // An empty page is saved as an empty file.
            auto bytes = menu->pDocumentViewController->getDataForRemoteSaving(static_cast<ns::UInteger>(chosen));
            menu->saveAsWithData_encoding_fileTypeExtension(bytes.value_or(ns::Data()), chosen, u"txt");
        };
        // Comes before the check below, so that the check sees the document after this update.
        pDocumentViewController->updateAttributedString();
        auto converter = pDocument ? std::dynamic_pointer_cast<VLNTextConverter>(pDocument->pTextConverter()) : nullptr;
        // NotFound means that every character fits. A document without a text converter cannot be
        // checked and gets the same value, so it is written without a question.
        const ns::Range lacking = converter ? converter->unrepresentableRangeForEncoding(encoding) : ns::MakeRange(ns::NotFound, 0);
        if (lacking.location == ns::NotFound) {
            write(encoding);
            return;
        }
        // Replacing keeps the page's encoding, UTF-8 changes it, and Cancel matches neither key,
        // so nothing is saved.
        askWithKeys(u"VLN_Share_Unrepresentable_Title", u"VLN_Share_Unrepresentable_Message", {cUseUTF8, cReplaceCharacters},
                    [write, encoding](const std::optional<ns::String>& key) {
                        if (key == std::optional<ns::String>(cUseUTF8)) write(ns::UTF8StringEncoding);
                        else if (key == std::optional<ns::String>(cReplaceCharacters)) write(encoding);
                    });
        return;
    }
    // Marks the copy as an export, so saving a previewed file does not rebind a document.
    pSavingOperationIsExport = true;
    auto path = getFullPathForPreview();
    if (!path) return;
    auto bytes = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
    if (!bytes) return;
    // The bytes are copied as they are, so there is no text encoding to name. The 0 is never
    // stored, because handleSavePanelResult records the encoding only when the export flag is off.
    saveAsWithData_encoding_fileTypeExtension(bytes, static_cast<ns::StringEncoding>(0), path->pathExtension());
}

// Suggests a name and leaves the rest to the longer overload. The old extension is cut because the
// new one travels separately: "notes.txt" exported as HTML passes "notes" and "html". A text page
// whose document has no source file name passes no name.
void VLNShareViewController::saveAsWithData_encoding_fileTypeExtension(const std::optional<ns::Data>& data, ns::StringEncoding encoding,
                                                                       const ns::String& extension) {
    std::optional<ns::String> name;
    if (pTextView) {
        if (pDocument && pDocument->pSourceFileName()) name = pDocument->pSourceFileName()->stringByDeletingPathExtension();
    } else {
        name = getFileNameForPreview().stringByDeletingPathExtension();
    }
    saveAsWithData_encoding_fileTypeExtension_andFileName(data, encoding, extension, name);
}

// Every format ends up here. The request carries two blocks: one delivers the content once a
// storage is chosen, the other receives the saved file or the cancellation.
void VLNShareViewController::saveAsWithData_encoding_fileTypeExtension_andFileName(const std::optional<ns::Data>& data,
                                                                                   ns::StringEncoding encoding,
                                                                                   const ns::String& extension,
                                                                                   const std::optional<ns::String>& fileName) {
    auto provider = SavePanelProvider::registeredProvider();
    if (!provider) {
        ns::Log("### No save panel to save the file with");
        return;
    }
    SavePanelRequest request;
    request.fileName = safeFileName(fileName);
    request.extension = extension;
    // For Evernote the content block below answers with the document's own ENML instead of the
    // exported bytes, so an export does not offer that storage.
    if (pSavingOperationIsExport) request.disabledStorages = {DXStorageTypeEvernote};
    auto navigation = navigationController();
    // Both are needed: a popover that still exists and a navigation controller whose stack can be
    // exchanged. Otherwise the panel is presented over the menu.
    const bool replacesMenu = pPopoverController.lock() && navigation;
    std::weak_ptr<VLNShareViewController> weak = self();
    // In a popover the panel takes the menu's place and nothing else keeps
    // the menu: the panel's answers keep it until then, or the saved file
    // would never be bound to the page nor the popover closed.
    std::shared_ptr<VLNShareViewController> kept = replacesMenu ? self() : nullptr;
    // The data is captured by the block and so stays available after this method returns, until
    // the panel asks for it. Evernote gets the document's converted content, or nothing when there
    // is no converter.
    request.contentProvider = [weak, kept, data](const DXStorageType& storage) -> std::optional<ns::Data> {
        auto menu = kept ? kept : weak.lock();
        if (storage == DXStorageTypeEvernote && menu && menu->pDocument) {
            auto converter = menu->pDocument->pTextConverter();
            return converter ? converter->getENML2ContentFor(menu->pDocument) : std::nullopt;
        }
        return data;
    };
    request.callback = [weak, kept, encoding](const ui::ViewControllerPtr& panel, const DXFilePtr& file) {
        if (auto menu = kept ? kept : weak.lock()) menu->handleSavePanelResult(panel, file, encoding);
    };
    request.popoverController = pPopoverController;
    request.popoverControllerButtonItem = pPopoverControllerButtonItem;
    auto panel = provider->saveFileViewControllerWithRequest(std::move(request));
    if (!panel) return;

    if (replacesMenu) {
        // Replaces the whole stack, the menu included; from here on the strong reference in the
        // request's blocks keeps the menu alive.
        navigation->setViewControllers_animated({panel}, false);
    } else {
        presentViewController_animated_completion(ui::NavigationController::initWithRootViewController(panel), true, nullptr);
    }
    // Reached only after the panel was handed over; the early returns for a missing provider or
    // panel leave the data in place.
    pPDFDataRetain.reset();
}

// No file means the user cancelled, and just the panel or popover is closed. With a file, a Save
// As binds the document to it first, and then the menu closes for exports and Save As alike.
void VLNShareViewController::handleSavePanelResult(const ui::ViewControllerPtr& panel, const DXFilePtr& file,
                                                   ns::StringEncoding encoding) {
    if (!file) {
        // Three cases of closing: without a popover the menu dismisses what it presented, a panel
        // as wide as the window dismisses itself, and in the remaining case the host closes the
        // popover.
        if (!pPopoverController.lock()) {
            if (presentedViewController()) dismissViewControllerAnimated_completion(true, nullptr);
        } else if (panel && UIView_NYXAdditions::pHasWindowWidth(*panel->view())) {
            panel->dismissViewControllerAnimated_completion(true, nullptr);
        } else if (auto host = ShareHost::registeredHost()) {
            host->closePopoverAnimated(true);
        }
        return;
    }
    if (!pSavingOperationIsExport && pDocument) {
        // The document now lives in the new file: later saves go there.
        cd::ContextPtr context = pManagedObjectContext ? pManagedObjectContext : pDocument->managedObjectContext();
        // Without a context from the menu or the document nothing is bound, but the menu still
        // closes.
        if (context) {
            // A new record is made for each Save As, so the one for the previous file is not
            // rewritten.
            auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
            remote->setPRemoteFile(file);
            // This is the encoding really used, for example UTF-8 when the user switched to it in
            // the alert, and not necessarily the page's earlier one.
            remote->setPEncoding(static_cast<ns::UInteger>(encoding));
            pDocument->setPSourceFileName(file->pName());
            pDocument->setPName(file->pName());
            pDocument->setPRemoteDocument(remote);
            // The names and the link are set before the local copy and the store are saved, so
            // both saves run with the new file in place.
            pDocument->saveLocalCopy();
            ns::ErrorPtr error;
            if (!context->save(&error)) ns::Log("### Saving the store after Save As failed: %@", error ? error->localizedDescription() : ns::String());
            if (pDocumentViewController) pDocumentViewController->updatePathLabel();
        }
    }
    closeMenuAnimated(true);
}
