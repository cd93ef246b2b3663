// VoiceOver's three-finger scroll: a responder that can scroll by it (a
// pager moving between pages, say) takes this interface too. The scroll is
// offered along the responder chain from the element VoiceOver rests on
// until one responder scrolls (Driver::accessibilityScroll).
//
// Example:
//   class Pages : public ui::ViewController, public ui::AccessibilityScrolling {
//       bool accessibilityScroll(ui::AccessibilityScrollDirection direction) override;
//   };
#pragma once

namespace ui {

// The directions as the platform numbers them.
enum AccessibilityScrollDirection : int {
    AccessibilityScrollDirectionRight = 1,
    AccessibilityScrollDirectionLeft = 2,
    AccessibilityScrollDirectionUp = 3,
    AccessibilityScrollDirectionDown = 4,
    AccessibilityScrollDirectionNext = 5,
    AccessibilityScrollDirectionPrevious = 6,
};

class AccessibilityScrolling {
public:
    virtual ~AccessibilityScrolling() = default;
    // True when it scrolled; false passes the scroll on along the chain.
    virtual bool accessibilityScroll(AccessibilityScrollDirection direction) = 0;
};

}  // namespace ui
