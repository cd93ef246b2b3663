// The share menu: the one screen from which the current page's document
// leaves the app (Save As, Export File, Copy, and the entries for other
// apps, printing, mail, messages and social posts). A table screen of four
// sections whose entries are built on every call; a tapped row is dispatched
// by its displayed title. The object can also be made and driven without
// presenting it (the EPUB export does so).
//
// Files: the menu, its table and dispatch (VLNShareViewController.cpp),
// names and preview files (+Naming.cpp), Export File and Save As
// (+Export.cpp), the metadata editor's options (+MetaDataOptions.cpp),
// printing and the PDF hand-off (+Print.cpp), the EPUB book (+EPUB.cpp),
// mail, message attachments and other apps (+Send.cpp), and text parts,
// social posts and text messages (+TextParts.cpp).
//
// Example (as the root controller presents it):
//   auto menu = std::make_shared<VLNShareViewController>();
//   menu->pTextView = page->pTextView;  menu->pDocument = page->pDocument;
//   menu->pDocumentViewController = page;  menu->pManagedObjectContext = context;
//   menu->pPresentViewOnOpen = VLNSharePresentViewExportFile;
//   root->presentViewController_animated_completion(ui::NavigationController::initWithRootViewController(menu), true, nullptr);
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/TableViewController.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class NYXAlertController;
class NYXDocumentInteractionController;
class NYXMailComposeViewController;
class VLNExportMetaDataViewController;
class VLNPrintViewController;
class VLNTextView;

// What the menu does when it appears.
enum VLNSharePresentView : ns::UInteger {
    VLNSharePresentViewNone = 0,
    VLNSharePresentViewSaveAs = 1,
    VLNSharePresentViewExportFile = 2,
};

// What the print screen makes its PDF for.
enum VLNPrintActionMode : ns::UInteger {
    VLNPrintActionModePrint = 0,
    VLNPrintActionModeSave = 1,
    VLNPrintActionModeEmailAttachment = 2,
    VLNPrintActionModeOpenInApp = 3,
    VLNPrintActionModeMessageAttachment = 4,
};

// One row of the menu: "Label", "Detail", "Icon", and optionally "NotReady",
// "isActive" and "isSupported" (names of the menu's test operations).
using VLNShareEntry = std::map<ns::String, ns::String>;

inline const ns::String cVLNSeguePushPrintViewController = u"VLNSeguePushPrintViewController";
inline const ns::String cVLNSeguePushExportMetaDataViewController = u"VLNSeguePushExportMetaDataViewController";
inline const ns::String cVLNShareMenuCellIdentifier = u"VLNShareMenuCell";

class VLNShareViewController : public ui::TableViewController {
public:
    // The encoding the current text page saves its document in
    // (`getEncodingForRemoteSaving` of the page); nil when unknown.
    using SavingEncodingSource = std::function<std::optional<ns::StringEncoding>()>;
    using EPubExportCompletion = std::function<void(const VLNExportMetaDataPtr& metaData)>;

