// Following a sign-in page's redirect back into the facade.
#include "Dockra/Providers/Testing/DXRedirectFollowingAuthorizer.hpp"

#include "Dockra/Core/DXDockra.hpp"

// Asks for each presented page over a session that does not follow redirects, then keeps the
// answer's Location text or passes it to the shared facade as a URL.
DXRedirectFollowingAuthorizer::DXRedirectFollowingAuthorizer() {
    ns::URLSessionConfiguration settings;
    settings.redirects = ns::URLSessionRedirects::None;
    session_ = std::make_shared<ns::URLSession>(settings);
}

void DXRedirectFollowingAuthorizer::presentSignInPage(const ns::URLPtr& page, const ns::String&) {
    ++pagesShown_;
    pages_.push_back(page);
    auto task = session_->dataTaskWithRequest_completionHandler(
        ns::URLRequest(page), [this](std::optional<ns::Data>, ns::HTTPURLResponsePtr response, ns::ErrorPtr) {
            auto location = response ? response->valueForHTTPHeaderField("Location") : std::nullopt;
            // A missing answer and one without a Location both end here, with nothing kept or
            // delivered.
            if (!location) return;
            // Read when the answer arrives, not when the page is shown.
            if (hold_) {
                held_.push_back(*location);
                return;
            }
            DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(*location)));
        });
    task->resume();
}
