// Block observer tokens kept by name and removed together.
#include "Toolkit/Additions/NYXNotificationObserver.hpp"

#include <algorithm>

// Registers blocks with the default notification centre and files the returned tokens by
// notification name, so that destruction can unregister them together. Both observe methods end in
// one path that registers, stores and returns the token.
NYXNotificationObserver::~NYXNotificationObserver() { removeAllStoredObserversFromNotificationCenter(); }

ns::ObjectPtr NYXNotificationObserver::observeNotificationName_forObject_withBlock(const ns::String& name,
                                                                                   const ns::Id& object,
                                                                                   ns::NotificationBlock block) {
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(name, object,
                                                                                              std::move(block));
    storeObserver_forNotificationName(token, name);
    return token;
}

ns::ObjectPtr NYXNotificationObserver::observeNotificationName_withBlock(const ns::String& name,
                                                                         ns::NotificationBlock block) {
    // A nil object places no limit on the sender, so the block hears the name from any object.
    return observeNotificationName_forObject_withBlock(name, ns::Id(), std::move(block));
}

void NYXNotificationObserver::storeObserver_forNotificationName(const ns::ObjectPtr& token, const ns::String& name) {
    // Checked before the map is touched, because the lookup below creates an empty list for a new
    // name.
    if (!token) return;
    auto& tokens = pObserversForNotificationName[name];
    // A token is kept once per name, so the count for that name is not raised by storing it again.
    if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
}

void NYXNotificationObserver::removeAllStoredObserversFromNotificationCenter() {
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const auto& [name, tokens] : pObserversForNotificationName) {
        // Removal is by token and name, matching how the tokens were filed.
        for (const auto& token : tokens) center.removeObserver_name_object(token.get(), name);
    }
}

std::size_t NYXNotificationObserver::countObserversForNotificationName(const ns::String& name) const {
    // Uses find because indexing would insert an entry, which a const method cannot do.
    auto found = pObserversForNotificationName.find(name);
    return found == pObserversForNotificationName.end() ? 0 : found->second.size();
}
