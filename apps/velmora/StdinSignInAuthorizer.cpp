// Sign-in through stderr and stdin.
#include "apps/velmora/StdinSignInAuthorizer.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include <iostream>
#include <string>

namespace velmora {

void StdinSignInAuthorizer::presentSignInPage(const ns::URLPtr& page, const ns::String& redirectScheme) {
    std::cerr << "Open this address, sign in, and paste the address you are sent to (it starts with "
              << redirectScheme.UTF8String() << "://):\n"
              << page->absoluteString().UTF8String() << "\n"
              << std::flush;
    // Read in a later turn: the provider expects the page to come back asynchronously.
    ns::dispatchMain([] {
        std::string line;
        const bool read = static_cast<bool>(std::getline(std::cin, line));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        auto url = read && !line.empty() ? ns::URL::URLWithString(ns::String(line)) : nullptr;
        if (url) DXDockra::sharedKit()->handleOpenUrl(url);
        // The app is back: a sign-in that the line did not end (no line, or
        // not its redirect) is given up as cancelled.
        DXDockra::sharedKit()->handleDidBecomeActive(ns::Id());
    });
}

}  // namespace velmora
