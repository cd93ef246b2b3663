// Opening a chosen file on a new page after the current one: the document
// and its link to the storage file, the backup copy, the view state of a
// closed copy of the same file, the conversion and the page.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNTextConverting.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <algorithm>
#include <vector>

namespace {

// Only the extension is lowercased, so the kit's list must hold lowercase entries to match: "TXT"
// finds "txt", but not an entry "Txt". Entries that are not strings are skipped.
bool listHolds(const ns::Array& list, const ns::String& extension) {
    const ns::String lower = extension.lowercaseString();
    for (const ns::Id& entry : list)
        if (auto text = entry.string(); text && *text == lower) return true;
    return false;
}

// The path as the file's identity: NFC, "." and ".." resolved, no leading or trailing "/".
ns::String identityPath(const ns::String& path) {
    // "/Docs/../Notes/./a.txt/" splits into "", "Docs", "..", "Notes", ".", "a.txt" and "". Empty
    // parts and "." are dropped, ".." removes "Docs", and the result is "Notes/a.txt".
    std::vector<ns::String> parts;
    for (const auto& part : path.precomposedStringWithCanonicalMapping().componentsSeparatedByString(u"/")) {
        if (part.isEmpty() || part == u".") continue;
        if (part == u"..") {
            // A ".." above the root has nothing to remove and is ignored, so "/../a.txt" becomes
            // "a.txt". Letter case is kept, so paths differing in case stay different files.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    ns::String joined;
    for (const auto& part : parts) joined = joined.isEmpty() ? part : joined.stringByAppendingString(u"/").stringByAppendingString(part);
    return joined;
}

// Both files need a path; a file without one matches nothing, not even another without one. The
// storage type is compared as well, because the same path can exist in two storages.
bool sameFile(const DXFile& a, const DXFile& b) {
    return a.pStorageType() == b.pStorageType() && a.pPath() && b.pPath() && identityPath(*a.pPath()) == identityPath(*b.pPath());
}

}  // namespace

bool VLNRootViewController::canEditFileWithExtension(const ns::String& extension) {
    auto kit = DXDockra::sharedKit();
    return kit && listHolds(kit->pEditableFilesExtensions(), extension);
}

bool VLNRootViewController::canImportFileWithExtension(const ns::String& extension) {
    auto kit = DXDockra::sharedKit();
    return kit && listHolds(kit->pImportableFilesExtensions(), extension);
}

// The extension comes from the file's name, not its path. A missing name gives an empty extension,
// which is then looked up like any other.
bool VLNRootViewController::canEditFile(const DXFile& file) { return canEditFileWithExtension(file.pName().value_or(ns::String()).pathExtension()); }

bool VLNRootViewController::canImportFile(const DXFile& file) {
    return canImportFileWithExtension(file.pName().value_or(ns::String()).pathExtension());
}

// Follows page, document, remote document and file, and skips a page where a link is missing, such
// as one with an untitled document. The open panel asks this before a download, and handleOpenFile
// asks it again to find the page to show.
VLNPagePtr VLNRootViewController::pageShowingFile(const DXFilePtr& file) {
    if (!file) return nullptr;
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        auto document = page->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto shown = remote ? remote->pRemoteFile() : nullptr;
        if (shown && sameFile(*shown, *file)) return page;
    }
    return nullptr;
}

void VLNRootViewController::handleOpenFile(const DXFilePtr& file, const std::optional<ns::Data>& contents, ns::Integer mode,
                                           ns::Integer openContext) {
    if (!file) return;
    std::weak_ptr<VLNRootViewController> weak = self();
    // No contents means the file is already on a page, so that page is shown instead of opening a
    // second one. If it is gone by now, has no index or is the current page, closing the panel is
    // all that is left to do.
    if (!contents) {
        auto found = pageShowingFile(file);
        auto current = currentPage();
        if (!found || !current || !found->pIndex() || !current->pIndex() || found == current) {
            dismissOpenPanelThen(nullptr);
            return;
        }
        // Going from index 3 to index 1 gives Reverse, from 1 to 3 Forward. The comparison is made
        // before the panel closes, while both indexes are known to be present.
        const auto direction = *current->pIndex() >= *found->pIndex() ? ui::PageDirection::Reverse : ui::PageDirection::Forward;
        dismissOpenPanelThen([weak, found, direction] {
            auto root = weak.lock();
            // The page may be deleted while the panel is closing, so it is checked again before it
            // is shown.
            if (!root || found->isDeleted()) return;
            root->showPage(found, found->pDocument(), direction, true, [weak](const VLNDocumentViewControllerPtr&, bool finished) {
                if (auto shown = weak.lock(); shown && finished) shown->enableUserInteraction();
            });
        });
        return;
    }
    ns::Log("Opened file with mode: %@ in context: %@", ns::Id(mode), ns::Id(openContext));
    VLNAnalytics::sharedInstance().reportDXLoadWithLocationName(file->pStorageType().value_or(ns::String()));
    // The bytes are copied because the page is opened later, after the panel has closed, when the
    // reference passed in may no longer be valid.
    const ns::Data bytes = *contents;
    // The panel goes first; the page follows once it is off the screen.
    auto openWithMode = [weak, file, bytes](ns::Integer chosen) {
        auto root = weak.lock();
        if (!root) return;
        root->dismissOpenPanelThen([weak, file, bytes, chosen] {
            if (auto shown = weak.lock()) shown->openDocumentWithMode(file, bytes, chosen);
        });
    };
    // A mode already chosen goes straight on; only the unknown mode leads to a question.
    if (mode != VLNOpenFileModeUnknown) {
        openWithMode(mode);
        return;
    }
    const ns::String name = file->pName().value_or(ns::String());
    std::optional<ns::String> message;
    std::vector<ns::String> buttons;
    std::vector<ns::Integer> modes;
    // Editing is tested before importing, so a file in both lists gets the choice of edit or copy.
    // A file in neither has only one possible mode and opens as a preview without a question.
    if (canEditFile(*file)) {
        message = ns::stringWithFormat(ns::LocalizedString(u"VLN_Doc_Message_EditOrCopyFile"), name);
        buttons = {ns::LocalizedString(u"VLN_Doc_Button_Edit"), ns::LocalizedString(u"VLN_Doc_Button_Copy")};
        modes = {VLNOpenFileModeEditOriginalFile, VLNOpenFileModeCopy};
    } else if (canImportFile(*file)) {
        message = ns::stringWithFormat(ns::LocalizedString(u"VLN_Doc_Message_ImportOrPreviewFile"), name);
        buttons = {ns::LocalizedString(u"VLN_Doc_Button_Import"), ns::LocalizedString(u"VLN_Doc_Button_Preview")};
        modes = {VLNOpenFileModeImport, VLNOpenFileModePreview};
    } else {
        openWithMode(VLNOpenFileModePreview);
        return;
    }
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Doc_Title_OpenFile"), message, ns::LocalizedString(u"VLN_Dialog_Cancel"), buttons);
    // Cancel creates nothing and leaves the panel as it is.
    alert->showWithCompletion([openWithMode, modes](ns::Object&, ns::Integer index) {
        // Index 0 is Cancel and the other buttons count from 1, so modes must stay in the same
        // order as buttons: index 2 on an editable file is modes[1], the copy.
        if (index < 1 || index > static_cast<ns::Integer>(modes.size())) return;
        openWithMode(modes[static_cast<std::size_t>(index - 1)]);
    });
}

void VLNRootViewController::openDocumentWithMode(const DXFilePtr& file, const ns::Data& contents, ns::Integer mode) {
    auto document = createDocument();
    document->setPContents(contents);
    document->setPSourceFileName(file->pName());
    // A copy gets an untitled name and no remote document, so it has no tie to the storage file.
    // The other modes link the document to the file and take its name.
    if (mode == VLNOpenFileModeCopy)
        document->setPName(uniqueUntitledDocumentName());
    else
        createRemoteDocumentWithFile_forDocument(file, document);
    document->saveLocalCopy();
    if (document->pSourceFileName().value_or(ns::String()).pathExtension().lowercaseString() == u"rtfd") {
        // A package's backup copy is its inner rich text, whatever the storage file's extension.
        auto remote = document->pRemoteDocument();
        document->setPRemoteDocument(nullptr);
        document->deleteLocalCopy();
        document->saveLocalCopyWithExtension(u"rtf");
        // The link must be back before the next step, because tryRestoringAttributesForDocument
        // finds the file through it.
        document->setPRemoteDocument(remote);
    }
    tryRestoringAttributesForDocument(document);
    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    openNewPageWithDocument(document, mode, [weak](const VLNDocumentViewControllerPtr&, bool finished) {
        if (auto root = weak.lock(); root && finished) root->enableUserInteraction();
    });
}

// The new link starts out as not modified and checked just now, since the contents have only just
// been fetched. The remote document lives in the same context as the document and must be deleted
// there when the link is given up.
void VLNRootViewController::createRemoteDocumentWithFile_forDocument(const DXFilePtr& file, const VLNDocumentPtr& document) {
    auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(pManagedObjectContext());
    remote->setPRemoteFile(file);
    remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
    remote->setPRemoteStatusCheckDate(ns::Date::now());
    remote->setPEncoding(ns::UTF8StringEncoding);
    document->setPRemoteDocument(remote);
    document->setPName(file->pName());
}

// Brings back selection and scroll position from a closed document of the same file. The first
// match in the fetched order wins and the search ends there. A document without a remote file,
// such as a copy, keeps its own values.
void VLNRootViewController::tryRestoringAttributesForDocument(const VLNDocumentPtr& document) {
    auto remote = document->pRemoteDocument();
    auto file = remote ? remote->pRemoteFile() : nullptr;
    if (!file) return;
    auto closed = VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(pManagedObjectContext());
    for (const auto& candidate : closed.value_or(std::vector<VLNDocumentPtr>{})) {
        auto candidateRemote = candidate->pRemoteDocument();
        auto candidateFile = candidateRemote ? candidateRemote->pRemoteFile() : nullptr;
        if (!candidateFile || !candidateFile->isEqualToFile(*file)) continue;
        document->setPTextSelectedRange(candidate->pTextSelectedRange());
        document->setPScrollContainerSize(candidate->pScrollContainerSize());
        document->setPScrollContentOffset(candidate->pScrollContentOffset());
        document->setPScrollContentSize(candidate->pScrollContentSize());
        return;
    }
}

// A preview needs no conversion and goes straight to its page. Otherwise the page waits for the
// converter, whose callback stores the result and calls openNewPageWithDocumentFinalize.
void VLNRootViewController::openNewPageWithDocument(const VLNDocumentPtr& document, ns::Integer mode, PageCompletion completion) {
    if (mode == VLNOpenFileModePreview) {
        showNewPageWithDocument(document, std::move(completion));
        return;
    }
    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    // The completion is copied into the callback, not moved, because the branch without a
    // converter below still needs it.
    auto converter = VLNTextConverting::initWithContent_forVLNDocument_withCompletion(
        document->pContents(), document, [weak, document, mode, completion](const VLNTextConverterPtr& converted) {
            auto root = weak.lock();
            // The document may be deleted during the conversion; nothing is opened for it then.
            if (!root || document->isDeleted()) return;
            document->setPTextConverter(converted);
            // An import gives up its link to the storage file only when the conversion produced
            // styled text. With another result the document stays linked, and finalizing decides
            // what happens to it.
            if (mode == VLNOpenFileModeImport && converted && converted->pContentType() == VLNContentTypeStyledText)
                root->handleImportSuccessfulForDocument(document);
            root->openNewPageWithDocumentFinalize(document, completion);
        });
    // The returned converter is kept on the document while it works. Without one no callback is
    // expected, so finalizing runs at once and treats a document with no converter as unreadable.
    if (converter) {
        document->setPTextConverter(converter);
    } else {
        openNewPageWithDocumentFinalize(document, std::move(completion));
    }
}

void VLNRootViewController::handleImportSuccessfulForDocument(const VLNDocumentPtr& document) {
    detachImportedDocument(document, pManagedObjectContext(), pStartPageEnabled);
}

// Turns an imported document into an independent untitled one. The link is cleared before the
// remote object is deleted, so the document does not point to a deleted object. The backup copy is
// then written anew for the unlinked document. Works on the context passed in, not on the root's
// own.
void VLNRootViewController::detachImportedDocument(const VLNDocumentPtr& document, const cd::ContextPtr& context, bool startPageEnabled) {
    auto remote = document->pRemoteDocument();
    document->setPRemoteDocument(nullptr);
    if (remote) context->deleteObject(remote);
    document->setPName(uniqueUntitledDocumentNameInContext(context, startPageEnabled));
    document->deleteLocalCopy();
    document->saveLocalCopy();
}

namespace {

// A missing file or storage type gives false, since an empty optional never equals the one holding
// the service's type.
bool isNoteOfTheNoteService(const VLNDocument& document) {
    auto remote = document.pRemoteDocument();
    auto file = remote ? remote->pRemoteFile() : nullptr;
    return file && file->pStorageType() == std::optional<ns::String>(DXStorageTypeEvernote);
}

// No page refers to a document that could not be read: it leaves the store with its backup copy.
void discardUnreadableDocument(const VLNDocumentPtr& document, const cd::ContextPtr& context) {
    // The backup copy goes first, while the document still exists to locate it. The deletions are
    // not saved here: callers follow with saveContext.
    document->deleteLocalCopy();
    if (auto remote = document->pRemoteDocument()) context->deleteObject(remote);
    context->deleteObject(document);
}

}  // namespace

// Sorts the result of the conversion three ways: nothing readable discards the document with an
// alert, a note that came out as a preview is first turned into HTML, and anything else gets its
// page.
void VLNRootViewController::openNewPageWithDocumentFinalize(const VLNDocumentPtr& document, PageCompletion completion) {
    auto converter = document->pTextConverter();
    if (!converter || converter->pContentType() == VLNContentTypeNone) {
        showCouldNotOpenFileAlert();
        discardUnreadableDocument(document, pManagedObjectContext());
        saveContext();
        return;
    }
    if (converter->pContentType() == VLNContentTypePreview && isNoteOfTheNoteService(*document)) {
        convertEvernoteDocumentToHTMLDocument(document);
        return;
    }
    showNewPageWithDocument(document, std::move(completion));
}

void VLNRootViewController::convertEvernoteDocumentToHTMLDocument(const VLNDocumentPtr& document) {
    auto contents = document->pContents();
    // Bytes that are not valid UTF-8 give no text here, and the note then ends in the failure
    // branch below like a failed conversion.
    auto text = contents ? ns::String::stringWithData_encoding(*contents, ns::UTF8StringEncoding) : std::nullopt;
    auto remote = document->pRemoteDocument();
    auto file = remote ? remote->pRemoteFile() : nullptr;
    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    // One handler serves both outcomes: it is called directly when the text or the file is
    // missing, and by the kit when the conversion ends. The weak root and the deletion check
    // matter for the second case, which may come later.
    auto finished = [weak, document](const std::optional<ns::String>& html, const ns::ErrorPtr& error) {
        auto root = weak.lock();
        if (!root || document->isDeleted()) return;
        if (error || !html) {
            if (error) ns::Log(u"Converting the note to HTML failed: %@", error->localizedDescription());
            root->showCouldNotOpenFileAlert();
            discardUnreadableDocument(document, root->pManagedObjectContext());
            root->saveContext();
            return;
        }
        // From here on the document's contents are the HTML in UTF-8 and no longer the note's own
        // markup.
        document->setPContents(ns::Data::fromString(html->UTF8String()));
        // The backup copy is the page the preview shows, with the pictures it names.
        document->deleteLocalCopy();
        document->saveLocalCopy();
        root->showNewPageWithDocument(document, nullptr);
    };
    if (!text || !file) {
        finished(std::nullopt, nullptr);
        return;
    }
    DXDockra::sharedKit()->convertENML_forEvernoteFile_withCompletion(*text, file, std::move(finished));
}

// Missing or empty text leaves the new document as createUntitledDocument made it, with no
// contents set or copy saved here. The mode is neither preview nor import, so the text passes
// through the converter and no link is removed.
void VLNRootViewController::openNewPageWithTextContent(const std::optional<ns::String>& text, PageCompletion completion) {
    auto document = createUntitledDocument();
    if (text && !text->isEmpty()) {
        document->setPContents(ns::Data::fromString(text->UTF8String()));
        document->saveLocalCopy();
    }
    openNewPageWithDocument(document, VLNOpenFileModeNone, std::move(completion));
}

void VLNRootViewController::showCouldNotOpenFileAlert() {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_FileNotReadableTitle"), ns::LocalizedString(u"VLN_FileNotReadableMessage"),
        ns::LocalizedString(u"VLN_Dialog_OK"));
    alert->show();
}

