/*
 * Hands out and takes back access to paths, counting the open grants per path. A start request
 * checks the refusals set beforehand and then raises the path's count, and a stop request lowers
 * it. Both share one process-wide gate with the refusal and count functions, each of which takes
 * its mutex. The first use of the gate also registers the hook that resets it.
 */
#include "Platform/Services/SecurityScopedAccess.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ContainedPath.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace svc {

namespace {

struct Gate {
    std::mutex mutex;
    bool denyAll = false;
    std::vector<ns::String> deniedPaths;
    std::map<ns::String, ns::Integer> grants;
};

Gate& gate() {
    static Gate instance;
    static const bool registered = [] {
        ns::SharedInstances::addResetHook([] { SecurityScopedAccess::reset(); });
        return true;
    }();
    (void)registered;
    return instance;
}

// The caller holds the mutex. Locking it again here would deadlock, since std::mutex is not
// recursive.
bool isDenied(Gate& g, const ns::String& path) {
    if (g.denyAll) return true;
    for (const ns::String& denied : g.deniedPaths) {
        if (path == denied || isPathInsideFolder(path, denied)) return true;
    }
    return false;
}

}  // namespace

void SecurityScopedAccess::denyAccessToPath(const ns::String& path) {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    g.deniedPaths.push_back(path);
}

void SecurityScopedAccess::denyAllAccess(bool deny) {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    g.denyAll = deny;
}

ns::Integer SecurityScopedAccess::openGrantCount(const ns::String& path) {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    auto found = g.grants.find(path);
    return found == g.grants.end() ? 0 : found->second;
}

ns::Integer SecurityScopedAccess::totalOpenGrantCount() {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    ns::Integer total = 0;
    for (const auto& [path, count] : g.grants) total += count;
    return total;
}

void SecurityScopedAccess::reset() {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    g.denyAll = false;
    g.deniedPaths.clear();
    g.grants.clear();
}

namespace URL_SecurityScope {

bool startAccessingSecurityScopedResource(const ns::URL& self) {
    Gate& g = gate();
    const ns::String path = self.path();
    std::lock_guard lock(g.mutex);
    // Refusals are checked only here, so a path denied later keeps the grants it already has.
    if (isDenied(g, path)) return false;
    // A path without an entry starts at zero, so its first grant makes the count 1.
    ++g.grants[path];
    return true;
}

void stopAccessingSecurityScopedResource(const ns::URL& self) {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    auto found = g.grants.find(self.path());
    if (found == g.grants.end()) return;
    // Entries are erased at zero, so the map holds only open grants: two starts and one stop leave
    // 1, a second stop removes the path.
    if (--found->second == 0) g.grants.erase(found);
}

}  // namespace URL_SecurityScope

}  // namespace svc
