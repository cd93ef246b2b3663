// The app's own public item and activity, the one-time information alert
// and the routing of continued activities. Activities come from outside the
// app: a value of the wrong type or a missing key routes to the overview.
#include "Shell/Services/VLNSystemSearchController.hpp"

#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

// 90 × 86,400 seconds, counted from the moment appDescriptionValues runs, so each launch that
// indexes the description moves the expiry forward.
constexpr double cActivityLifetime = 7776000.0;  // 90 days
// Stands in when no description file can be read for the interface language. It carries the same
// message in three languages because that language is then not matched to any text.
const ns::String cFallbackDescription =
    u"Velmora is a professional writing app and document reader in one app. - Velmora ist die professionelle Schreib-App "
    u"und komfortabler Dokumenten-Reader in einer App. - Velmora est l'app traitement de texte professionnelle et "
    u"visionneuse de fichiers confortable dans une app.";

// A URL given as a URL object or as its text; nil for anything else.
ns::URLPtr urlValue(const ns::Id& value) {
    // Both forms occur: appDescriptionValues stores the link as text, so indexLocalAndPublic takes
    // the second branch, while a continued activity may bring a URL object. Callers treat nil as
    // "no link".
    if (auto url = value.objectAs<ns::URL>()) return url;
    if (auto text = value.string(); text && !text->isEmpty()) return ns::URL::URLWithString(*text);
    return nullptr;
}

// Entries that are not text are dropped without notice, and a value that is no array gives an
// empty list, so the caller needs no check of its own.
std::vector<ns::String> stringsOf(const ns::Id& value) {
    std::vector<ns::String> out;
    if (auto array = value.array()) {
        for (const ns::Id& each : *array) {
            if (auto text = each.string()) out.push_back(*text);
        }
    }
    return out;
}

}  // namespace

// ---- the app description -----------------------------------------------------------

ns::Dictionary VLNSystemSearchController::appDescriptionValues() const {
    // The key prefixes sort the values: "Set." is for the searchable item, "Activity." for the
    // user activity. indexLocalAndPublic reads the same literals, so a key has to be changed in
    // both places.
    ns::Dictionary values;
    values.setObject_forKey(text(u"VLN_SystemSearch_AppDesc_Title"), u"Set.title");
    values.setObject_forKey(text(u"VLN_SystemSearch_AppDesc_Content"), u"Set.contentDescription");
    const ns::String language = text(u"VLN_General_UILanguage");
    ns::String description = cFallbackDescription;
    auto bundle = ns::Bundle::mainBundle();
    // With a language text of "de" this looks for ZVAppDesc_de.txt. A missing bundle and a missing
    // file both end as nil and lead to the fallback text.
    auto path = bundle ? bundle->pathForResource_ofType(ns::stringWithFormat("ZVAppDesc_%@", language), u"txt") : std::nullopt;
    std::optional<ns::Data> bytes = path ? ns::Data::dataWithContentsOfFile_error(*path, nullptr) : std::nullopt;
    if (bytes) {
        // The length is passed along because file contents carry no terminating zero.
        description = ns::String::fromUTF8(std::string_view(reinterpret_cast<const char*>(bytes->bytes()), bytes->length()));
    } else {
        // The log shows the full path when the file was found but could not be read, and only the
        // expected file name when it was not found.
        const ns::String shownPath = path ? *path : ns::stringWithFormat("ZVAppDesc_%@.txt", language);
        ns::Log("VLNSystemSearchController: App description file is not accessible! (%@)", shownPath);
    }
    values.setObject_forKey(description, u"Set.textContent");
    values.setObject_forKey(ns::String(u"Velmora Pindle"), u"Set.creator");
    // Read once, so that both modification dates are equal.
    const ns::Date now = ns::Date::now();
    values.setObject_forKey(now, u"Set.metadataModificationDate");
    values.setObject_forKey(now, u"Set.contentModificationDate");
    values.setObject_forKey(cVLNSystemSearchHomeActivity, u"Activity.activityType");
    values.setObject_forKey(text(u"VLN_SystemSearch_AppDesc_Title"), u"Activity.title");
    values.setObject_forKey(ns::Date::dateWithTimeIntervalSinceNow(cActivityLifetime), u"Activity.expirationDate");
    ns::Array keywords;
    for (const ns::String& part : text(u"VLN_SystemSearch_AppDesc_Keywords").componentsSeparatedByString(u",")) {
        // Keeps the first of equal keywords and their order: "a,b,a" gives a and b. Parts are not
        // trimmed, so "b" and " b" count as two.
        bool known = false;
        for (const ns::Id& each : keywords) known = known || each == ns::Id(part);
        if (!known) keywords.push_back(part);
    }
    values.setObject_forKey(keywords, u"Activity.keywords");
    // text can return the key itself, for instance without a bundle, and a key may parse as a URL
    // though it has no scheme. Such a value is not stored; urlValue then yields nil and the
    // activity goes out without a link.
    if (auto url = ns::URL::URLWithString(text(u"VLN_SystemSearch_AppDesc_Link")); url && url->scheme() && !url->scheme()->isEmpty())
        values.setObject_forKey(url->absoluteString(), u"Activity.webpageURL");
    return values;
}