ns::String VLNRootViewController::uniqueUntitledDocumentName() {
    return uniqueUntitledDocumentNameInContext(pManagedObjectContext(), pStartPageEnabled);
}

ns::String VLNRootViewController::uniqueUntitledDocumentNameInContext(const cd::ContextPtr& context, bool startPageEnabled) {
    std::vector<ns::String> names;
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{})) {
        // Only names that can collide are gathered: empty pages, the start page when it is
        // enabled, and documents linked to a storage file do not count.
        if (page->pIsEmptyPage() || (startPageEnabled && page->pIsFirstPage())) continue;
        auto document = page->pDocument();
        if (document && !document->pRemoteDocument()) names.push_back(document->pDisplayName());
    }
    ns::Integer number = 1;
    if (!names.empty()) {
        // The numeric order puts "Untitled 10" after "Untitled 2"; a plain text order would end on
        // 2 and give 3. Here the last name is "Untitled 10", its last piece is "10", and the new
        // number is 11. With no names the number stays 1.
        std::sort(names.begin(), names.end(),
                  [](const ns::String& a, const ns::String& b) { return a.compare(b, ns::NumericSearch) == ns::OrderedAscending; });
        auto pieces = names.back().componentsSeparatedByString(u" ");
        number = pieces.back().integerValue() + 1;
    }
    return ns::stringWithFormat("%@ %ld", ns::LocalizedString(u"VLN_General_Untitled"), number);
}
