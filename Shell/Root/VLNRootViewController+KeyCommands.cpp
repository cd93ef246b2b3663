// The root screen's hardware-keyboard commands (by page state; none while a
// text page is edited, and on a phone none while anything is presented),
// the editor's commands that reach the root through the responder chain
// (the accessory bar's search row first), and passing size and trait
// changes on to the toolbar, the accessory bar and the storage library.
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Root/VLNRootAccessoryServices.hpp"
#include "Shell/Root/VLNSettingsListController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace {

// Shared by every command that keyCommands builds, so keyCommandRootExec tells them apart by input
// and modifiers alone; a new row there needs its own branch here too.
const ns::String cRootAction = u"keyCommandRootExec:";

// The screens whose own key closes them again on a tablet.
const char16_t* const kClosableByKey[] = {u"DXOpenFileViewController", u"VLNShareViewController", u"DXSaveFileViewController",
                                          u"VLNSettingsListController"};

// What the root shows over its pages: its presentation, else the content of
// its visible popover, which stands in the presentation's place on a tablet.
ui::ViewControllerPtr shownOverPages(const VLNRootViewController& root) {
    // A presentation wins even when a popover is visible as well. A popover that exists but is not
    // visible counts as nothing shown.
    if (auto presented = root.presentedViewController()) return presented;
    const auto& popover = root.pPopoverController;
    return popover && popover->isPopoverVisible() ? popover->contentViewController() : nullptr;
}

}  // namespace

std::shared_ptr<ui::KeyCommand> VLNRootViewController::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(
    const ns::String& input, ns::Integer flags, const ns::String& action, const ns::String& title) {
    return ui::KeyCommand::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(input, flags, action, title);
}

// Compares exact class names, so a subclass does not match. When the shown controller has
// children, the first one alone decides: a container is judged by the screen it starts with, never
// by its own name or by later children.
bool VLNRootViewController::presentedViewControllerIsKindOfClass(const ns::String& className) const {
    auto presented = shownOverPages(*this);
    if (!presented) return false;
    const auto& children = presented->childViewControllers();
    if (!children.empty()) return children.front()->className() == className;
    // A navigation controller without children has no screen to name, so it matches nothing.
    if (std::dynamic_pointer_cast<ui::NavigationController>(presented)) return false;
    return presented->className() == className;
}

// Builds the list afresh from the current state on each call. What is over the pages is settled
// first, since it can withhold every command; then the page state picks the rows.
std::vector<std::shared_ptr<ui::KeyCommand>> VLNRootViewController::keyCommands() const {
    if (pIsEditing) return {};
    if (shownOverPages(*this)) {
        if (UIDevice_NYXAdditions::isPhoneInterface()) return {};
        bool closable = false;
        // One match is enough, and it lets through the whole table rather than just the closing
        // key: with DXOpenFileViewController shown on a tablet, Command-N is offered beside
        // Command-O.
        for (const auto* name : kClosableByKey) closable = closable || presentedViewControllerIsKindOfClass(name);
        if (!closable) return {};
    }
    auto page = currentPage();
    // A missing page counts as blank, which also keeps the tests below from offering page commands
    // when there is nothing to act on.
    const bool blank = !page || page->pIsEmptyPage();
    const bool start = page && pStartPageEnabled && page->pIsFirstPage();
    const bool text = pCurrentTextDocumentViewController() != nullptr;
    // The cast is needed because this method is const and the context accessor is not. A failed
    // fetch becomes an empty list, so the arrow commands are simply left out.
    auto context = const_cast<VLNRootViewController*>(this)->pManagedObjectContext();
    const auto pages = VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{});
    // Two pages with text on the current one give both arrows; a single page, or a blank current
    // page among three, gives neither.
    const bool steps = pages.size() >= 2 && !blank;
    struct Row {
        ns::String input;
        ns::Integer flags;
        const char16_t* title;
        bool offered;
    };
    const ns::Integer command = ui::KeyModifierCommand, shiftCommand = ui::KeyModifierShift | ui::KeyModifierCommand;
    // A first page that is not blank, with the start page enabled, still offers Close but not Save
    // As. The letter "e" stands twice and differs only by Shift.
    const Row rows[] = {
        {u"n", command, u"VLN_KeyShort_New", true},
        {u"o", command, u"VLN_KeyShort_Open", true},
        {u"w", command, u"VLN_KeyShort_Close", !blank},
        {u"s", shiftCommand, u"VLN_KeyShort_SaveAs", !start && !blank},
        {u"e", shiftCommand, u"VLN_KeyShort_Export", text},
        {u"l", command, u"VLN_KeyShort_Lock", VLNLockScreenController::getInstance()->isActivated()},
        {u"e", command, u"VLN_KeyShort_Edit", text},
        {ui::UIKeyInputLeftArrow, command, u"VLN_KeyShort_Previous", steps},
        {ui::UIKeyInputRightArrow, command, u"VLN_KeyShort_Next", steps},
    };
    std::vector<std::shared_ptr<ui::KeyCommand>> commands;
    for (const auto& row : rows)
        if (row.offered) commands.push_back(keyCommandWithInput_modifierFlags_action_discoverabilityTitle(row.input, row.flags, cRootAction,
                                                                                                   ns::LocalizedString(row.title)));
    return commands;
}

