// The text container's geometry and its effect on the layout.
#include "Platform/Text/TextContainer.hpp"

#include "Platform/Text/LayoutManager.hpp"

namespace ui {

void TextContainer::setSize(ns::Size size) {
    if (size == size_) return;
    const bool widthChanged = size.width != size_.width;
    size_ = size;
    // Lines depend only on the width: the height does not cut the text off.
    if (widthChanged) geometryChanged();
}

void TextContainer::setLineFragmentPadding(double padding) {
    if (padding == lineFragmentPadding_) return;
    lineFragmentPadding_ = padding;
    geometryChanged();
}

void TextContainer::geometryChanged() {
    if (auto manager = layoutManager_.lock()) manager->textContainerChangedGeometry(*this);
}

}  // namespace ui
