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
        saved_.emplace_back(key, defaults->dictionaryRepresentation().count(key) ? storedValue(key) : ns::Id());
        defaults->setObject_forKey(value, key);
    }

private:
    static ns::Id storedValue(const ns::String& key) { return ns::UserDefaults::standardUserDefaults()->objectForKey(key); }
    std::vector<std::pair<ns::String, ns::Id>> saved_;
};

}  // namespace velmora
