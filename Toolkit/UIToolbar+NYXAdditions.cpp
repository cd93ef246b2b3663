// Toolbar item edits on a copy of the items, set back in one update.
#include "Toolkit/UIToolbar+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <functional>

namespace UIToolbar_NYXAdditions {

namespace {

using Items = std::vector<ui::BarButtonItemPtr>;

// Spaces are told apart by content: no title and no image means a space, and only a width above
// zero makes it a fixed one. A flexible space of width 0 is therefore left alone by the resizing
// methods.
bool isButton(const ui::BarButtonItem& item) { return item.title().has_value() || item.imageName().has_value(); }
bool isFixedSpace(const ui::BarButtonItem& item) { return !isButton(item) && item.width() > 0; }

ns::Integer removeWhere(ui::Toolbar& self, bool animated, const std::function<bool(const ui::BarButtonItem&)>& test) {
    Items items = self.items();
    ns::Integer smallest = ns::NotFound;
    // Going from the end keeps the indices still to be visited valid after an erase, and makes the
    // last index stored the smallest. With tags 5, 3, 5 and a test for 5, index 2 goes first, then
    // 0, and 0 is returned.
    for (auto i = static_cast<ns::Integer>(items.size()) - 1; i >= 0; --i) {
        if (test(*items[i])) {
            items.erase(items.begin() + i);
            smallest = i;
        }
    }
    // When nothing matched, the toolbar gets no update at all.
    if (smallest != ns::NotFound) self.setItems_animated(items, animated);
    return smallest;
}

// A resized space is a new item and not the old one changed. The tag is carried over so that
// lookups by tag still find it, but a pointer kept to the old item no longer matches anything in
// the toolbar.
ui::BarButtonItemPtr fixedSpaceLike(const ui::BarButtonItem& old, double width) {
    auto space = ui::BarButtonItem::fixedSpace(width);
    space->setTag(old.tag());
    return space;
}

}  // namespace

void addButton_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, bool animated) {
    Items items = self.items();
    items.push_back(item);
    self.setItems_animated(items, animated);
}

void addTarget_action_forTag(ui::Toolbar& self, const ns::ObjectPtr& target, const ns::String& action, ns::Integer tag) {
    // Every item with the tag is changed, not just one. The items themselves are edited, so the
    // list need not be set again.
    const Items& items = self.items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->tag() != tag) continue;
        (*it)->setTarget(target);
        (*it)->setAction(action);
    }
}

ns::Integer countButtons(const ui::Toolbar& self) {
    const Items& items = self.items();
    return std::count_if(items.begin(), items.end(), [](const auto& item) { return isButton(*item); });
}

ui::BarButtonItemPtr getButtonWithTag(const ui::Toolbar& self, ns::Integer tag) {
    // The first match in toolbar order wins, and a space with this tag counts as well.
    for (const auto& item : self.items()) {
        if (item->tag() == tag) return item;
    }
    return nullptr;
}

bool hasButton(const ui::Toolbar& self, const ui::BarButtonItemPtr& item) {
    const Items& items = self.items();
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool insertButton_atIndex_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, ns::Integer index,
                                   bool animated) {
    Items items = self.items();
    // An index equal to the size is allowed and appends; a nil item is refused before the toolbar
    // is touched.
    if (!item || index < 0 || index > static_cast<ns::Integer>(items.size())) return false;
    items.insert(items.begin() + index, item);
    self.setItems_animated(items, animated);
    return true;
}

bool insertButton_beforeButtonWithTag_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, ns::Integer tag,
                                               bool animated) {
    const Items& items = self.items();
    // An empty toolbar has no tag to find, so only tag 0 is accepted there and puts the item
    // first.
    if (items.empty()) return tag == 0 && insertButton_atIndex_animated(self, item, 0, animated);
    auto found = std::find_if(items.begin(), items.end(), [tag](const auto& each) { return each->tag() == tag; });
    if (found == items.end()) return false;
    // The position is worked out from the current list and passed as a plain index, so it does not
    // depend on the list that the call replaces.
    return insertButton_atIndex_animated(self, item, found - items.begin(), animated);
}

bool insertButton_beforeButton_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item,
                                        const ui::BarButtonItemPtr& reference, bool animated) {
    const Items& items = self.items();
    // Without a reference the item goes to the front. In an empty toolbar that happens even when a
    // reference is given, while in a filled one an unknown reference makes the call fail.
    if (!reference || items.empty()) return insertButton_atIndex_animated(self, item, 0, animated);
    auto found = std::find(items.begin(), items.end(), reference);
    if (found == items.end()) return false;
    return insertButton_atIndex_animated(self, item, found - items.begin(), animated);
}

bool removeButtonAtIndex_animated(ui::Toolbar& self, ns::Integer index, bool animated) {
    Items items = self.items();
    // Unlike insertion, an index equal to the size is refused, as no item stands there.
    if (index < 0 || index >= static_cast<ns::Integer>(items.size())) return false;
    items.erase(items.begin() + index);
    self.setItems_animated(items, animated);
    return true;
}

ns::Integer removeButtonWithTag_animated(ui::Toolbar& self, ns::Integer tag, bool animated) {
    return removeWhere(self, animated, [tag](const ui::BarButtonItem& item) { return item.tag() == tag; });
}

ns::Integer removeButton_animated(ui::Toolbar& self, const ui::BarButtonItemPtr& item, bool animated) {
    // Items are matched by address, so an equal looking item stays, and a nil item matches none
    // and gives NotFound.
    return removeWhere(self, animated, [&item](const ui::BarButtonItem& each) { return &each == item.get(); });
}

void resizeButtons(ui::Toolbar& self, double width) {
    for (const auto& item : self.items()) {
        // The width is set on the live items, so there is no list update and nothing to animate.
        if (isButton(*item)) item->setWidth(width);
    }
}

void resizeFixedSpaces_animated(ui::Toolbar& self, double width, bool animated) {
    Items items = self.items();
    for (auto& item : items) {
        // Assigning through the reference swaps the pointer in the copied list; the toolbar sees
        // the new spaces only once the list is set below.
        if (isFixedSpace(*item)) item = fixedSpaceLike(*item, width);
    }
    self.setItems_animated(items, animated);
}

void resizeFixedSpacesBy_withTag_animated(ui::Toolbar& self, double change, ns::Integer tag, bool animated) {
    Items items = self.items();
    for (auto& item : items) {
        // The change is added to each space's own width: 10 with a change of -4 becomes 6. As the
        // tag survives, repeated calls keep working on the same spaces.
        if (isFixedSpace(*item) && item->tag() == tag) item = fixedSpaceLike(*item, item->width() + change);
    }
    self.setItems_animated(items, animated);
}

void logToolbarItems(const ui::Toolbar& self, const ns::String& label) {
    auto frame = self.frame();
    ns::Log(u"logToolbarItems: %@ (%@)", label,
            ns::stringWithFormat(u"{{%g, %g}, {%g, %g}}", frame.origin.x, frame.origin.y, frame.size.width,
                                 frame.size.height));
    for (const auto& item : self.items()) {
        // The image is asked first, so an item with both an image and a title logs "image"; one
        // with neither logs "(null)".
        ns::String content = item->imageName() ? ns::String(u"image") : item->title().value_or(ns::String(u"(null)"));
        ns::Log(u"%@ tag: %3.0f width: %2.0f content: %@", item->className(), static_cast<double>(item->tag()),
                item->width(), content);
    }
}

}  // namespace UIToolbar_NYXAdditions
