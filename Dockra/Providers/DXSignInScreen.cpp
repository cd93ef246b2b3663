// The stand-in for a sign-in screen where none is drawn.
#include "Dockra/Providers/DXSignInScreen.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

void DXSignInPresence::dismissAnimated_completion(bool, ns::Block<void()> completion) {
    std::weak_ptr<DXSignInPresence> weak = shared_from_this();
    ns::dispatchMain([weak, completion = std::move(completion)] {
        if (auto presence = weak.lock()) presence->shown_ = false;
        if (completion) completion();
    });
}
