// The share menu's screen: its entries and their tests, the table, the
// dispatch of a tapped row by its title, copy, the actions run when the menu
// appears, and the screens it pushes.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <array>

namespace {

// Posted by the shell when the size class or the window width changed.
const ns::String cTraitsCollectionDidChangeNotification = u"VLNTraitsCollectionDidChangeNotification";

// Indexed by section number, so the order has to match the cases of getEntriesForSection.
const std::array<const char16_t*, 4> kSectionKeys = {u"VLN_Share_SectionTitleSave", u"VLN_Share_SectionTitleLocal",
                                                     u"VLN_Share_SectionTitleSend", u"VLN_Share_SectionTitleSocial"};

// Builds one row's description from localization keys and test names. The optional values are left
// out when null and not stored empty, because the cell code takes a missing key to mean "no such
// test".
VLNShareEntry entry(const char16_t* label, const ns::String& detail, const char16_t* icon, const char16_t* notReady = nullptr,
                    const char16_t* isActive = nullptr, const char16_t* isSupported = nullptr) {
    VLNShareEntry made{{u"Label", label}, {u"Detail", detail}, {u"Icon", icon}};
    if (notReady) made[u"NotReady"] = notReady;
    if (isActive) made[u"isActive"] = isActive;
    if (isSupported) made[u"isSupported"] = isSupported;
    return made;
}

using TestOperation = bool (VLNShareViewController::*)() const;

// The entries name their tests; the names resolve here.
const std::map<ns::String, TestOperation>& testOperations() {
    // Built once, on first use. A test named in an entry but absent here gives performTestNamed no
    // result, and the row is then shown disabled, so a new test needs its line in this table too.
    static const std::map<ns::String, TestOperation> table = {
        {u"isActiveEmail", &VLNShareViewController::isActiveEmail},
        {u"isActiveMessage", &VLNShareViewController::isActiveMessage},
        {u"isActiveMessageAttachment", &VLNShareViewController::isActiveMessageAttachment},
        {u"isActivePrint", &VLNShareViewController::isActivePrint},
        {u"isActiveTweet", &VLNShareViewController::isActiveTweet},
        {u"isSupportingAllPreviewDocs", &VLNShareViewController::isSupportingAllPreviewDocs},
        {u"isSupportingPrintPreviewDocs", &VLNShareViewController::isSupportingPrintPreviewDocs},
    };
    return table;
}

// The service types the social entries hand to the composer.
const ns::String cServiceTypeTwitter = u"com.apple.social.twitter";
const ns::String cServiceTypeSinaWeibo = u"com.apple.social.sinaweibo";
const ns::String cServiceTypeTencentWeibo = u"com.apple.social.tencentweibo";

// Shared by every menu of the process, so only the very first one to appear finds it true.
bool firstProcessAppearance = true;

}  // namespace

// This can run while the observer is registered only because the observer's block holds the menu
// weakly.
VLNShareViewController::~VLNShareViewController() { unregisterFromNotificationCenter(); }

// Gives the callbacks something to hold weakly. It needs a menu already owned by a shared_ptr, so
// it can't be used in a constructor or destructor.
std::shared_ptr<VLNShareViewController> VLNShareViewController::self() {
    return std::static_pointer_cast<VLNShareViewController>(shared_from_this());
}

// ---- entries ------------------------------------------------------------------------------

