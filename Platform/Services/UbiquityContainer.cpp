/*
 * Hands out the file URL of the single cloud container, as long as the sandbox reports it as
 * available. Both the documents lookup and the background fetch go through the same function,
 * which checks availability first and then creates the folder. Nothing is remembered between
 * calls, so signing in or out shows at the next lookup.
 */
#include "Platform/Services/UbiquityContainer.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/URL.hpp"

namespace svc {

namespace {
const ns::String kDocumentsFolder = u"Documents";
}

ns::URLPtr UbiquityContainer::URLForUbiquityContainerIdentifier(const std::optional<ns::String>& identifier) {
    // An identifier that is given is refused whatever it says; only nullopt selects the container.
    // Leaving before the folder is made keeps a signed-out call from bringing the container back.
    if (identifier || !ns::Sandbox::isUbiquityAvailable()) return nullptr;
    const ns::String container = ns::Sandbox::ubiquityContainerPath();
    // No error is collected here: the URL is returned whether or not the folder could be made.
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(
        container.stringByAppendingPathComponent(kDocumentsFolder), true, nullptr);
    return ns::URL::fileURLWithPath_isDirectory(container, true);
}

ns::URLPtr UbiquityContainer::documentsURL() {
    ns::URLPtr container = URLForUbiquityContainerIdentifier(std::nullopt);
    return container ? container->URLByAppendingPathComponent_isDirectory(kDocumentsFolder, true) : nullptr;
}

void UbiquityContainer::fetchURLWithCompletion(ns::Block<void(ns::URLPtr)> completion) {
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([completion = std::move(completion)] {
        ns::URLPtr url = URLForUbiquityContainerIdentifier(std::nullopt);
        // A null URL is passed on as well, so the caller hears about a missing account. With an
        // empty completion the lookup, and the folder it makes, still happen.
        ns::dispatchMain([completion, url] {
            if (completion) completion(url);
        });
    });
}

ns::ErrorPtr UbiquityContainer::setAccountSignedIn(bool signedIn) {
    return ns::Sandbox::setUbiquityAvailable(signedIn);
}

}  // namespace svc
