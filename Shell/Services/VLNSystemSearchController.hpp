// System search: the open text documents are offered to the device's
// searchable index, so that a search result brings the user back to the
// document's page, and the app describes itself there with one public item
// and a user activity. The same controller routes every continued activity:
// a search result, the app-description activity and a tapped widget.
//
// It remembers, for the current run only, which document was indexed under
// which id, so that the old item of a document whose name or place changed
// can be deleted. While the app lock has a PIN, document items carry the
// title, dates and the app icon only: the text of a locked app stays out of
// the index (the title still leads back through the lock).
//
// Files: ids, attributes, refreshing and removal (this .cpp); thumbnails
// (+Thumbnail.cpp); the app description, the information alert and the
// routing of continued activities (+Activities.cpp).
//
// Example (the app delegate):
//   VLNSystemSearchController::getInstance()->applicationWillResignActive();
//   bool handled = VLNSystemSearchController::getInstance()->applicationContinueUserActivity(activity);
#pragma once

#include "Editor/Store/VLNDocument.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Services/SearchableIndex/SearchableItem.hpp"
#include "Platform/UI/UserActivity.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/Services/VLNSystemSearchScreen.hpp"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class VLNDocumentViewController;
class VLNRootViewController;

// The reverse-DNS prefix of the app's identifiers, and the two search domains.
inline const ns::String cVLNSystemSearchPrefix = cVLNReverseDNSPrefix;
inline const ns::String cVLNSystemSearchLocalDomain = cVLNReverseDNSPrefix.stringByAppendingString(u".local");
inline const ns::String cVLNSystemSearchGlobalDomain = cVLNReverseDNSPrefix.stringByAppendingString(u".global");
inline const ns::String cVLNSystemSearchHomeActivity = u"VelmoraHome";
inline const ns::String cVLNWidgetIntentPrefix = u"VLNZeredezIntent";
inline const ns::String VLN_Settings_SearchIsNew = u"VLN_Settings_SearchIsNew";

class VLNSystemSearchController : public ns::Object,
                                  public VLNSettingsSystemSearchServices,
                                  public ui::UserActivityDelegate {
public:
    static std::shared_ptr<VLNSystemSearchController> getInstance();
    // Registers the instance as the settings' system search at start.
    static void registerWithSettings();
    ns::String className() const override { return u"VLNSystemSearchController"; }

    // ---- state
    // Documents indexed in this run, by the id they were indexed under.
    std::map<ns::String, VLNDocumentPtr> pIDStorage;
    bool pLogOnce = true;
    std::shared_ptr<VLNRootViewController> pRootViewController() const;
    // The screen requests of routing; made over the root on first use.
    VLNSystemSearchScreenPtr pScreen();
    void setPScreen(VLNSystemSearchScreenPtr screen) { pScreen_ = std::move(screen); }
    // The app-description activity, as the root holds it.
    ui::UserActivityPtr pAppDescriptionActivity;

    // ---- switches
    bool isAvailable() const override;
    bool isActivated() const;

    // ---- the app's life cycle and the settings
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void documentViewControllerWillDisappear(VLNDocumentViewController& page);
    void activationChanged() override;
    void passcodeLockChanged(bool flag) override;
    // YES when the activity was handled (routing in +Activities.cpp).
    bool applicationContinueUserActivity(const ui::UserActivityPtr& activity);

    // ---- documents
    void refreshIndexWithDocument(const VLNDocumentPtr& document);
    void refreshIndexWithDocumentViewController(VLNDocumentViewController& page);
    // Refreshes every open page's document whose item is missing or stale;
    // with `force`, every one.
    void refreshOpenDocuments(bool force);
    bool isVLNDocumentIndexable(const VLNDocumentPtr& document) const;
    std::optional<ns::String> textForVLNDocument(const VLNDocumentPtr& document);
    ns::String uniqueIDForVLNDocument(const VLNDocumentPtr& document) const;
    std::optional<ns::String> usedIDForVLNDocument(const VLNDocumentPtr& document) const;
    ns::String contentDescriptionForVLNDocument(const VLNDocumentPtr& document) const;
    static double fileSizeForSearchableItemAttributeSet(double length);
    // The item as it is indexed now (the attribute set of a document item).
    // Takes the text over: a page's text may be some hundred megabytes.
    svc::SearchableItemAttributeSet attributeSetForVLNDocument(const VLNDocumentPtr& document, ns::String content);
    std::shared_ptr<VLNDocumentViewController> viewControllerForVLNDocument(const VLNDocumentPtr& document) const;
    void indexSearchableItemAttributeSet(svc::SearchableItemAttributeSet set, const ns::String& identifier, const ns::String& domain);
    void removeAllLocalIndices();
    void removeIndexForVLNDocument(const VLNDocumentPtr& document, bool silent);
    void removeIndexWithUniqueID(const ns::String& identifier, bool silent);

    // ---- thumbnails (+Thumbnail.cpp)
    std::optional<ns::Data> imageDataForVLNDocument(const VLNDocumentPtr& document);
    std::optional<ns::Data> imageDataForFileAtPath(const ns::String& path);
    // On a 180 x 180 point canvas: the thumbnail filling it, the icon in the
    // lower right corner; the thumbnail alone when nothing can be drawn.
    std::optional<ns::Data> mergeThumbnailPNG_withIcon(const ns::Data& thumbnail, const ns::Data& icon);
    static constexpr double cThumbnailSide = 180.0;
    static constexpr double cIconOrigin = 110.7142846195065;
    static constexpr double cIconSide = 64.2857153804935;

    // ---- app description, alert and routing (+Activities.cpp)
    void indexVelmoraDescription();
    void indexLocalAndPublic(const ns::Dictionary& values);
    ns::Dictionary appDescriptionValues() const;
    bool selectDocumentWithUniqueID(const ns::String& identifier);
    void showInfoAlert();
    void showInfoAlertOnce();

    // ---- user-activity delegate: nothing to do
    void userActivityWasContinued(ui::UserActivity&) override {}
    void userActivityWillSave(ui::UserActivity&) override {}

    // Localised text of the controller's keys.
    static ns::String text(const ns::String& key);

private:
    bool routeSearchResult(const ui::UserActivityPtr& activity);
    bool routeAppDescription(const ui::UserActivityPtr& activity);
    bool routeWidget(const ui::UserActivityPtr& activity);
    std::vector<VLNPagePtr> openPages() const;

    VLNSystemSearchScreenPtr pScreen_;

    // While the open documents are refreshed together, their deletions and
    // items reach the index as one write each, not two per page, and what
    // stays the same for the whole pass (the lock, the storage icons, the
    // localised texts) is read once.
    struct RefreshPass {
        std::vector<std::pair<ns::String, bool>> removals;  // id, silent
        std::vector<svc::SearchableItem> items;
        std::set<ns::String> itemIdentifiers;
        bool lockActivated = false;
        std::map<ns::String, std::optional<ns::Data>> storageIcons;
        // Set once the pass has looked for the storage library's bundle (inner: its name, if found).
        std::optional<std::optional<ns::String>> storageBundleName;
        std::map<ns::String, ns::String> texts;
    };
    mutable std::optional<RefreshPass> pPass_;
    void finishRefreshPass();
    bool isLockActivated() const;
    ns::String passText(const ns::String& key) const;
    std::optional<ns::Data> storageIconPNG(const VLNDocument& document);
};
