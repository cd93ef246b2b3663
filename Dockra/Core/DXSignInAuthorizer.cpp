// The process's sign-in authorizer.
#include "Dockra/Core/DXSignInAuthorizer.hpp"

#include <mutex>

namespace {

// Guards gShared, which may be read and replaced from different threads.
std::mutex gMutex;
std::shared_ptr<DXSignInAuthorizer> gShared;

}  // namespace

std::shared_ptr<DXSignInAuthorizer> DXSignInAuthorizer::shared() {
    std::lock_guard lock(gMutex);
    // Returns a copy, so the caller's authorizer stays alive if another replaces it.
    return gShared;
}

void DXSignInAuthorizer::setShared(std::shared_ptr<DXSignInAuthorizer> authorizer) {
    std::lock_guard lock(gMutex);
    gShared = std::move(authorizer);
}
