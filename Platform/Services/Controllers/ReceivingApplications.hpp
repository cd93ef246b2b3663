// The applications on this device that can receive a file from the open-in
// menu. The host and tests fill the list; the menu offers those that open
// the file's extension.
//
// Example:
//   svc::ReceivingApplications::shared()->registerApplication(u"com.example.reader", {u"pdf", u"epub"});
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <memory>
#include <vector>

namespace svc {

class ReceivingApplications {
public:
    // The one list of the process; every test starts with an empty one.
    static std::shared_ptr<ReceivingApplications> shared();

    // An application by its identifier and the file extensions it opens
    // (compared without case); no extensions means every file. Registering
    // an identifier again replaces its extensions.
    void registerApplication(const ns::String& identifier, const std::vector<ns::String>& pathExtensions = {});
    void unregisterApplication(const ns::String& identifier);
    // Identifiers of the applications that open the file, in registration order.
    std::vector<ns::String> applicationsOpeningURL(const ns::URLPtr& url) const;

private:
    struct Application {
        ns::String identifier;
        std::vector<ns::String> pathExtensions;  // lower case
    };
    std::vector<Application> applications_;
};

}  // namespace svc