std::optional<std::vector<VLNShareEntry>> VLNShareViewController::getEntriesForSection(ns::Integer section) const {
    // The device type only changes the wording of the two text message rows, not which rows there
    // are.
    const bool phone = UIDevice_NYXAdditions::isPhoneDevice();
    switch (section) {
    // The last argument names a test for preview pages. A row without one, such as the export
    // here, is disabled on a preview page and unaffected elsewhere.
    case 0:
        return std::vector<VLNShareEntry>{
            entry(u"VLN_Share_Save_Label", u"VLN_Share_Save_Detail", u"share_save", nullptr, nullptr, u"isSupportingAllPreviewDocs"),
            entry(u"VLN_Share_ExportFile_Label", u"VLN_Share_ExportFile_Detail", u"share_export")};
    // Copy names no test at all: it is always active in the normal menu and never on a preview
    // page. Print names both kinds, and on a preview page it has to pass both.
    case 1:
        return std::vector<VLNShareEntry>{
            entry(u"VLN_Share_Copy_Label", u"VLN_Share_Copy_Detail", u"share_copy"),
            entry(u"VLN_Share_App_Label", u"VLN_Share_App_Detail", u"share_openapp", nullptr, nullptr, u"isSupportingAllPreviewDocs"),
            entry(u"VLN_Share_Print_Label", u"VLN_Share_Print_Detail", u"share_print", u"VLN_Share_Print_NotReady", u"isActivePrint",
                  u"isSupportingPrintPreviewDocs")};
    case 2:
        return std::vector<VLNShareEntry>{
            entry(u"VLN_Share_Email_Label", u"VLN_Share_Email_Detail", u"share_email", u"VLN_Share_Email_NotReady", u"isActiveEmail"),
            entry(u"VLN_Share_Attachment_Label", u"VLN_Share_Attachment_Detail", u"share_attachment", u"VLN_Share_Email_NotReady",
                  u"isActiveEmail", u"isSupportingAllPreviewDocs"),
            entry(u"VLN_Share_TextMessage_Label",
                  phone ? u"VLN_Share_TextMessage_Detail_iPhone" : u"VLN_Share_TextMessage_Detail_Other", u"share_message",
                  u"VLN_Share_TextMessage_NotReady", u"isActiveMessage"),
            entry(u"VLN_Share_MsgAttachment_Label",
                  phone ? u"VLN_Share_MsgAttachment_Detail_iPhone" : u"VLN_Share_MsgAttachment_Detail_Other", u"share_msgattach",
                  u"VLN_Share_MsgAttachment_NotReady", u"isActiveMessageAttachment", u"isSupportingAllPreviewDocs")};
    // The two Weibo rows have to stay last, as the row count hides them by taking two off the end.
    case 3:
        return std::vector<VLNShareEntry>{
            entry(u"VLN_Share_Tweet_Label", u"VLN_Share_Tweet_Detail", u"share_tweet", u"VLN_Share_Tweet_NotReady", u"isActiveTweet"),
            entry(u"VLN_Share_Sina_Label", u"VLN_Share_Sina_Detail", u"share_sina"),
            entry(u"VLN_Share_Tencent_Label", u"VLN_Share_Tencent_Detail", u"share_tencent")};
    // An unknown section has no entries, which the table turns into zero rows.
    default:
        return std::nullopt;
    }
}

// Keeps an unknown name (no value) apart from a test that ran and failed (false). The cell code
// treats both as a failure.
std::optional<bool> VLNShareViewController::performTestNamed(const ns::String& name) const {
    const auto& table = testOperations();
    auto found = table.find(name);
    if (found == table.end()) return std::nullopt;
    return (this->*(found->second))();
}

// Mail and messages need the outbox; the social sheets their service.
bool VLNShareViewController::isActiveEmail() const { return svc::MailOutbox::canSendMail(); }
bool VLNShareViewController::isActiveMessage() const { return svc::MailOutbox::canSendText(); }
// Stricter than isActiveMessage: a device may send text and still not take attachments, and then
// only the attachment row is disabled.
bool VLNShareViewController::isActiveMessageAttachment() const {
    return svc::MailOutbox::canSendText() && svc::MailOutbox::canSendAttachments();
}
bool VLNShareViewController::isActiveTweet() const {
    // iOS 11 removed the built-in social accounts, so from there on the sheet itself is asked. On
    // older systems the row stays active without a check.
    if (!UIDevice_NYXAdditions::isIOS11OrNewer()) return true;
    return svc::SocialComposeSheet::isAvailableForServiceType(cServiceTypeTwitter);
}