void VLNSystemSearchController::indexVelmoraDescription() { indexLocalAndPublic(appDescriptionValues()); }

void VLNSystemSearchController::indexLocalAndPublic(const ns::Dictionary& values) {
    // One string serves as the item's id, as the id to delete and as the activity's type.
    // routeAppDescription later recognises the activity by this: the domain is the prefix and the
    // home activity the suffix.
    const ns::String identifier = ns::stringWithFormat("%@.%@", cVLNSystemSearchGlobalDomain, cVLNSystemSearchHomeActivity);
    // The deletion has to be issued before the new item, which has the same id; the other way
    // round it would name the item just added.
    removeIndexWithUniqueID(identifier, false);

    svc::SearchableItemAttributeSet set;
    set.title = values.objectForKey(u"Set.title").stringValue();
    set.contentDescription = values.objectForKey(u"Set.contentDescription").stringValue();
    set.textContent = values.objectForKey(u"Set.textContent").stringValue();
    const ns::Id modified = values.objectForKey(u"Set.contentModificationDate");
    // A missing date or a value of another type leaves the field unset, and
    // indexSearchableItemAttributeSet then fills in the current time.
    if (auto date = modified.date()) set.contentModificationDate = *date;
    if (auto icon = ui::Image::imageNamed(u"BasicAppIcon180")) set.thumbnailData = icon->pngData();
    // A missing picture is only logged; the item is indexed without one.
    if (!set.thumbnailData) ns::Log("VLNSystemSearchController thumbnail problem with default icon!");
    set.relatedUniqueIdentifier = identifier;
    indexSearchableItemAttributeSet(set, identifier, cVLNSystemSearchGlobalDomain);

    auto activity = std::make_shared<ui::UserActivity>(identifier);
    activity->setTitle(values.objectForKey(u"Activity.title").stringValue());
    // The activity may appear in public and local search but is not offered to the user's other
    // devices.
    activity->setEligibleForPublicIndexing(true);
    activity->setEligibleForSearch(true);
    activity->setEligibleForHandoff(false);
    const ns::Id expiration = values.objectForKey(u"Activity.expirationDate");
    if (auto date = expiration.date()) activity->setExpirationDate(*date);
    activity->setKeywords(stringsOf(values.objectForKey(u"Activity.keywords")));
    auto url = urlValue(values.objectForKey(u"Activity.webpageURL"));
    activity->setWebpageURL(url);
    ns::Dictionary info;
    // The link travels in the user info because routeAppDescription looks for it there, under
    // "url", and not in the web page URL.
    if (url) info.setObject_forKey(url->absoluteString(), u"url");
    activity->setUserInfo(info);
    activity->setRequiredUserInfoKeys({u"url"});
    // shared_from_this needs the controller to be owned by a shared_ptr, which is how getInstance
    // hands it out.
    activity->setDelegate(std::static_pointer_cast<VLNSystemSearchController>(shared_from_this()));
    // Held in a member so that the activity outlives this call.
    pAppDescriptionActivity = activity;
    activity->becomeCurrent();
}

// ---- the information alert -----------------------------------------------------------

void VLNSystemSearchController::showInfoAlert() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The mark is written before the alert comes up, so showInfoAlertOnce stays quiet from then
    // on, even if the alert is never answered.
    if (!defaults->stringForKey(VLN_Settings_SearchIsNew)) {
        defaults->setObject_forKey(ns::String(u"__used__"), VLN_Settings_SearchIsNew);
        defaults->synchronize();
    }
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        text(u"VLN_SystemSearch_NewTitle"), text(u"VLN_SystemSearch_NewMessage"), text(u"VLN_Dialog_OK"),
        {text(u"VLN_SystemSearch_LearnMore_Button")});
    // The completion holds only a weak reference, so a waiting alert does not keep the controller
    // alive.
    std::weak_ptr<VLNSystemSearchController> weak = std::static_pointer_cast<VLNSystemSearchController>(shared_from_this());
    alert->showWithCompletion([weak](ns::Object&, ns::Integer index) {
        auto self = weak.lock();
        // Index 1 is the "learn more" button, the one after the cancel button; any other answer
        // does nothing further.
        if (!self || index != 1) return;
        self->pScreen()->dismissPresentedAndShowWebBrowser(ns::URL::URLWithString(text(u"VLN_SystemSearch_LearnMore_Link")));
    });
}

void VLNSystemSearchController::showInfoAlertOnce() {
    // Only this path asks for the mark. activationChanged calls showInfoAlert directly, so
    // switching the search on shows the alert again.
    if (!ns::UserDefaults::standardUserDefaults()->stringForKey(VLN_Settings_SearchIsNew)) showInfoAlert();
}

// ---- continued activities ----------------------------------------------------------------

