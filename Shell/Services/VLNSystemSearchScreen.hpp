// What system search asks of the main screen when it brings the user back:
// clear whatever is presented, then show a page, the page overview or a web
// page in the in-app browser. Clearing is refused while an alert or the lock
// screen is up; a page request then tries again every 0.5 s, 10 times, so a
// search result tapped while the app is locked still lands after unlocking.
// Tests and the host swap in their own refusal rule.
#pragma once

#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Object.hpp"

#include <functional>
#include <memory>

class VLNRootViewController;

class VLNSystemSearchScreen : public ns::Object {
public:
    static constexpr double cRetryInterval = 0.5;
    static constexpr int cRetryCount = 10;

    explicit VLNSystemSearchScreen(std::weak_ptr<VLNRootViewController> root) : pRoot_(std::move(root)) {}
    ns::String className() const override { return u"VLNSystemSearchScreen"; }

    // Clears the screen and scrolls to the page; retried while refused.
    virtual void dismissPresentedAndScrollToPage(const VLNPagePtr& page);
    virtual void dismissPresentedAndShowOverview();
    virtual void dismissPresentedAndShowWebBrowser(const ns::URLPtr& url);

    // Whether clearing is refused now: an alert or the lock screen is up.
    std::function<bool()> pRefusesClearing;
    // What was asked of the screen beyond pages, for the host and tests.
    int pOverviewRequests = 0;
    ns::URLPtr pLastWebBrowserURL;

private:
    bool clear();
    void scrollWithRetries(const VLNPagePtr& page, int retriesLeft);
    std::weak_ptr<VLNRootViewController> pRoot_;
};

using VLNSystemSearchScreenPtr = std::shared_ptr<VLNSystemSearchScreen>;
