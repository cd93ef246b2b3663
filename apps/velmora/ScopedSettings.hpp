// Settings a command sets for its own run: the previous stored values come
// back when the command is done, so options never change the home's settings.
#pragma once

#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <utility>
#include <vector>

namespace velmora {

class ScopedSettings {
public:
    ScopedSettings() = default;
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
    ~ScopedSettings() {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) defaults->setObject_forKey(it->second, it->first);
    }
    void set(const ns::String& key, const ns::Id& value) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        // A registered value comes back stored: the same value the key answered before.
        saved_.emplace_back(key, defaults->objectForKey(key));
        defaults->setObject_forKey(value, key);
    }

private:
    std::vector<std::pair<ns::String, ns::Id>> saved_;
};

}  // namespace velmora