bool VLNSystemSearchController::applicationContinueUserActivity(const ui::UserActivityPtr& activity) {
    // These two cases leave the screen as it is; an activity that gets past this line and is not
    // handled closes what is presented and shows the overview.
    if (!isAvailable() || !activity) return false;
    const ns::String& type = activity->activityType();
    bool handled = false;
    if (type.isEqualToString(ui::cSearchableItemActionType))
        handled = routeSearchResult(activity);
    else if (type.hasPrefix(cVLNSystemSearchGlobalDomain))
        handled = routeAppDescription(activity);
    else if (type.hasPrefix(cVLNWidgetIntentPrefix))
        handled = routeWidget(activity);
    if (handled) return true;
    // The overview is shown although the result is false: false tells the caller that no target
    // was found, not that nothing happened.
    pScreen()->dismissPresentedAndShowOverview();
    return false;
}

bool VLNSystemSearchController::routeSearchResult(const ui::UserActivityPtr& activity) {
    auto identifier = activity->userInfo().objectForKey(ui::cSearchableItemActivityIdentifier).stringValue();
    if (!identifier) return false;
    // uniqueIDForVLNDocument composes its ids canonically, so the incoming one is composed too. An
    // "é" sent as "e" plus accent would otherwise not equal the stored single character.
    const bool found = selectDocumentWithUniqueID(identifier->precomposedStringWithCanonicalMapping());
    auto& analytics = VLNAnalytics::sharedInstance();
    // The use is reported whether or not a document was found.
    analytics.reportWhenLabelChangedForCategory_action_label_value(u"SPOT", u"SPOT_FirstUse", u"use", ns::Id(0));
    analytics.reportCategory_action_label_value(u"SPOT", u"SPOT_Use", u"local", ns::Id(0));
    return found;
}

bool VLNSystemSearchController::selectDocumentWithUniqueID(const ns::String& identifier) {
    // Exact ids only: a result naming no open document opens nothing else.
    auto stored = pIDStorage.find(identifier);
    // A recorded document counts only while it still has a context and a page. A stale entry falls
    // through to the open pages, whose ids are computed afresh.
    if (stored != pIDStorage.end() && stored->second && stored->second->managedObjectContext()) {
        if (auto page = stored->second->pPage()) {
            pScreen()->dismissPresentedAndScrollToPage(page);
            return true;
        }
    }
    bool found = false;
    for (const VLNPagePtr& page : openPages()) {
        auto document = page->pDocument();
        if (!document || !uniqueIDForVLNDocument(document).isEqualToString(identifier)) continue;
        pScreen()->dismissPresentedAndScrollToPage(page);
        found = true;
    }
    return found;
}

bool VLNSystemSearchController::routeAppDescription(const ui::UserActivityPtr& activity) {
    const ns::String& type = activity->activityType();
    auto& analytics = VLNAnalytics::sharedInstance();
    // The prefix was checked by the caller; the suffix tells the home activity from others in the
    // same domain, for which there is no rule.
    if (!type.hasSuffix(cVLNSystemSearchHomeActivity)) {
        ns::Log("VLNSystemSearchController.continueUserActivity: No rule for handling '%@'!", type);
        return false;
    }
    auto url = urlValue(activity->userInfo().objectForKey(u"url"));
    if (!url) {
        analytics.reportCategory_action_label_value(u"SPOT", u"SPOT_Use", u"no URL", ns::Id(0));
        ns::Log("VLNSystemSearchController.continueUserActivity: No URL attached!");
        // False makes applicationContinueUserActivity fall back to the overview.
        return false;
    }
    pScreen()->dismissPresentedAndShowWebBrowser(url);
    analytics.reportWhenLabelChangedForCategory_action_label_value(u"SPOT", u"SPOT_FirstUse", u"use", ns::Id(1));
    // The label is the path alone, so the link's host and query are not reported.
    analytics.reportCategory_action_label_value(u"SPOT", u"SPOT_Use", url->path(), ns::Id(0));
    return true;
}

bool VLNSystemSearchController::routeWidget(const ui::UserActivityPtr& activity) {
    // The intent, the chosen document and its identifier are checked in turn; when one is missing
    // or of the wrong type, the result is false and the overview is shown.
    const auto& intent = activity->interactionIntentParameters();
    if (!intent) return false;
    auto chosen = intent->objectForKey(u"chosenDocument").dictionary();
    auto identifier = chosen ? chosen->objectForKey(u"identifier").stringValue() : std::nullopt;
    if (!identifier) return false;
    bool found = false;
    for (const VLNPagePtr& page : openPages()) {
        auto document = page->pDocument();
        auto path = document ? document->pRelativePath() : std::nullopt;
        // A widget names its document by the relative path, not by the search id, so pIDStorage is
        // of no help here.
        if (!path || !path->isEqualToString(*identifier)) continue;
        pScreen()->dismissPresentedAndScrollToPage(page);
        found = true;
    }
    return found;
}
