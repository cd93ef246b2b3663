// The save panel answered through steps.
#include "apps/velmora/SavePanelAnswer.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Dockra/UI/DXSaveFileViewController.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/StepScript.hpp"

namespace velmora {

namespace {

// How long the panel may take to come up after the flow that shows it.
constexpr double cPanelWait = 5.0;
// How long the panel's write may take (its saving alert is up meanwhile).
constexpr double cWriteWait = 120.0;
// Alerts a cancelled answer may leave on screen (a refusal over the name prompt).
constexpr int cMostAlertsLeft = 3;

std::shared_ptr<DXSaveFileViewController> panelOnScreen() {
    ui::testing::Driver driver;
    auto navigation = driver.visibleNavigationController();
    return std::dynamic_pointer_cast<DXSaveFileViewController>(
        DXPanelViewController::panelOfScreen(navigation ? navigation->topViewController() : nullptr));
}

// The storage's name as the commands print it: local, icloud, webdav …
std::string shortStorageName(const DXStorageType& type) {
    if (type == DXStorageTypeLocal) return "local";
    if (type == DXStorageTypeICloud) return "icloud";
    auto name = DXDockra::sharedKit()->shortNameForStorageType(type);
    return name ? name->lowercaseString().UTF8String() : std::string(type.UTF8String());
}

// The title of the storage's row in the panel's storage list.
ns::String storageRowTitle(const DXStorageType& type) {
    auto kit = DXDockra::sharedKit();
    auto root = kit->rootFolderForStorageType(type);
    if (root && root->pName()) return *root->pName();
    return kit->nameForStorageType(type).value_or(ns::String());
}

// A name a step can name: no line breaks or other controls.
bool fitsOnAStepLine(const ns::String& name) {
    return !name.isEmpty() && name.rangeOfCharacterFromSet(ns::CharacterSet::controlCharacterSet()).isNotFound();
}

// The name as the argument of "fill", whose escapes are those of "type".
std::string filled(const ns::String& name) {
    std::string out;
    for (char c : std::string(name.UTF8String())) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> playSteps(AppSession& app, const std::string& lines) {
    ns::ErrorPtr error;
    auto script = ui::testing::StepScript::read(lines, &error);
    if (!script) return std::string(error->localizedDescription().UTF8String());
    ui::testing::Driver driver;
    ui::testing::StepSession session(driver);
    for (const auto& step : script->steps()) {
        const auto* verb = ui::testing::StepScript::verbNamed(step.verb);
        auto problem = ui::testing::runStepGuarded([&] { return verb->run(session, step.argument); });
        if (problem) return std::string(problem->UTF8String());
        app.settle();
    }
    return std::nullopt;
}

namespace {

std::optional<ui::testing::AlertSnapshot> alertBesidesSaving() {
    auto alert = ui::testing::Driver().topAlert();
    if (!alert || alert->title == DXLocalizedString(u"DX_SavingFile")) return std::nullopt;
    return alert;
}

std::string lineOf(const ui::testing::AlertSnapshot& alert) {
    std::string line = alert.title.value_or(ns::String()).UTF8String();
    if (alert.message) line += ": " + alert.message->UTF8String();
    return line;
}

// The user gives up: the alerts go with their first button, then the panel
// with its Cancel, which tells its presenter that nothing was saved.
void abandon(AppSession& app, const std::shared_ptr<DXSaveFileViewController>& panel) {
    for (int left = 0; left < cMostAlertsLeft && ui::testing::Driver().topAlert(); ++left)
        if (playSteps(app, "alert 0\n")) break;
    if (panelOnScreen() && playSteps(app, "tap-item Cancel\n")) panel->cancel();
    app.settle();
}

// The panel's reports of a written file.
class PanelWatch {
public:
    PanelWatch(const std::shared_ptr<DXSaveFileViewController>& panel, SavedThroughPanel& saved) {
        auto& center = ns::NotificationCenter::defaultCenter();
        created_ = center.addObserverForName_object_usingBlock(DXDidCreateNewFileNotification, ns::Id(panel),
                                                               [this, &saved](const ns::Notification& note) {
                                                                   const auto& info = note.userInfo();
                                                                   saved.file = info.objectForKey(DXDidCreateNewFileNotificationKeyFile).objectAs<DXFile>();
                                                                   saved.bytes = static_cast<ns::UInteger>(
                                                                       info.objectForKey(DXDidCreateNewFileNotificationKeyContentsSize).integerValue());
                                                                   written = true;
                                                               });
        overwritten_ = center.addObserverForName_object_usingBlock(DXDidOverwriteFileNotification, ns::Id(panel),
                                                                   [&saved](const ns::Notification&) { saved.overwritten = true; });
    }
    ~PanelWatch() {
        ns::NotificationCenter::defaultCenter().removeObserver(created_);
        ns::NotificationCenter::defaultCenter().removeObserver(overwritten_);
    }
    bool written = false;

private:
    ns::ObjectPtr created_, overwritten_;
};

}  // namespace

bool savePanelOnScreen() { return panelOnScreen() != nullptr; }

std::string pathOnStorage(const DXStorageType& storage, const DXFile& file) {
    // The cloud drive's files carry the path under its container, which is a
    // folder of the home; the path they show the user is their own.
    if (storage == DXStorageTypeICloud)
        if (auto shown = file.pHumanRedablePath(); shown && !shown->isEmpty()) {
            std::string path = shown->UTF8String();
            while (!path.empty() && path.front() == '/') path.erase(path.begin());
            return path;
        }
    return file.pPath().value_or(u"").UTF8String();
}

std::optional<std::string> answerSavePanel(AppSession& app, const SaveDestination& destination, SavedThroughPanel& saved) {
    auto& loop = ns::RunLoop::main();
    loop.runUntil([] { return savePanelOnScreen(); }, cPanelWait);
    app.settle();
    auto panel = panelOnScreen();
    if (!panel) return "no save panel came up";

    std::vector<ns::String> folders;
    for (const auto& part : destination.folder.componentsSeparatedByString(u"/"))
        if (!part.isEmpty()) folders.push_back(part);
    std::optional<std::string> refusal;
    for (const auto& type : panel->pDisabledStorages())
        if (type.stringValue() == destination.storage) refusal = "the storage " + shortStorageName(destination.storage) + " is not offered for this";
    for (const auto& name : folders)
        if (!fitsOnAStepLine(name)) refusal = "the folder \"" + std::string(name.UTF8String()) + "\" cannot be chosen in the panel";
    if (destination.name && !fitsOnAStepLine(*destination.name))
        refusal = "the name \"" + std::string(destination.name->UTF8String()) + "\" cannot be typed into the panel";
    if (refusal) {
        abandon(app, panel);
        return refusal;
    }

    // The panel opens in the folder it remembers; Home leads back to the storages.
    std::string steps;
    ui::testing::Driver driver;
    auto navigation = driver.visibleNavigationController();
    if (navigation && std::dynamic_pointer_cast<DXFolderViewController>(navigation->topViewController()))
        steps += "tap-item " + std::string(DXLocalizedString(u"DX_Home").UTF8String()) + "\nwait 0.5\n";
    steps += "tap-row " + std::string(storageRowTitle(destination.storage).UTF8String()) + "\nwait 0.5\n";
    if (auto problem = playSteps(app, steps)) {
        abandon(app, panel);
        return problem;
    }
    // A storage that cannot be opened (a cloud account signed out) shows no
    // folder: say so, with what the panel shows instead.
    navigation = driver.visibleNavigationController();
    if (!navigation || !std::dynamic_pointer_cast<DXFolderViewController>(navigation->topViewController())) {
        std::string problem = "the storage " + shortStorageName(destination.storage) + " shows no folder";
        if (auto alert = alertBesidesSaving()) problem += ": " + lineOf(*alert);
        else if (destination.storage == DXStorageTypeICloud) problem += ": it is signed out (velmora icloud signin)";
        abandon(app, panel);
        return problem;
    }
    steps.clear();
    for (const auto& name : folders) steps += "tap-row " + std::string(name.UTF8String()) + "\nwait 0.5\n";
    steps += "tap-tool " + std::string(DXLocalizedString(u"DX_SaveAs").UTF8String()) + "\n";
    if (destination.name) steps += "fill " + filled(*destination.name) + "\n";
    steps += "alert 1\nwait 1.5\n";

    PanelWatch watch(panel, saved);
    if (auto problem = playSteps(app, steps)) {
        abandon(app, panel);
        return problem;
    }
    loop.runUntil([&] { return watch.written || alertBesidesSaving(); }, cWriteWait);
    if (!watch.written) {
        auto alert = alertBesidesSaving();
        if (alert && alert->title == DXLocalizedString(u"DX_OverwriteFile") && destination.overwrite) {
            if (auto problem = playSteps(app, "alert 1\nwait 1.5\n")) {
                abandon(app, panel);
                return problem;
            }
            loop.runUntil([&] { return watch.written || alertBesidesSaving(); }, cWriteWait);
            alert = alertBesidesSaving();
        }
        if (!watch.written) {
            std::string problem = "the panel saved nothing";
            if (alert && alert->title == DXLocalizedString(u"DX_OverwriteFile"))
                problem = "a file named \u201c" + std::string(panel->pFileName().value_or(ns::String()).UTF8String()) + "\u201d exists already";
            else if (alert)
                problem = lineOf(*alert);
            abandon(app, panel);
            return problem;
        }
    }
    // The panel goes before it reports to whoever presented it.
    loop.runUntil([] { return !savePanelOnScreen(); }, cPanelWait);
    app.settle();
    if (!saved.file) return "the panel reported no file";
    return std::nullopt;
}

}  // namespace velmora