// A sender that is not a key command, or one without the Command modifier, is ignored.
void VLNRootViewController::keyCommandRootExec(const ns::ObjectPtr& sender) {
    auto command = std::dynamic_pointer_cast<ui::KeyCommand>(sender);
    if (!command || !(command->modifierFlags() & ui::KeyModifierCommand)) return;
    const ns::String& input = command->input();
    const bool shift = command->modifierFlags() & ui::KeyModifierShift;
    // Makes a key a toggle: if its screen is already shown, the press dismisses whatever is
    // presented, popovers included; otherwise it runs the opening step.
    auto closeOr = [this](bool shown, const std::function<void()>& otherwise) {
        if (shown)
            dismissPresentedViewControllerAndPopoversWithCompletion(nullptr);
        else
            otherwise();
    };
    if (input == u"n") {
        onAddPageButtonTap(nullptr);
    } else if (input == u"o") {
        closeOr(presentedViewControllerIsKindOfClass(u"DXOpenFileViewController"), [this] { onOpenButtonTap(nullptr); });
    } else if (input == u"s" && shift) {
        // Either of these two screens counts as open for both Save As and Export, so
        // Shift-Command-E pressed over DXSaveFileViewController closes it instead of opening the
        // share menu.
        closeOr(presentedViewControllerIsKindOfClass(u"VLNShareViewController") || presentedViewControllerIsKindOfClass(u"DXSaveFileViewController"),
                [this] { openShareMenuWithView(1); });
    } else if (input == u"e" && shift) {
        // Has to be tested before the plain "e" below, which does not look at Shift: the other way
        // round, Export would start editing.
        closeOr(presentedViewControllerIsKindOfClass(u"VLNShareViewController") || presentedViewControllerIsKindOfClass(u"DXSaveFileViewController"),
                [this] { openShareMenuWithView(2); });
    } else if (input == u"w") {
        onRemovePageButtonTap(nullptr);
    } else if (input == u"l") {
        onLockButtonTap(nullptr);
    } else if (input == u"e") {
        // The current page is looked up again at the key press, and without a text page nothing
        // happens.
        if (auto text = pCurrentTextDocumentViewController()) text->beginEditing();
    } else if (input == ui::UIKeyInputLeftArrow) {
        showPageFromCurrent(-1);
    } else if (input == ui::UIKeyInputRightArrow) {
        showPageFromCurrent(1);
    } else {
        ns::Log("No rule for keyCommand = %@", input);
    }
}

// Command-W closes the keyboard here but removes the page in keyCommandRootExec. The two do not
// compete during editing, because keyCommands offers nothing while pIsEditing is set.
void VLNRootViewController::keyCommandTextViewExec(const ns::ObjectPtr& sender) {
    auto command = std::dynamic_pointer_cast<ui::KeyCommand>(sender);
    if (!command || !(command->modifierFlags() & ui::KeyModifierCommand)) return;
    auto& bar = VLNRootAccessoryServices::shared();
    // A key the search row has handled stops here, so it cannot also open the dictionary or close
    // the keyboard.
    if (bar.searchToolbarKeyCommandExec(command)) return;
    if (command->input() == u"d")
        bar.openDictionaryView();
    else if (command->input() == u"w")
        bar.closeKeyboard();
    else
        ns::Log("No rule for keyCommand = %@", command->input());
}

// ---- sizes and traits

void VLNRootViewController::willTransitionToSize(const ui::Size& size) {
    VLNRootAccessoryServices::shared().willTransitionToSize(size);
    // Only the width of the new size counts for the toolbar.
    updateToolbarForWidth_animated(size.width, true);
}

void VLNRootViewController::didTransitionToSize(const ui::Size& size) { VLNRootAccessoryServices::shared().didTransitionToSize(size); }

void VLNRootViewController::postTraitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    (void)previous;
    // The storage library is told by a direct call, before the observers of the notification hear
    // of the change.
    DXDockra::sharedKit()->traitCollectionDidChangeHandler(ns::Id());
    // Observers re-read the current traits; the previous ones are not an object to hand on here.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNTraitsCollectionDidChangeNotification, ns::Id(self()));
}
