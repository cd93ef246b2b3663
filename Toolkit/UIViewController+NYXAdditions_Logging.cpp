// The controller relation log, one line per fact.
#include "Toolkit/UIViewController+NYXAdditions_Logging.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverPresentationController.hpp"

#include <algorithm>

namespace UIViewController_NYXAdditions {

namespace {

ns::String yesNo(bool value) { return value ? u"YES" : u"NO"; }

}  // namespace

// Starts the walk at depth 0 with an empty list, so each call logs from scratch. With deep false
// the related controllers, at depth 2, get their name line and nothing more.
void logMe(const ui::ViewControllerPtr& self, const ns::String& label) {
    std::vector<const ui::ViewController*> logged;
    log_withName_andDeep_depth_alreadyLogged(self, label, false, 0, logged);
}

void logMeDeep(const ui::ViewControllerPtr& self, const ns::String& label) {
    std::vector<const ui::ViewController*> logged;
    log_withName_andDeep_depth_alreadyLogged(self, label, true, 0, logged);
}

void log_withName_andDeep_depth_alreadyLogged(const ui::ViewControllerPtr& controller, const ns::String& name,
                                              bool deep, ns::Integer depth,
                                              std::vector<const ui::ViewController*>& alreadyLogged) {
    // One space per depth level. A negative depth is raised to 0 first, because the cast to size_t
    // would turn it into a huge length.
    ns::String indent(std::u16string(static_cast<std::size_t>(std::max<ns::Integer>(depth, 0)), u' '));
    ns::Log(u"%@%@ = %@", indent, name, controller ? controller->description() : ns::String(u"(null)"));
    // The name line is already out, so a missing relation still shows as (null). Depth 0 passes
    // even without deep, which is how logMe gets one full block.
    if (!controller || (depth > 0 && !deep)) return;
    // Parents and children lead back to each other, as do presenting and presented controllers;
    // without this check a deep walk would not end.
    if (std::find(alreadyLogged.begin(), alreadyLogged.end(), controller.get()) != alreadyLogged.end()) return;
    // Recorded before the relations are followed, so that a child whose parent is this controller
    // finds it in the list.
    alreadyLogged.push_back(controller.get());
    ns::Log(u"%@  isBeingDismissed = %@", indent, yesNo(controller->isBeingDismissed()));
    ns::Log(u"%@  isBeingPresented = %@", indent, yesNo(controller->isBeingPresented()));
    ns::Log(u"%@  isModalInPopover = %@", indent, yesNo(controller->isModalInPopover()));
    ns::Log(u"%@  isMovingFromParentViewController = %@", indent, yesNo(controller->isMovingFromParentViewController()));
    auto popover = controller->popoverPresentationController();
    ns::Log(u"%@  popoverPresentationController = %@", indent, popover ? popover->description() : ns::String(u"(null)"));
    const auto& children = controller->childViewControllers();
    for (std::size_t i = 0; i < children.size(); ++i) {
        log_withName_andDeep_depth_alreadyLogged(children[i], ns::stringWithFormat(u"childViewController %ld", static_cast<long>(i)),
                                                 deep, depth + 2, alreadyLogged);
    }
    // The top controller is normally one of the children too, so a deep walk has usually expanded
    // it by now and adds just its name line here.
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
        log_withName_andDeep_depth_alreadyLogged(navigation->topViewController(), u"topViewController", deep, depth + 2,
                                                 alreadyLogged);
    }
    log_withName_andDeep_depth_alreadyLogged(controller->presentedViewController(), u"presentedViewController", deep,
                                             depth + 2, alreadyLogged);
    log_withName_andDeep_depth_alreadyLogged(controller->parentViewController(), u"parentViewController", deep,
                                             depth + 2, alreadyLogged);
    log_withName_andDeep_depth_alreadyLogged(controller->presentingViewController(), u"presentingViewController", deep,
                                             depth + 2, alreadyLogged);
    // Printed after the relations, so in a deep log it follows their nested blocks; the indent
    // shows which controller it belongs to.
    ns::Log(u"%@  Has a view = %@", indent, yesNo(controller->isViewLoaded()));
}

}  // namespace UIViewController_NYXAdditions