bool VLNShareViewController::isSupportingPrintPreviewDocs() const {
    static const std::array<const char16_t*, 8> kPrintable = {u"pdf", u"png", u"jpg", u"jpeg", u"bmp", u"gif", u"tiff", u"tif"};
    auto path = getFullPathForPreview();
    // No preview path, or a path with no file behind it, counts as not printable.
    if (!path || !ns::FileManager::defaultManager().fileExistsAtPath(*path)) return false;
    // Compared in lower case, so "Scan.PDF" passes as "pdf", while "Letter.docx" matches nothing
    // in the list and fails.
    const ns::String extension = path->pathExtension().lowercaseString();
    for (const char16_t* candidate : kPrintable)
        if (extension == ns::String(candidate)) return true;
    return false;
}

// ---- life cycle ---------------------------------------------------------------------------

void VLNShareViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    // Created once and kept, since updateCancelButtonVisibility puts it into the bar and takes it
    // out again as the width changes. The action name has to equal the one registered just below.
    pCancelButton = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Cancel, self(),
                                                                                 ns::String(u"onCloseButtonTap:"));
    registerAction<VLNShareViewController>(u"onCloseButtonTap:", &VLNShareViewController::onCloseButtonTap);
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView(*tableView());
    // Comes after the button is made, because the observer's update puts that button into the bar.
    registerToNotificationCenter();
}

void VLNShareViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The first menu of the process gets its button before it is shown; later ones wait for
    // viewDidAppear.
    if (firstProcessAppearance) {
        firstProcessAppearance = false;
        updateCancelButtonVisibility();
    }
    // Rows are built again at each appearance, because the outcome of their tests, such as whether
    // mail can be sent, may have changed while another screen was in front.
    tableView()->reloadData();
    setTitle(ns::LocalizedString(isPreviewPage() ? u"VLN_Share_TitlePreview" : u"VLN_Share_Title"));
}

void VLNShareViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // Decided again now that the view is in its window, where its width can be judged.
    updateCancelButtonVisibility();
    // Runs after the menu has appeared, so that the action's own screen opens from a visible one.
    runAppearanceActionOnce();
}

bool VLNShareViewController::runAppearanceActionOnce() {
    // Reset before running, so that a screen pushed by the action and popped
    // later does not bring the action back.
    const ns::UInteger action = pPresentViewOnOpen;
    // Clearing the request also makes a second call harmless: it finds nothing pending and returns
    // false.
    pPresentViewOnOpen = VLNSharePresentViewNone;
    if (action == VLNSharePresentViewSaveAs) saveAs();
    else if (action == VLNSharePresentViewExportFile) exportFile();
    // Tells whether an action was pending, not whether it succeeded. A value handled by neither
    // branch also gives true.
    return action != VLNSharePresentViewNone;
}

// Sets or removes the button according to the present width, whatever was there before, so it can
// be called at any time once the view and the button exist.
void VLNShareViewController::updateCancelButtonVisibility() {
    if (UIView_NYXAdditions::pHasWindowWidth(*view())) navigationItem()->setRightBarButtonItem(pCancelButton);
    else navigationItem()->setRightBarButtonItem(nullptr);
}

void VLNShareViewController::onCloseButtonTap(const ns::ObjectPtr&) { closeMenuAnimated(true); }

void VLNShareViewController::registerToNotificationCenter() {
    // A menu holds one observer at most; a second call changes nothing.
    if (pTraitsObserver_) return;
    // The notification center keeps the block. A strong reference in it would keep the menu alive,
    // and the destructor that removes the observer would never run.
    std::weak_ptr<VLNShareViewController> weak = self();
    pTraitsObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        cTraitsCollectionDidChangeNotification, {}, [weak](const ns::Notification&) {
            if (auto menu = weak.lock()) menu->updateCancelButtonVisibility();
        });
}

void VLNShareViewController::unregisterFromNotificationCenter() {
    if (!pTraitsObserver_) return;
    ns::NotificationCenter::defaultCenter().removeObserver(pTraitsObserver_);
    // Clearing the token makes a repeated call do nothing and lets the menu register again.
    pTraitsObserver_.reset();
}

