/*
 * Creates a button's extra dictionary when it is first asked for.
 */
#include "Dockra/UI/DXButton.hpp"

ns::Dictionary& DXButton::pExtra() {
    if (!pExtraMutable_) pExtraMutable_.emplace();
    return *pExtraMutable_;
}
