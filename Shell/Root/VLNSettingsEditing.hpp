// The registered settings as the command-line host and scripted sessions
// edit them: every registered key with its effective value, its kind and
// where the value comes from; a change parsed by the key's kind and made
// through the settings screen (so the app's dependent rules run and the
// change is broadcast); and the removal of a user's value.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <optional>
#include <string>
#include <vector>

namespace VLNSettingsEditing {

enum class Kind { Bool, Integer, Number, String };

struct Entry {
    ns::String key;
    ns::Id value;       // the effective value
    Kind kind = Kind::String;
    bool isUserValue = false;  // stored by the user, else the registered default
};

const char* kindName(Kind kind);

// Every registered key, sorted by key. The registration of a start must have run.
std::vector<Entry> registeredSettings();
// Nil for a key that is not registered.
std::optional<Entry> entryForKey(const ns::String& key);

// The value of the text for the key's kind: bool "yes/no/true/false/1/0"
// (any case), integer in decimal, text as it is. Nil and the reason otherwise.
std::optional<ns::Id> valueForText(const Entry& entry, const std::string& text, std::string* reason);

// Sets the setting as the settings screen does. Nil on success, else a
// one-line reason: an unknown key, a key of the app lock ("use velmora
// lock"), a value of the wrong kind, or one the screen refuses.
std::optional<std::string> setSetting(const std::string& key, const std::string& text);
// Removes the user's value; nil on success, else the reason (an unknown key).
std::optional<std::string> resetSetting(const std::string& key);

// Adds the step "setting KEY VALUE" to scripted sessions.
void registerSettingStep();

}  // namespace VLNSettingsEditing
