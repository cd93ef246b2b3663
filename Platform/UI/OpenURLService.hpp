// The system's side of handing an address to another app: whether some
// installed app takes the address's scheme, and opening it there. The
// headless system has no other apps: it takes the schemes it was told of
// (the host and tests tell it) and records what it opened.
//
// Example:
//   auto& system = ui::OpenURLService::shared();
//   if (system.canOpenURL(*url)) system.openURL(url);
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <memory>
#include <set>
#include <vector>

namespace ui {

class OpenURLService {
public:
    virtual ~OpenURLService() = default;

    // Never null: the registered service, else the headless one.
    static OpenURLService& shared();
    // Null restores a fresh headless service.
    static void setShared(std::shared_ptr<OpenURLService> service);

    // Whether an app takes the address (its scheme, compared lower-cased).
    virtual bool canOpenURL(const ns::URL& url) const;
    // Hands the address over; false when no app takes it.
    virtual bool openURL(const ns::URLPtr& url);

    // ---- the headless system's apps
    void addOpenableScheme(const ns::String& scheme);
    // What was opened, oldest first.
    const std::vector<ns::String>& openedURLs() const { return opened_; }

private:
    std::set<ns::String> schemes_;
    std::vector<ns::String> opened_;
};

}  // namespace ui