void VLNShareViewController::closeMenuAnimated(bool animated) {
    // In a popover the host does the closing, and the way below is not tried even when no host is
    // registered.
    if (pPopoverController.lock()) {
        if (auto host = ShareHost::registeredHost()) host->closePopoverAnimated(animated);
        return;
    }
    // Inside a navigation controller it is that controller which was presented, so its presenter
    // is asked; otherwise the menu's own. Without a presenter nothing is closed.
    ui::ViewControllerPtr shown = navigationController();
    if (!shown) shown = self();
    if (auto presenter = shown->presentingViewController()) presenter->dismissViewControllerAnimated_completion(animated, nullptr);
}

// ---- table --------------------------------------------------------------------------------

ns::Integer VLNShareViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) {
    auto entries = getEntriesForSection(section);
    if (!entries) return 0;
    // Section 3 has three entries, and without the Weibo ones 3 - 2 = 1 row is left, the tweet.
    // Since the hidden rows are at the end, a row number still indexes the entries directly.
    auto rows = static_cast<ns::Integer>(entries->size());
    // The Weibo sheets are gone from current systems; older ones offer them
    // only to users with a Chinese keyboard.
    if (section == 3 && (UIDevice_NYXAdditions::isIOS11OrNewer() || !VLNTextView::hasKeyboardLanguage(u"zh_"))) rows -= 2;
    return rows;
}

// Puts a row into one of three states: not supported on this preview page, not ready, or usable.
// The selection style set here is what the tap handler later goes by, so looks and behaviour have
// to change together.
ui::TableViewCellPtr VLNShareViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(cVLNShareMenuCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, cVLNShareMenuCellIdentifier);
    auto entries = getEntriesForSection(indexPath.section);
    // The row is checked before it is used as an index; an odd path gets a cell without content.
    if (!entries || indexPath.row < 0 || indexPath.row >= static_cast<ns::Integer>(entries->size())) return cell;
    const VLNShareEntry& item = (*entries)[static_cast<std::size_t>(indexPath.row)];
    auto value = [&item](const char16_t* key) -> std::optional<ns::String> {
        auto found = item.find(key);
        return found == item.end() ? std::nullopt : std::optional<ns::String>(found->second);
    };

    // A reused cell may come from a disabled row, so everything the disabled state dims is set
    // back first.
    cell->textLabel()->setEnabled(true);
    cell->detailTextLabel()->setEnabled(true);
    // This text is more than a label: a tap is dispatched by comparing it with the translated
    // labels in performActionForTitle. Showing anything else here would leave the row without an
    // action.
    cell->textLabel()->setText(ns::LocalizedString(*value(u"Label")));
    cell->setImageName(value(u"Icon"));
    cell->setImageAlpha(1.0);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);

    bool disabled = false;
    auto supported = value(u"isSupported");
    auto active = value(u"isActive");
    // The preview test comes first and outweighs the other. On a preview page showing
    // "Letter.docx", the print row fails here and reads as not supported, and isActivePrint is not
    // even asked.
    if (isPreviewPage() && (!supported || !performTestNamed(*supported).value_or(false))) {
        cell->detailTextLabel()->setText(ns::LocalizedString(u"VLN_Share_NotSupported"));
        disabled = true;
    } else if (active && !performTestNamed(*active).value_or(false)) {
        cell->detailTextLabel()->setText(ns::LocalizedString(value(u"NotReady").value_or(u"")));
        disabled = true;
    } else {
        // The detail key itself is needed as well as its text, because the preview wording is
        // found by adding "-PV" to it: "VLN_Share_Save_Detail" becomes "VLN_Share_Save_Detail-PV".
        // If that key has no text, the general wording stays.
        const ns::String detail = *value(u"Detail");
        ns::String shown = ns::LocalizedString(detail);
        if (isPreviewPage()) {
            // A preview page's own wording where the table has one.
            if (auto previewText = ns::textForKeyIfAny(*ns::Bundle::mainBundle(), detail.stringByAppendingString(u"-PV"), std::nullopt))
                shown = *previewText;
        }
        cell->detailTextLabel()->setText(shown);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    }
    if (disabled) {
        // Selection style None is the mark by which tableView_didSelectRowAtIndexPath ignores the
        // tap; the dimming below only makes it visible.
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setImageAlpha(0.5);
        cell->textLabel()->setEnabled(false);
        cell->detailTextLabel()->setEnabled(false);
    }
    return cell;
}

