/*
 * Builds the search row in code and registers it as a nib, so loading that name runs
 * searchToolbarView with the controller as owner. The toolbar mixes finished picture buttons,
 * which send buttonAction: to the owner, with empty items that only hold a place, a tag and a
 * width. The owner receives the toolbar and the buttons it may hide, and its viewDidLoad swaps the
 * empty items for real fields by tag. Registration has to come before the controller's view is
 * loaded.
 */
#include "Accessory/Search/VLNAccessorySearchToolbarNib.hpp"

#include "Accessory/Search/VLNAccessorySearchViewController.hpp"
#include "Platform/UI/Storyboard.hpp"

namespace VLNAccessorySearchToolbarNib {

namespace {

using Search = VLNAccessorySearchViewController;

ui::BarButtonItemPtr placeholder(ns::Integer tag, double width) {
    auto item = ui::BarButtonItem::initWithCustomView(std::make_shared<ui::View>(ui::MakeRect(0, 0, width, Search::cRowHeight)));
    item->setTag(tag);
    item->setWidth(width);
    return item;
}

std::shared_ptr<ui::View> searchToolbarView(const ns::ObjectPtr& owner) {
    // An owner of another class still gets a complete view; only the hand-over at the end is
    // skipped.
    auto search = std::dynamic_pointer_cast<Search>(owner);
    auto button = [&](ns::Integer tag, const char16_t* image) {
        auto item = ui::BarButtonItem::initWithTitle_style_target_action(ns::String(), ui::BarButtonItemStyle::Plain, owner,
                                                                         u"buttonAction:");
        item->setTitle(std::nullopt);
        item->setImageName(ns::String(image));
        item->setTag(tag);
        return item;
    };
    // The switch and the search field, the stepping buttons, then the
    // replace field with its buttons: narrow pads drop the replace part from
    // the replace field on.
    auto first = button(Search::cFirstTag, u"accSearch_First");
    auto last = button(Search::cLastTag, u"accSearch_Last");
    auto replaceAll = button(Search::cReplaceAllTag, u"accSearch_ReplaceAll");
    std::vector<ui::BarButtonItemPtr> items = {
        placeholder(Search::cSwitchTag, cSwitchWidth),
        placeholder(Search::cSearchFieldTag, cSearchFieldWidth),
        button(Search::cPreviousTag, u"accSearch_Prev"),
        button(Search::cNextTag, u"accSearch_Next"),
        first,
        last,
        placeholder(Search::cReplaceFieldTag, cReplaceFieldWidth),
        button(Search::cReplaceTag, u"accSearch_Replace"),
        button(Search::cReplaceFindTag, u"accSearch_ReplaceFind"),
        replaceAll,
    };
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, 1024, Search::cRowHeight));
    auto toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, 1024, Search::cRowHeight));
    toolbar->setItems(items);
    view->addSubview(toolbar);
    if (search) {
        search->pToolbarTemplate = toolbar;
        // The hide list shares its objects with the toolbar, because the sizing code looks them up
        // by pointer, not by tag.
        search->pPortraitHideButtons = {first, last, replaceAll};
    }
    return view;
}

}  // namespace

void registerNib() {
    // The initialiser of a local static runs once, on the first call, which keeps repeated calls
    // harmless.
    static const bool registered = ui::Nib::registerNib(u"VLNAccessorySearchToolbar", searchToolbarView);
    (void)registered;
}

}  // namespace VLNAccessorySearchToolbarNib
