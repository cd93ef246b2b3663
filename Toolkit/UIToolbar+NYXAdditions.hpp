// Toolbar additions: find, insert and remove items by tag or identity, resize
// buttons and fixed spaces. Every change of the item list is one update.
#pragma once

#include "Platform/UI/Toolbar.hpp"

namespace UIToolbar_NYXAdditions {

void addButton_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, bool animated);
void addTarget_action_forTag(ui::Toolbar& self, const ns::ObjectPtr& target, const ns::String& action, ns::Integer tag);
// Items with a title or an image.
ns::Integer countButtons(const ui::Toolbar& self);
ui::BarButtonItemPtr getButtonWithTag(const ui::Toolbar& self, ns::Integer tag);
bool hasButton(const ui::Toolbar& self, const ui::BarButtonItemPtr& item);
bool insertButton_atIndex_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, ns::Integer index,
                                   bool animated);
bool insertButton_beforeButtonWithTag_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, ns::Integer tag,
                                               bool animated);
bool insertButton_beforeButton_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item,
                                        const ui::BarButtonItemPtr& reference, bool animated);
bool removeButtonAtIndex_animated(ui::Toolbar& self, ns::Integer index, bool animated);
// The smallest index removed, NotFound when none.
ns::Integer removeButtonWithTag_animated(ui::Toolbar& self, ns::Integer tag, bool animated);
ns::Integer removeButton_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, bool animated);
void resizeButtons(ui::Toolbar& self, double width);
void resizeFixedSpaces_animated(ui::Toolbar& self, double width, bool animated);
void resizeFixedSpacesBy_withTag_animated(ui::Toolbar& self, double change, ns::Integer tag, bool animated);
void logToolbarItems(const ui::Toolbar& self, const ns::String& label);

}  // namespace UIToolbar_NYXAdditions
