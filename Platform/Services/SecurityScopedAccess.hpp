// Security-scoped access to files outside the sandbox, such as files picked
// in the cloud drive: access is asked for before the file is used and given
// back afterwards. Access is granted unless a test refused it; the gate
// counts open grants so tests can check that each one was given back.
//
// Example:
//   if (!svc::URL_SecurityScope::startAccessingSecurityScopedResource(*url)) return deny();
//   … start the read …
//   svc::URL_SecurityScope::stopAccessingSecurityScopedResource(*url);
#pragma once

#include "Platform/Foundation/Services/URLComponents.hpp"

namespace svc {

class SecurityScopedAccess {
public:
    // Tests: refuse access to this path and everything below it.
    static void denyAccessToPath(const ns::String& path);
    // Tests: refuse every request (YES) or stop doing so (NO).
    static void denyAllAccess(bool deny);
    // Grants for this path not given back yet.
    static ns::Integer openGrantCount(const ns::String& path);
    // Grants for any path not given back yet.
    static ns::Integer totalOpenGrantCount();
    // Forgets refusals and grants (the test fixture's singleton reset does it).
    static void reset();
};

namespace URL_SecurityScope {

// YES and one more grant for the URL's path, or NO when access is refused.
bool startAccessingSecurityScopedResource(const ns::URL& self);
// Gives one grant back; without an open grant it does nothing.
void stopAccessingSecurityScopedResource(const ns::URL& self);

}  // namespace URL_SecurityScope

}  // namespace svc
