// The navigation bar's appearance proxy, kept as a resettable shared instance.
#include "Platform/UI/NavigationBar.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

namespace ui {

std::shared_ptr<NavigationBarAppearance> NavigationBar::appearance() {
    return ns::SharedInstance<NavigationBarAppearance>::get();
}

}  // namespace ui
