// The list of applications that receive files from the open-in menu.
#include "Platform/Services/Controllers/ReceivingApplications.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <algorithm>

namespace svc {

std::shared_ptr<ReceivingApplications> ReceivingApplications::shared() {
    return ns::SharedInstance<ReceivingApplications>::get();
}

void ReceivingApplications::registerApplication(const ns::String& identifier,
                                                const std::vector<ns::String>& pathExtensions) {
    std::vector<ns::String> lowered;
    // The menu query lowercases only the URL's extension and then compares exactly, so the stored
    // side must be lower case too. An extension kept as "PDF" would never match Book.pdf.
    for (const auto& extension : pathExtensions) lowered.push_back(extension.lowercaseString());
    for (auto& application : applications_) {
        // A known identifier keeps its slot, so registering it again changes what it opens but not
        // its place in the menu, and no identifier is listed twice.
        if (application.identifier == identifier) {
            application.pathExtensions = std::move(lowered);
            return;
        }
    }
    applications_.push_back({identifier, std::move(lowered)});
}

void ReceivingApplications::unregisterApplication(const ns::String& identifier) {
    std::erase_if(applications_, [&](const Application& a) { return a.identifier == identifier; });
}

std::vector<ns::String> ReceivingApplications::applicationsOpeningURL(const ns::URLPtr& url) const {
    std::vector<ns::String> identifiers;
    // Without a URL the answer is empty, even when an application that takes any file is
    // registered.
    if (!url) return identifiers;
    auto extension = url->pathExtension().lowercaseString();
    for (const auto& application : applications_) {
        const auto& opens = application.pathExtensions;
        // The empty list is tested first because find would never succeed in it, and an
        // application registered without extensions would then be offered nothing.
        if (opens.empty() || std::find(opens.begin(), opens.end(), extension) != opens.end())
            identifiers.push_back(application.identifier);
    }
    return identifiers;
}

}  // namespace svc