std::optional<ns::String> VLNShareViewController::tableView_titleForHeaderInSection(ui::TableView&, ns::Integer section) {
    // The test for a negative section has to come before the cast, which would turn -1 into a huge
    // index.
    if (section < 0 || section >= static_cast<ns::Integer>(kSectionKeys.size())) return std::nullopt;
    return ns::LocalizedString(kSectionKeys[static_cast<std::size_t>(section)]).uppercaseString();
}

void VLNShareViewController::tableView_willDisplayHeaderView_forSection(ui::TableView& table, ui::View& view, ns::Integer) {
    // Colours and fonts of headers, footers and cells are left to the host; with none registered,
    // the table keeps its standard look.
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView_sectionHeaderView(table, view);
}

void VLNShareViewController::tableView_willDisplayFooterView_forSection(ui::TableView& table, ui::View& view, ns::Integer) {
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView_sectionFooterView(table, view);
}

void VLNShareViewController::tableView_willDisplayCell_forRow(ui::TableView& table, ui::TableViewCell& cell, ns::Integer) {
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView_cellView(table, cell);
}

// The base of all heights below, so rows and headers grow with the host's preferred text size.
// Without a host it is 17, which gives headers of 17 + 22 = 39 points.
double VLNShareViewController::headlinePointSize() {
    auto host = ShareHost::registeredHost();
    return host ? host->preferredHeadlinePointSize() : 17.0;
}

double VLNShareViewController::tableView_heightForHeaderInSection(ui::TableView&, ns::Integer) { return headlinePointSize() + 22; }

double VLNShareViewController::tableView_heightForFooterInSection(ui::TableView&, ns::Integer section) {
    // Only the last section gets a real footer, 17 + 12 = 29 points at the fallback size. The
    // others shrink to 1 point, so the sections stay close together.
    return section == 3 ? headlinePointSize() + 12 : 1;
}

double VLNShareViewController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Room for two lines, the title and the detail below it: (17 + 7) * 2 = 48 points at the
    // fallback size.
    return (headlinePointSize() + 7) * 2;
}

void VLNShareViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath_animated(indexPath, true);
    auto cell = table.cellForRowAtIndexPath(indexPath);
    // The table returns no cell for a row that is not visible, and a disabled row carries the
    // style None. Neither runs an action.
    if (!cell || cell->selectionStyle() == ui::TableViewCellSelectionStyle::None) return;
    performActionForTitle(cell->textLabel()->text().value_or(u""));
}

// Runs the action whose translated label equals the title and returns false when none does. The
// lambdas may hold a bare this, as none of them outlives the call. The two send types are written
// out as literals and have to equal the Fit constants that composeMessageFor compares them with.
bool VLNShareViewController::performActionForTitle(const ns::String& title) {
    // By the displayed text, in this order: two labels that translate alike
    // run the earlier action.
    const std::vector<std::pair<const char16_t*, std::function<void()>>> actions = {
        {u"VLN_Share_Save_Label", [this] { saveAs(); }},
        {u"VLN_Share_ExportFile_Label", [this] { exportFile(); }},
        {u"VLN_Share_Email_Label", [this] { composeMessageFor(u"ServiceTypeSendEmailText"); }},
        {u"VLN_Share_Attachment_Label", [this] { sendEmailAttachment(); }},
        {u"VLN_Share_TextMessage_Label", [this] { composeMessageFor(u"ServiceTypeSendTextMessage"); }},
        {u"VLN_Share_MsgAttachment_Label", [this] { sendMessageAttachment(); }},
        {u"VLN_Share_Tweet_Label", [this] { composeMessageFor(cServiceTypeTwitter); }},
        {u"VLN_Share_Sina_Label", [this] { composeMessageFor(cServiceTypeSinaWeibo); }},
        {u"VLN_Share_Tencent_Label", [this] { composeMessageFor(cServiceTypeTencentWeibo); }},
        {u"VLN_Share_Copy_Label", [this] { copyAllAndClose(); }},
        {u"VLN_Share_App_Label", [this] { openInApp(); }},
        {u"VLN_Share_Print_Label", [this] { printCurrentDocument(); }},
    };
    for (const auto& [key, action] : actions) {
        if (ns::LocalizedString(key) != title) continue;
        action();
        return true;
    }
    return false;
}

