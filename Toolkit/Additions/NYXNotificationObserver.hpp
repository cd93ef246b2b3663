// Keeps the tokens of block-based notification observers by name and
// unregisters all of them when it goes away (screens hold one each).
#pragma once

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

#include <map>
#include <vector>

class NYXNotificationObserver final : public ns::Object {
public:
    NYXNotificationObserver() = default;
    ~NYXNotificationObserver() override;
    NYXNotificationObserver(const NYXNotificationObserver&) = delete;
    NYXNotificationObserver& operator=(const NYXNotificationObserver&) = delete;

    // Registers with the default centre (delivered on the posting thread) and
    // keeps the token; a nil `object` means any sender.
    ns::ObjectPtr observeNotificationName_forObject_withBlock(const ns::String& name, const ns::Id& object,
                                                             ns::NotificationBlock block);
    ns::ObjectPtr observeNotificationName_withBlock(const ns::String& name, ns::NotificationBlock block);
    void storeObserver_forNotificationName(const ns::ObjectPtr& token, const ns::String& name);
    // Unregisters every kept token; the kept sets stay as they are.
    void removeAllStoredObserversFromNotificationCenter();

    std::size_t countObserversForNotificationName(const ns::String& name) const;

private:
    std::map<ns::String, std::vector<ns::ObjectPtr>> pObserversForNotificationName;
};
