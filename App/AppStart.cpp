// The start steps of the app shell for the host's commands.
#include "App/AppStart.hpp"

#include "App/DocumentStore.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNSettingsEditing.hpp"
#include "Shell/Themes/VLNThemeEditorServices.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <cstdlib>

namespace velmora {

// Shared, so the application can hold it as its delegate; never destroyed,
// as its observers must not outlive the notification centre at exit.
const std::shared_ptr<VLNAppDelegate>& sharedAppDelegate() {
    static auto* delegate = new std::shared_ptr<VLNAppDelegate>(std::make_shared<VLNAppDelegate>());
    return *delegate;
}

namespace {

VLNAppDelegate& appDelegate() { return *sharedAppDelegate(); }

// The credentials from --credentials, $VELMORA_CREDENTIALS or the configuration folder.
std::optional<std::string> loadCredentials(const std::string& credentialsPath, sec::ServiceSettings& out) {
    std::string path = credentialsPath;
    if (path.empty()) {
        if (const char* fromEnvironment = std::getenv("VELMORA_CREDENTIALS")) path = fromEnvironment;
    }
    ns::ErrorPtr error;
    std::optional<sec::ServiceSettings> credentials;
    if (!path.empty()) {
        credentials = sec::ServiceSettings::loadFile(path, &error);
        if (!credentials) return "credentials: " + error->localizedDescription().UTF8String();
    } else {
        // The configuration folder's file is optional; one others may read is left unused.
        credentials = sec::ServiceSettings::load(&error);
    }
    out = std::move(*credentials);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> applyReachabilityHost() {
    const char* chosen = std::getenv("VELMORA_REACHABILITY_HOST");
    if (!chosen || !*chosen) return std::nullopt;
    auto target = NYXReachability::hostAndPortFromString(ns::String(chosen));
    if (!target) return std::string("VELMORA_REACHABILITY_HOST: expected HOST:PORT, not \"") + chosen + "\"";
    appDelegate().setPReachabilityHostOverride(std::move(target));
    return std::nullopt;
}

void closeDocumentStore() {
    auto& delegate = *sharedAppDelegate();
    // The app run has already resigned active and gone to the background,
    // which saved everything; a process that ends is not shown its pages
    // disappearing (that would index and save every open page once more), so
    // the window is hidden before its controllers are let go.
    if (auto window = delegate.window()) {
        window->setHidden(true);
        window->setRootViewController(nullptr);
    }
    delegate.setPRootViewController(nullptr);
    delegate.setManagedObjectContext(nullptr);
}

std::optional<std::string> prepareAppRun(const std::string& credentialsPath) {
    sec::ServiceSettings credentials;
    if (auto problem = loadCredentials(credentialsPath, credentials)) return problem;
    if (auto problem = applyReachabilityHost()) return problem;
    startSettings();
    appDelegate().setPServiceSettings(std::move(credentials));
    return std::nullopt;
}

void startSettings() {
    static bool done = false;
    if (done) return;
    done = true;
    VLNAppDelegate::registerSettingsDefaults();
    VLNSettingsEditing::registerSettingStep();
}

void startThemes(ui::UserInterfaceStyle appearance) {
    static bool done = false;
    if (done) return;
    done = true;
    startSettings();
    if (appearance != ui::UserInterfaceStyle::Unspecified) {
        auto profile = ui::Device::profile();
        profile.interfaceStyle = appearance;
        ui::Device::setProfile(profile);
    }
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    VLNEditorServices::setAppShell(std::make_shared<VLNThemeEditorServices>());
    auto& delegate = appDelegate();
    delegate.setWindow(window);
    ui::Application::sharedApplication().setDelegate(sharedAppDelegate());
    delegate.initializeThemes();
}

void startLock() {
    static bool done = false;
    if (done) return;
    done = true;
    auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) {
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    if (!window->rootViewController()) window->setRootViewController(std::make_shared<ui::ViewController>());
    auto lock = VLNLockScreenController::getInstance();
    lock->setMainViewContoller(window->rootViewController());
    VLNLockScreenController::registerWithSettings();
}

std::optional<std::string> startApp(const std::string& credentialsPath) {
    sec::ServiceSettings credentials;
    if (auto problem = loadCredentials(credentialsPath, credentials)) return problem;
    initializeDataIfNeeded();
    startSettings();
    appDelegate().initializeNSUserDefaults();
    appDelegate().setPServiceSettings(std::move(credentials));
    appDelegate().initializeDockra();
    return std::nullopt;
}

}  // namespace velmora