void VLNShareViewController::copyAllAndClose() {
    // Without a text view nothing is copied, and the menu stays open too.
    if (!pTextView) return;
    pTextView->copyAll();
    closeMenuAnimated(true);
}

// ---- pushed screens -----------------------------------------------------------------------

void VLNShareViewController::performSegueWithIdentifier(const ns::String& identifier) {
    // The editor is filled before it is pushed, so it appears with its data in place. Without a
    // navigation controller it is prepared and then dropped.
    if (identifier == cVLNSeguePushExportMetaDataViewController) {
        auto editor = std::make_shared<VLNExportMetaDataViewController>();
        prepareExportMetaDataViewController(*editor);
        if (auto navigation = navigationController()) navigation->pushViewController_animated(editor, true);
        return;
    }
    // Other identifiers are ignored.
    if (identifier == cVLNSeguePushPrintViewController) pushPrintViewController();
}

// Readies the metadata editor for the current document. The stored record is first brought in line
// with the document and saved, and only then does the editor load it; the two share nothing but
// the defaults key.
void VLNShareViewController::prepareExportMetaDataViewController(VLNExportMetaDataViewController& editor) {
    editor.cleanup();
    editor.setTitle(ns::LocalizedString(u"VLN_EPUBExport_Title"));
    // The completion is copied now, so one set on the menu later does not reach this editor. The
    // block holds no reference to the menu, and an empty completion is skipped.
    editor.pOnExportCompletionBlock = [completion = pEPubExportCompletion](const VLNExportMetaDataPtr& metaData,
                                                                          VLNExportMetaDataViewController&) {
        if (completion) completion(metaData);
    };
    // Has to be the key the record is saved under below, or the editor would load a different one.
    editor.setPUserDefaultsStorageKey(cVLN_ExportMetaDataUserDefaultsKey);

    // A record made for another document keeps everything but its title,
    // which falls back to the new document's name.
    VLNExportMetaData stored;
    stored.loadMetaDataFromUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
    // Without a document there is no name, and the comparison below treats that like an empty one.
    const std::optional<ns::String> sourceFileName = pDocument ? pDocument->pSourceFileName() : std::nullopt;
    // A record saved for "Notes.txt" loses its title when "Draft.txt" is exported and keeps it
    // when "Notes.txt" is exported again. If neither side has a name, they count as equal and the
    // title stays.
    if (stored.getMetaValueForKey(cVLN_MetaDataKey_SourceFileName).stringValue().value_or(u"") != sourceFileName.value_or(u""))
        stored.setTitle(std::nullopt);
    // Written after the comparison, which needs the old name. From now on the record belongs to
    // this document, and the next export of it finds the names equal.
    stored.setMetaValue_forKey(ns::Id(sourceFileName), cVLN_MetaDataKey_SourceFileName);
    // Must come before loadMetaData: the editor reads the record from the defaults and would
    // otherwise show the previous document's title.
    stored.saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);

    editor.loadMetaData();
    declareExportMetaDataOptions(editor);
    // Takes off whatever lies above the menu, so that the editor pushed by
    // performSegueWithIdentifier lands directly on it.
    if (auto navigation = navigationController()) navigation->popToViewController_animated(self(), true);
}
