// Key commands: matching a key press and sending it along the responder chain.
#include "Platform/UI/KeyCommand.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Responder.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <utility>

namespace ui {

KeyCommandPtr KeyCommand::keyCommandWithInput_modifierFlags_action(const ns::String& input, KeyModifierFlags flags,
                                                                   const ns::String& action) {
    return std::make_shared<KeyCommand>(input, flags, action, std::nullopt);
}

KeyCommandPtr KeyCommand::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(
    const ns::String& input, KeyModifierFlags flags, const ns::String& action, const ns::String& title) {
    return std::make_shared<KeyCommand>(input, flags, action, title);
}

bool KeyCommand::matchesInput_modifierFlags(const ns::String& input, KeyModifierFlags flags) const {
    if (input != input_) return false;
    // Caps lock and the numeric pad are states of the keyboard rather than
    // keys held down; a command that does not name them ignores them.
    KeyModifierFlags ignored = (KeyModifierAlphaShift | KeyModifierNumericPad) & ~flags_;
    return (flags & ~ignored) == flags_;
}

ns::String KeyCommand::description() const {
    return ns::stringWithFormat("<%@: input %@ flags 0x%lx action %@>", className(), input_,
                                static_cast<unsigned long>(flags_), action_);
}

namespace {

// Each offered command with the responder that performs its action.
std::vector<std::pair<KeyCommandPtr, ResponderPtr>> offeredCommands() {
    ResponderPtr start = Responder::currentFirstResponder();
    if (!start) {
        if (auto window = Application::sharedApplication().keyWindow()) {
            start = window->rootViewController();
            if (!start) start = window;
        }
    }
    std::vector<std::pair<KeyCommandPtr, ResponderPtr>> offered;
    for (ResponderPtr offerer = start; offerer; offerer = offerer->nextResponder())
        for (const auto& command : offerer->keyCommands())
            // A command whose action nobody from its offerer upwards performs is not offered.
            if (command)
                if (auto handler = offerer->targetForAction_withSender(command->action(), command))
                    offered.emplace_back(command, handler);
    return offered;
}

}  // namespace

std::vector<KeyCommandPtr> KeyCommand::availableKeyCommands() {
    std::vector<KeyCommandPtr> commands;
    for (auto& [command, handler] : offeredCommands()) commands.push_back(command);
    return commands;
}

bool KeyCommand::deliverKeyPress_modifierFlags(const ns::String& input, KeyModifierFlags flags) {
    for (auto& [command, handler] : offeredCommands()) {
        if (!command->matchesInput_modifierFlags(input, flags)) continue;
        handler->performAction(command->action(), command);
        return true;
    }
    return false;
}

}  // namespace ui
