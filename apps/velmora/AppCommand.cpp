// Running an app command and printing its pages.
#include "apps/velmora/AppCommand.hpp"

#include "apps/velmora/Host.hpp"
#include "apps/velmora/SignInHandler.hpp"

#include "Editor/Store/VLNApplication.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <iostream>

namespace velmora {

std::unique_ptr<ns::FileLock> holdHomeLock() {
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(ns::Sandbox::libraryPath(), true, nullptr);
    auto lock = std::make_unique<ns::FileLock>(ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"velmora.lock"),
                                               ns::FileLock::Busy::Wait);
    if (lock->held()) return lock;
    fail("the home's lock file cannot be opened (Library/velmora.lock)");
    return nullptr;
}

int runApp(const std::string& credentialsPath, const std::function<int(AppSession&)>& command, AppRunManner manner) {
    // The host stands in for the browser of the services that sign in there:
    // a storage tapped in a panel shows its page's address, and the redirect
    // comes back as a URL handed to the app (the `url` step of a session).
    installSignInHandler(SignInRedirectInput::HandedURLsOnly);
    int status = 0;
    if (auto problem = runAppSession(credentialsPath, command, status, manner)) return fail(*problem);
    return status;
}

void printPage(const PageReport& report) {
    std::cout << "page " << report.index << " of " << report.pages << ": " << shownName(report.name) << " (" << report.kind;
    if (!report.storage.empty()) std::cout << ", " << report.storage << ":/" << shownName(report.path);
    std::cout << ")\n---\n";
    if (report.hasText) {
        std::cout << report.text;
        if (report.text.back() != '\n') std::cout << "\n";
    } else {
        std::cout << "(no text)\n";
    }
}

namespace {

// The kind of page controller the root would make for the page.
std::string kindOfPage(AppSession& app, const VLNPagePtr& page) {
    if (page->pIsEmptyPage()) return "empty";
    if (page->pIsFirstPage() && app.root->pStartPageEnabled) return "start";
    auto document = page->pDocument();
    auto converter = document ? document->pTextConverter() : nullptr;
    return converter && converter->pContentType() == VLNContentTypeStyledText ? "text" : "preview";
}

}  // namespace

void printPageList(AppSession& app) {
    auto current = app.root->currentPage();
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        if (page->pIsEmptyPage()) continue;
        auto document = page->pDocument();
        std::cout << (page == current ? "* " : "  ") << page->pIndex().value_or(0) << ": "
                  << shownName(document ? document->pDisplayName().UTF8String() : std::string()) << " (" << kindOfPage(app, page) << ")\n";
    }
}

}  // namespace velmora
