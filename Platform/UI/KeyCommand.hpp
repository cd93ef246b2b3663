// Key commands of a hardware keyboard: an input (a character or one of the
// special key names) with modifier flags and an action. Responders list the
// commands they offer (Responder::keyCommands); a key press goes along the
// responder chain from the first responder to the first command that matches
// and whose action some responder from there on can perform.
//
// Example:
//   std::vector<ui::KeyCommandPtr> Editor::keyCommands() const {
//       return {ui::KeyCommand::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(
//           u"f", ui::KeyModifierCommand, u"find:", u"Find")};
//   }
//   ui::KeyCommand::deliverKeyPress_modifierFlags(u"f", ui::KeyModifierCommand);  // find: with the command as sender
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Responder;
class KeyCommand;
using KeyCommandPtr = std::shared_ptr<KeyCommand>;

// Modifier flags, combined with "|", with the platform's bit values.
using KeyModifierFlags = ns::Integer;
inline constexpr KeyModifierFlags KeyModifierAlphaShift = 1 << 16;
inline constexpr KeyModifierFlags KeyModifierShift = 1 << 17;
inline constexpr KeyModifierFlags KeyModifierControl = 1 << 18;
inline constexpr KeyModifierFlags KeyModifierAlternate = 1 << 19;
inline constexpr KeyModifierFlags KeyModifierCommand = 1 << 20;
inline constexpr KeyModifierFlags KeyModifierNumericPad = 1 << 21;

// Inputs of the keys that type no character.
inline const ns::String UIKeyInputUpArrow = u"UIKeyInputUpArrow";
inline const ns::String UIKeyInputDownArrow = u"UIKeyInputDownArrow";
inline const ns::String UIKeyInputLeftArrow = u"UIKeyInputLeftArrow";
inline const ns::String UIKeyInputRightArrow = u"UIKeyInputRightArrow";
inline const ns::String UIKeyInputEscape = u"UIKeyInputEscape";

class KeyCommand : public ns::Object {
public:
    static KeyCommandPtr keyCommandWithInput_modifierFlags_action(const ns::String& input, KeyModifierFlags flags,
                                                                  const ns::String& action);
    // The title is what the keyboard's list of commands shows for it.
    static KeyCommandPtr keyCommandWithInput_modifierFlags_action_discoverabilityTitle(
        const ns::String& input, KeyModifierFlags flags, const ns::String& action, const ns::String& title);

    KeyCommand(ns::String input, KeyModifierFlags flags, ns::String action, std::optional<ns::String> title)
        : input_(std::move(input)), flags_(flags), action_(std::move(action)), title_(std::move(title)) {}

    const ns::String& input() const { return input_; }
    KeyModifierFlags modifierFlags() const { return flags_; }
    const ns::String& action() const { return action_; }
    const std::optional<ns::String>& discoverabilityTitle() const { return title_; }

    // Whether pressing the input with these modifiers means this command.
    // Caps lock and the numeric pad only count when the command asks for them.
    bool matchesInput_modifierFlags(const ns::String& input, KeyModifierFlags flags) const;

    ns::String description() const override;

    // The commands the responder chain offers now, from the first responder
    // upwards (from the key window's root controller when nothing is first
    // responder): what the keyboard's list of commands shows.
    static std::vector<KeyCommandPtr> availableKeyCommands();
    // A key press: the first matching command along the chain whose action a
    // responder from its offerer upwards performs, with the command as
    // sender. False when no command took the press.
    static bool deliverKeyPress_modifierFlags(const ns::String& input, KeyModifierFlags flags);

private:
    ns::String input_;
    KeyModifierFlags flags_;
    ns::String action_;
    std::optional<ns::String> title_;
};

}  // namespace ui
