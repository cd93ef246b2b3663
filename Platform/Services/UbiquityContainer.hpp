// The cloud (ubiquity) container: a folder under the sandbox home that exists
// exactly while an account is signed in. Its "Documents" folder is what the
// metadata query's documents scope searches.
//
// Example:
//   svc::UbiquityContainer::fetchURLWithCompletion([](ns::URLPtr url) {   // on the main thread
//       if (!url) return showNoAccount();
//   });
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

#include <optional>

namespace svc {

class UbiquityContainer {
public:
    // The container of the identifier (nil: the app's default container, the
    // only one there is), or nil when no account is signed in or the
    // identifier names another container. Touches the disk: the platform
    // asks callers to use it off the main thread. Makes the container's
    // "Documents" folder when it is missing.
    static ns::URLPtr URLForUbiquityContainerIdentifier(const std::optional<ns::String>& identifier);
    // The default container's "Documents" folder, nil without an account.
    static ns::URLPtr documentsURL();
    // Looks the default container up on a background queue; the completion
    // gets the URL (or nil) on the main thread.
    static void fetchURLWithCompletion(ns::Block<void(ns::URLPtr)> completion);

    // Signs the simulated account in (the container is made) or out (the
    // container is removed with its files). Null or an error record.
    static ns::ErrorPtr setAccountSignedIn(bool signedIn);
};

}  // namespace svc
