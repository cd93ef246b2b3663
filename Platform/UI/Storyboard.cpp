/*
 * Keeps two process-wide tables of builders, one for scenes by storyboard name and identifier and
 * one for nibs by name, and runs a builder each time a screen or nib view is asked for. A
 * Storyboard object carries its name and looks its scenes up at each call, so scenes registered
 * after it was made are found too. One mutex guards both tables. Lookups copy the builder out and
 * call it once the lock is released, so a builder may itself register or load others.
 */
#include "Platform/UI/Storyboard.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/UI/View.hpp"
#include "Platform/UI/ViewController.hpp"

#include <map>
#include <mutex>
#include <optional>

namespace ui {

namespace {

struct StoryboardEntry {
    std::map<ns::String, Storyboard::SceneBuilder> scenes;
    std::optional<ns::String> initial;
};

// Registrations happen during static initialisation, so the tables are made on first use.
std::mutex registryMutex;
// Callers hold registryMutex for as long as they use the returned reference.
std::map<ns::String, StoryboardEntry>& storyboards() {
    static std::map<ns::String, StoryboardEntry> all;
    return all;
}
std::map<ns::String, Nib::Builder>& nibs() {
    static std::map<ns::String, Nib::Builder> all;
    return all;
}

}  // namespace

bool Storyboard::registerScene(const ns::String& storyboard, const ns::String& identifier, SceneBuilder builder,
                               Initial initial) {
    std::lock_guard lock(registryMutex);
    auto& entry = storyboards()[storyboard];
    // Registering the same identifier again replaces its builder; likewise the last scene
    // registered with Initial::Yes becomes the initial one.
    entry.scenes[identifier] = std::move(builder);
    if (initial == Initial::Yes) entry.initial = identifier;
    return true;
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const ns::String& name) {
    std::lock_guard lock(registryMutex);
    if (!storyboards().count(name)) return nullptr;
    return std::make_shared<Storyboard>(name);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const ns::String& identifier) {
    SceneBuilder builder;
    {
        std::lock_guard lock(registryMutex);
        auto& scenes = storyboards()[name_].scenes;
        auto found = scenes.find(identifier);
        if (found != scenes.end()) builder = found->second;
    }
    // An identifier that was registered with an empty builder is refused here as well.
    if (!builder)
        ns::Exception::raise(ns::NSInvalidArgumentException,
                             ns::stringWithFormat("Storyboard (%@) doesn't contain a view controller with identifier '%@'",
                                                  description(), identifier));
    auto controller = builder();
    // Set after the builder returns, so the controller's constructor can't see its storyboard yet.
    if (controller) controller->storyboard_ = std::static_pointer_cast<Storyboard>(shared_from_this());
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    std::optional<ns::String> initial;
    {
        std::lock_guard lock(registryMutex);
        initial = storyboards()[name_].initial;
    }
    if (!initial) return nullptr;
    // The lock above must be released by now: this call takes the same mutex, which is not
    // recursive.
    return instantiateViewControllerWithIdentifier(*initial);
}

bool Nib::registerNib(const ns::String& name, Builder builder) {
    std::lock_guard lock(registryMutex);
    nibs()[name] = std::move(builder);
    return true;
}

std::shared_ptr<View> Nib::loadNibNamed_owner(const ns::String& name, const ns::ObjectPtr& owner) {
    Builder builder;
    {
        std::lock_guard lock(registryMutex);
        auto found = nibs().find(name);
        if (found == nibs().end()) return nullptr;
        builder = found->second;
    }
    return builder ? builder(owner) : nullptr;
}

}  // namespace ui