    VLNShareViewController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}
    ~VLNShareViewController() override;
    ns::String className() const override { return u"VLNShareViewController"; }

    // ---- set by the presenter
    // The editor text view of the current page; nil on other pages.
    std::shared_ptr<VLNTextView> pTextView;
    VLNDocumentPtr pDocument;
    std::shared_ptr<VLNTextDocumentViewController> pDocumentViewController;
    cd::ContextPtr pManagedObjectContext;
    std::weak_ptr<ui::PopoverController> pPopoverController;
    std::weak_ptr<ui::BarButtonItem> pPopoverControllerButtonItem;
    ns::UInteger pPresentViewOnOpen = VLNSharePresentViewNone;
    // Asked for the save encoding when no page controller is set.
    SavingEncodingSource pSavingEncoding;
    // Set when the text view only carries the text to the export (a
    // conversion's view that is never shown): a book split at its headings
    // empties the view once it has read the text, so that a long document is
    // not held beside its markup and its pages.
    bool pTextViewIsOnlyCarrier = false;

    // ---- state
    ui::BarButtonItemPtr pCancelButton;
    std::optional<ns::Data> pPDFDataRetain;
    ns::UInteger pPDFCreatorMode = VLNPrintActionModePrint;
    bool pSavingOperationIsExport = false;
    EPubExportCompletion pEPubExportCompletion;
    // The last error the book of the newest failed export handled.
    ns::ErrorPtr pLastExportError;

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void updateCancelButtonVisibility();
    void onCloseButtonTap(const ns::ObjectPtr& sender);
    void registerToNotificationCenter();
    void unregisterFromNotificationCenter();
    // Closes the menu: the root controller closes its popover, else the
    // menu's presenter dismisses it.
    void closeMenuAnimated(bool animated);

    // ---- entries and their tests
    // The entries of a section, built on every call; nil outside 0..3.
    std::optional<std::vector<VLNShareEntry>> getEntriesForSection(ns::Integer section) const;
    // The answer of the test operation of that name; nil for an unknown name.
    std::optional<bool> performTestNamed(const ns::String& name) const;
    bool isActiveEmail() const;
    bool isActiveMessage() const;
    bool isActiveMessageAttachment() const;
    bool isActivePrint() const;
    bool isActiveTweet() const;
    bool isSupportingAllPreviewDocs() const { return true; }
    bool isSupportingPrintPreviewDocs() const;
    bool isPreviewPage() const { return pTextView == nullptr; }

    // ---- table
    ns::Integer numberOfSectionsInTableView(ui::TableView&) override { return 4; }
    ns::Integer tableView_numberOfRowsInSection(ui::TableView& table, ns::Integer section) override;
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<ns::String> tableView_titleForHeaderInSection(ui::TableView& table, ns::Integer section) override;
    void tableView_willDisplayHeaderView_forSection(ui::TableView& table, ui::View& view, ns::Integer section) override;
    void tableView_willDisplayFooterView_forSection(ui::TableView& table, ui::View& view, ns::Integer section) override;
    void tableView_willDisplayCell_forRow(ui::TableView& table, ui::TableViewCell& cell, ns::Integer row) override;
    double tableView_heightForHeaderInSection(ui::TableView& table, ns::Integer section) override;
    double tableView_heightForFooterInSection(ui::TableView& table, ns::Integer section) override;
    double tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    // The point size of the headline text style, which the heights follow.
    static double headlinePointSize();
    // The action of a displayed title, in the dispatch order; false when no
    // label localises to the title.
    bool performActionForTitle(const ns::String& title);

    // ---- pushed screens
    void performSegueWithIdentifier(const ns::String& identifier);
    void prepareExportMetaDataViewController(VLNExportMetaDataViewController& editor);
    // Adds the EPUB options to the editor, in order (+MetaDataOptions.cpp).
    void declareExportMetaDataOptions(VLNExportMetaDataViewController& editor) const;

    // ---- names and preview files (+Naming.cpp)
    ns::String getFileDescriptionWithExtension_andDocTitle_andUntitled(bool withExtension, bool docTitle, bool untitled) const;
    std::optional<ns::String> getFullPathForPreview() const;
    ns::String getFileNameForPreview() const;
    static ns::String getMimeTypeForPathExtension(const ns::String& extension);
    static ns::String getUTIForPathExtension(const ns::String& extension);
    // A name safe to propose for a file: its last path component, without
    // separators or leading dots; nil when nothing is left.
    static std::optional<ns::String> safeFileName(const std::optional<ns::String>& name);

    // ---- Export File and Save As (+Export.cpp)
    void exportFile();
    void saveAs();
    void saveAsWithData_encoding_fileTypeExtension(const std::optional<ns::Data>& data, ns::StringEncoding encoding,
                                                   const ns::String& extension);
    void saveAsWithData_encoding_fileTypeExtension_andFileName(const std::optional<ns::Data>& data, ns::StringEncoding encoding,
                                                               const ns::String& extension,
                                                               const std::optional<ns::String>& fileName);
    // The chooser's button keys, in order, for the current page.
    std::vector<ns::String> exportFormatKeys() const;
    // Runs the export of the format whose button key is given.
    void exportWithFormatKey(const ns::String& key);
    // The current page's save encoding (UTF-8 when nothing tells).
    ns::StringEncoding savingEncoding() const;
    void handleSavePanelResult(const ui::ViewControllerPtr& panel, const DXFilePtr& file, ns::StringEncoding encoding);

    // ---- the menu's Print entry (+Print.cpp)
    void printCurrentDocument();

    // ---- printing and the PDF hand-off (+Print.cpp)
    // Pushes the print preview for pPDFCreatorMode onto the menu's stack.
    void pushPrintViewController();
    void preparePrintViewController(VLNPrintViewController& preview);
    // What the preview's finish callback does: pop back to the menu, then
    // (with a PDF) keep it and hand it on for pPDFCreatorMode.
    void printViewControllerDidFinish(VLNPrintViewController& preview);
    void performPDFHandOffWithData(const ns::Data& pdf);
    // Shows the print sheet for the bytes; NO when it could not be shown.
    bool printData_showPageRange(const ns::Data& data, bool showPageRange);
    bool printPDFData(const ns::Data& pdf) { return printData_showPageRange(pdf, false); }
    // ---- mail, message attachments and other apps (+Send.cpp)
    // An unshown chooser of the formats the current text can go out in.
    std::shared_ptr<NYXAlertController> getFormatChooserWithTitle_andMessage(const ns::String& title, const ns::String& message);
    // The chooser's button keys, in order, for the current text.
    std::vector<ns::String> sendFormatKeys() const;
    std::shared_ptr<NYXMailComposeViewController> getMailComposer();
    void sendEmailTextWithRange(ns::Range range);
    void sendEmailAttachment();
    void sendEmailAttachmentWithFormatKey(const ns::String& key);
    void sendEmailAttachmentWithData_andMimeType(const std::optional<ns::Data>& data, const ns::String& mimeType);
    void sendEmailAttachmentWithData_andName_andMimeType(const std::optional<ns::Data>& data, const ns::String& name,
                                                         const ns::String& mimeType);
    void sendMessageAttachment();
    void sendMessageAttachmentWithFormatKey(const ns::String& key);
    void sendMessageAttachmentWithData_andUTIType(const std::optional<ns::Data>& data, const ns::String& typeIdentifier);
    void sendMessageAttachmentWithData_andName_andUTIType(const std::optional<ns::Data>& data, const ns::String& name,
                                                          const ns::String& typeIdentifier);
    void openInApp();
    void openInAppWithFormatKey(const ns::String& key);
    void openInAppWithData_andFileType(const std::optional<ns::Data>& data, const ns::String& extension);
    void openInAppWithData_andFileName(const std::optional<ns::Data>& data, const ns::String& fileName);
    void openInAppWithFile_removeFile(const ns::String& path, bool removeFile);
    void openInAppPostponedDismiss(const std::optional<ns::String>& appIdentifier);
    void applyThemeFix();
    void cleanupThemeFix();
    // The attachment name of the current text for a MIME type or a type identifier.
    ns::String attachmentNameForMimeType(const ns::String& mimeType) const;
    ns::String attachmentNameForUTIType(const ns::String& typeIdentifier) const;
    // The credits line of a mail: the app's name, or a link to its store page.
    static ns::String creditsLine(bool html);
    // The text in the saving encoding, without loss and without a mark; nil
    // when the encoding cannot hold it.
    std::optional<ns::Data> textDataInSavingEncoding(const ns::String& content) const;

    std::shared_ptr<NYXDocumentInteractionController> pDocumentInteractionController;
    ns::Integer pNoEndlessLoops = 0;

    // ---- text parts, social posts and text messages (+TextParts.cpp)
    void composeMessageFor(const ns::String& serviceType);
    ns::String getAlertTitleForService(const ns::String& serviceType) const;
    void composMessageWithImageFor_withText(const ns::String& serviceType, const ns::String& text);
    void composeTrimmedMessageFor_withText_andImage(const ns::String& serviceType, const ns::String& text, const ui::ImagePtr& image);
    void composeMultipleMessagesFor_withText_image_andChunkSize_isFollowUp(const ns::String& serviceType, const ns::String& text,
                                                                          const ui::ImagePtr& image, ns::Integer chunkSize,
                                                                          bool isFollowUp);

    // ---- EPUB (+EPUB.cpp)
    // YES when title, language and identifier are all set; otherwise the
    // one-button alert of the missing fields and NO.
    bool isValidEPubMetaData(const VLNExportMetaData& metaData) const;
    // The bytes of a book of the current document with the record's metadata,
    // chapter split and cover; nil after a failure (with its alerts). The
    // font-size setting and the editor's text size are restored on every path
    // and no "export.epub" stays in the temporary directory.
    std::optional<ns::Data> generateEPubWithMetaData(const VLNExportMetaDataPtr& metaData);

private:
    std::shared_ptr<VLNShareViewController> self();
    void exportTextInEncoding(const ns::String& text, ns::StringEncoding encoding);
    void withFormatContent(const ns::String& key, VLNPrintActionMode pdfMode,
                           const std::function<void(const std::optional<ns::Data>&, const ns::String& key)>& send);
    void askForFormat(const char16_t* titleKey, const char16_t* messageKey, std::function<void(const ns::String& key)> chosen);
    void showUnrepresentableAlert(std::function<void()> useUTF8);
    bool pSendInUTF8_ = false;
    void copyAllAndClose();
    bool runAppearanceActionOnce();

    ns::ObjectPtr pTraitsObserver_;
};

using VLNShareViewControllerPtr = std::shared_ptr<VLNShareViewController>;
