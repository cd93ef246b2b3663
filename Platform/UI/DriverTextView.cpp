// The driver's work on text views: editing begins and ends (the keyboard
// shows and hides), typing and deleting one keystroke at a time, the
// selection, and the edit menu at the selection.
#include "Platform/UI/Driver.hpp"

#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/TextView.hpp"

namespace ui::testing {

bool Driver::showKeyboard(const std::shared_ptr<TextView>& view) {
    return deliver([&] { return view && view->becomeFirstResponder(); });
}

bool Driver::hideKeyboard() {
    return deliver([&] {
        auto current = Responder::currentFirstResponder();
        return !current || current->resignFirstResponder();
    });
}

bool Driver::typeText(const std::shared_ptr<TextView>& view, const ns::String& text) {
    if (!view || !view->isEditable()) return false;
    if (!view->isFirstResponder() && !showKeyboard(view)) return false;
    ns::Integer length = text.length();
    for (ns::Integer i = 0; i < length;) {
        // One keystroke per composed character (an emoji, a letter with its marks).
        ns::Range key = text.rangeOfComposedCharacterSequenceAtIndex(i);
        ns::String typed = text.substringWithRange(key);
        if (!deliver([&] {
                view->insertText(typed);
                return true;
            }))
            return false;
        i = key.max();
    }
    return true;
}

bool Driver::deleteBackward(const std::shared_ptr<TextView>& view, int times) {
    if (!view || !view->isEditable()) return false;
    if (!view->isFirstResponder() && !showKeyboard(view)) return false;
    for (int i = 0; i < times; ++i) deliver([&] {
            view->deleteBackward();
            return true;
        });
    return true;
}

bool Driver::select(const std::shared_ptr<TextView>& view, ns::Range range) {
    return deliver([&] {
        if (!view || !view->isSelectable()) return false;
        view->setSelectedRange(range);
        return true;
    });
}

bool Driver::showEditMenu(const std::shared_ptr<TextView>& view) {
    return deliver([&] {
        if (!view) return false;
        auto menu = MenuController::sharedMenuController();
        menu->setTargetRect_inView(view->firstRectForRange(view->selectedTextRange()), view);
        menu->setMenuVisible_animated(true, true);
        return menu->isMenuVisible();
    });
}

bool Driver::hideEditMenu() {
    return deliver([&] {
        MenuController::sharedMenuController()->setMenuVisible_animated(false, true);
        return true;
    });
}

}  // namespace ui::testing
