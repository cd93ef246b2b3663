// A sign-in authorizer for tests: it "shows" the page by requesting it
// without following redirects and hands the page's redirect (the Location
// of its 3xx answer) to DXDockra::handleOpenUrl, as the system would hand
// the app its URL. So the real redirect reading and token exchange run.
// It counts the pages shown; with holdRedirects(true) it keeps the
// redirects for the test to deliver (or drop) itself.
#pragma once

#include "Dockra/Core/DXSignInAuthorizer.hpp"
#include "Platform/Net/URLSession.hpp"

#include <memory>
#include <string>
#include <vector>

class DXRedirectFollowingAuthorizer final : public DXSignInAuthorizer {
public:
    DXRedirectFollowingAuthorizer();
    void presentSignInPage(const ns::URLPtr& page, const ns::String& redirectScheme) override;

    int pagesShown() const { return pagesShown_; }
    const std::vector<ns::URLPtr>& pages() const { return pages_; }
    void holdRedirects(bool hold) { hold_ = hold; }
    // The redirects kept while held, oldest first.
    const std::vector<std::string>& heldRedirects() const { return held_; }

private:
    std::shared_ptr<ns::URLSession> session_;
    int pagesShown_ = 0;
    std::vector<ns::URLPtr> pages_;
    bool hold_ = false;
    std::vector<std::string> held_;
};
