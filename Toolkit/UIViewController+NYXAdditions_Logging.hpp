// Debugging logs of a view controller and its relations (children, top
// controller, presented, parent and presenting controllers).
#pragma once

#include "Platform/UI/ViewController.hpp"

#include <vector>

namespace UIViewController_NYXAdditions {

void logMe(const ui::ViewControllerPtr& self, const ns::String& label);
void logMeDeep(const ui::ViewControllerPtr& self, const ns::String& label);
// Each controller is expanded once; without `deep` only the first level is.
void log_withName_andDeep_depth_alreadyLogged(const ui::ViewControllerPtr& controller, const ns::String& name,
                                              bool deep, ns::Integer depth,
                                              std::vector<const ui::ViewController*>& alreadyLogged);

}  // namespace UIViewController_NYXAdditions
