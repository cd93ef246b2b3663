/*
 * Swaps three registered step verbs for versions that know the root screen. The tap and key
 * wrappers try the screen's own buttons or commands first and hand the step to the verb they
 * replaced when those do not apply, while the screen wrapper runs the old verb first and prints
 * more after it. Tap and screen reach the root through one shared function, set at registration
 * and called afresh on each step, so a step sees the root of that moment. An empty answer means
 * the step went through; a string says why it did not.
 */
#include "apps/velmora/ToolbarSteps.hpp"
#include "apps/velmora/PopoverScreen.hpp"

#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <iostream>
#include <sstream>

namespace velmora {

namespace {

using Answer = std::optional<ns::String>;
using ui::testing::StepScript;
using ui::testing::StepSession;
using ui::testing::StepVerb;

// Empty until registration, and calling an empty std::function throws, so the wrappers test it
// before they ask for the root.
std::function<std::shared_ptr<VLNRootViewController>()> gRoot;

std::string lower(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
    // of UTF-8 letters can have.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "cmd+n", "shift+cmd+s", "cmd+left": the input and the modifier flags; nil for anything else.
std::optional<std::pair<ns::String, ns::Integer>> rootCombo(const std::string& text) {
    std::stringstream parts(lower(text));
    std::string part;
    std::vector<std::string> pieces;
    while (std::getline(parts, part, '+')) pieces.push_back(part);
    // A key without a modifier is no combo: "n" gives one piece. So does "cmd+", as getline yields
    // no empty piece after the last separator.
    if (pieces.size() < 2) return std::nullopt;
    ns::Integer flags = 0;
    // Every piece but the last must be a modifier; one unknown word rejects the whole text.
    // "shift+cmd+s" sets two flags and leaves "s" as the key.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i] == "cmd") flags |= ui::KeyModifierCommand;
        else if (pieces[i] == "shift") flags |= ui::KeyModifierShift;
        else if (pieces[i] == "alt") flags |= ui::KeyModifierAlternate;
        else if (pieces[i] == "ctrl") flags |= ui::KeyModifierControl;
        else return std::nullopt;
    }
    const std::string& key = pieces.back();
    if (key == "left") return std::make_pair(ui::UIKeyInputLeftArrow, flags);
    if (key == "right") return std::make_pair(ui::UIKeyInputRightArrow, flags);
    // The size counts bytes, so a letter that takes two bytes in UTF-8 is not accepted here.
    if (key.size() == 1) return std::make_pair(ns::String(key), flags);
    return std::nullopt;
}

StepVerb wrapTap(StepVerb original) {
    return {original.check, [original](StepSession& session, const ns::String& argument) -> Answer {
                auto root = gRoot ? gRoot() : nullptr;
                // While another screen is presented over the root, the toolbar is not searched and
                // the original verb gets the tap.
                if (root && root->pToolbar && !root->presentedViewController()) {
                    const std::string wanted = lower(argument.UTF8String());
                    for (const auto& item : root->pToolbar->items()) {
                        const std::string label = lower(item->accessibilityLabel().value_or(ns::String()).UTF8String());
                        // Items without a label are skipped, so an empty argument cannot match one
                        // of them.
                        if (label.empty() || label != wanted) continue;
                        // The first item with the label decides: if it refuses the tap, the step
                        // fails here, without trying the original verb.
                        if (session.driver().tapBarButtonItem(item)) return std::nullopt;
                        return ns::stringWithFormat("the toolbar button \"%@\" takes no tap now", argument);
                    }
                }
                return original.run(session, argument);
            }};
}

StepVerb wrapKey(StepVerb original) {
    return {original.check, [original](StepSession& session, const ns::String& argument) -> Answer {
                auto view = session.textView();
                const bool editing = view && view->isFirstResponder();
                // While the text view is being edited, the key goes straight to the original verb.
                if (!editing) {
                    if (auto combo = rootCombo(argument.UTF8String()))
                        if (session.driver().pressKey(combo->first, combo->second)) return std::nullopt;
                    // With no text view on screen (the start page) the keys of the
                    // screen were all there was to ask: say none takes this one.
                    if (!view) return ns::stringWithFormat("no command takes key %@ on this screen", argument);
                }
                return original.run(session, argument);
            }};
}

StepVerb wrapScreen(StepVerb original) {
    return {original.check, [original](StepSession& session, const ns::String& argument) -> Answer {
                // The original runs first so its output comes before the additions, and its answer
                // is returned unchanged.
                auto answer = original.run(session, argument);
                auto root = gRoot ? gRoot() : nullptr;
                if (!root) return answer;
                // Follows the chain from the root upwards, so a screen presented by a presented
                // screen gets its own line, the topmost last.
                for (auto shown = root->presentedViewController(); shown; shown = shown->presentedViewController()) {
                    auto children = shown->childViewControllers();
                    std::cout << "presented: " << (children.empty() ? shown : children.front())->className().UTF8String() << "\n";
                }
                if (auto popover = root->pPopoverController; popover && popover->isPopoverVisible())
                    std::cout << "popover: " << ns::noteKeysShownIn(describePopover(*root, *popover)) << "\n";
                if (auto toolbar = describeToolbarState(*root); !toolbar.empty()) std::cout << ns::noteKeysShownIn(toolbar) << "\n";
                std::cout << std::flush;
                return answer;
            }};
}

}  // namespace

void registerToolbarStepVerbs(std::function<std::shared_ptr<VLNRootViewController>()> root) {
    gRoot = std::move(root);
    const std::pair<const char16_t*, StepVerb (*)(StepVerb)> wrappers[] = {{u"tap", wrapTap}, {u"key", wrapKey}, {u"screen", wrapScreen}};
    for (const auto& [name, wrap] : wrappers) {
        // The wrapper takes the verb by value, so it keeps its own copy when the registration
        // below replaces the entry under that name.
        const StepVerb* original = StepScript::verbNamed(name);
        if (!original) continue;
        // Registering twice would wrap the wrapper; the wrapped verbs stay as they are.
        StepScript::registerVerb(name, wrap(*original));
    }
}

}  // namespace velmora
