// Screen builders in place of storyboards and nib files: code registers a
// builder per storyboard scene (by storyboard name and identifier) and per
// nib name; the element texts the builders set are localisation keys, as in
// interface files.
//
// Example:
//   static const bool registered = ui::Storyboard::registerScene(u"Main", u"Root",
//       [] { return std::make_shared<VLNRootViewController>(); }, ui::Storyboard::Initial::Yes);
//   auto root = ui::Storyboard::storyboardWithName(u"Main")->instantiateInitialViewController();
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>

namespace ui {

class View;
class ViewController;

class Storyboard final : public ns::Object {
public:
    using SceneBuilder = ns::Block<std::shared_ptr<ViewController>()>;
    enum class Initial { No, Yes };

    // Returns true so that it can initialise a static.
    static bool registerScene(const ns::String& storyboard, const ns::String& identifier, SceneBuilder builder,
                              Initial initial = Initial::No);
    // Nil when no scene was registered under that storyboard name.
    static std::shared_ptr<Storyboard> storyboardWithName(const ns::String& name);

    const ns::String& name() const { return name_; }
    // Raises NSInvalidArgumentException for an unknown identifier, as the platform does.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const ns::String& identifier);
    // Nil when the storyboard has no initial scene.
    std::shared_ptr<ViewController> instantiateInitialViewController();

    ns::String className() const override { return u"UIStoryboard"; }
    explicit Storyboard(ns::String name) : name_(std::move(name)) {}

private:
    ns::String name_;
};

class Nib {
public:
    // Builds the nib's views for an owner (the controller whose view it becomes).
    using Builder = ns::Block<std::shared_ptr<View>(const ns::ObjectPtr& owner)>;
    static bool registerNib(const ns::String& name, Builder builder);
    // Nil when no nib is registered under the name.
    static std::shared_ptr<View> loadNibNamed_owner(const ns::String& name, const ns::ObjectPtr& owner);
};

}  // namespace ui
