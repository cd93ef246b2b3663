// The text container: the region a layout manager fills with line fragments,
// its size and the padding at both ends of every line.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>

namespace ui {

class LayoutManager;

class TextContainer : public ns::Object {
public:
    static constexpr double cDefaultLineFragmentPadding = 5.0;
    // A height that never ends the text, for containers that grow with it.
    static constexpr double cUnboundedHeight = 10000000.0;

    TextContainer() = default;
    explicit TextContainer(ns::Size size) : size_(size) {}
    ns::String className() const override { return u"NSTextContainer"; }

    ns::Size size() const { return size_; }
    // A new width or padding invalidates the layout of the text in it.
    void setSize(ns::Size size);
    double lineFragmentPadding() const { return lineFragmentPadding_; }
    void setLineFragmentPadding(double padding);
    bool widthTracksTextView() const { return widthTracksTextView_; }
    void setWidthTracksTextView(bool flag) { widthTracksTextView_ = flag; }
    bool heightTracksTextView() const { return heightTracksTextView_; }
    void setHeightTracksTextView(bool flag) { heightTracksTextView_ = flag; }

    std::shared_ptr<LayoutManager> layoutManager() const { return layoutManager_.lock(); }
    // Set by the layout manager that the container is added to.
    void setLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager) { layoutManager_ = layoutManager; }

private:
    void geometryChanged();

    ns::Size size_{cUnboundedHeight, cUnboundedHeight};
    double lineFragmentPadding_ = cDefaultLineFragmentPadding;
    bool widthTracksTextView_ = false;
    bool heightTracksTextView_ = false;
    std::weak_ptr<LayoutManager> layoutManager_;
};

using TextContainerPtr = std::shared_ptr<TextContainer>;

}  // namespace ui
