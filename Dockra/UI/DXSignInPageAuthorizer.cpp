// The sign-in page shown through the host: its address out, the redirect in.
#include "Dockra/UI/DXSignInPageAuthorizer.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

DXSignInPageAuthorizer::DXSignInPageAuthorizer(ShowPage showPage, ReadLine readLine)
    : showPage_(std::move(showPage)), readLine_(std::move(readLine)) {}

void DXSignInPageAuthorizer::install(ShowPage showPage, ReadLine readLine) {
    DXSignInAuthorizer::setShared(std::make_shared<DXSignInPageAuthorizer>(std::move(showPage), std::move(readLine)));
}

bool DXSignInPageAuthorizer::handleRedirectLine(const std::string& line) {
    std::string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n' || trimmed.back() == ' ')) trimmed.pop_back();
    const auto first = trimmed.find_first_not_of(' ');
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
    auto url = trimmed.empty() ? nullptr : ns::URL::URLWithString(ns::String(trimmed));
    if (!url) return false;
    DXDockra::sharedKit()->handleOpenUrl(url);
    return true;
}

void DXSignInPageAuthorizer::presentSignInPage(const ns::URLPtr& page, const ns::String& redirectScheme) {
    if (!page) return;
    // The address is never logged: it carries the sign-in's state.
    if (showPage_) showPage_(page->absoluteString(), redirectScheme);
    if (!readLine_) return;
    // The provider expects the page to answer in a later turn, never inside this call.
    auto read = readLine_;
    ns::dispatchMain([read] {
        auto line = read();
        if (!line || !handleRedirectLine(*line)) DXLogWarning("The sign-in got no redirect address");
        // The app is back: a sign-in the line did not end is given up as cancelled.
        DXDockra::sharedKit()->handleDidBecomeActive(ns::Id());
    });
}
