// Layout constraints as records: item, attribute, relation, other item,
// attribute, multiplier, constant and priority, made one by one or from the
// visual format language ("H:|[indicator]|", "V:[indicator]-(56)-|"). The
// headless model keeps them on the view that owns them; it does not solve
// them into frames.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/UI/View.hpp"

#include <map>
#include <memory>
#include <vector>

namespace ui {

enum class LayoutAttribute { NotAnAttribute = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Leading = 5, Trailing = 6,
                             Width = 7, Height = 8, CenterX = 9, CenterY = 10 };
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

class LayoutConstraint final : public ns::Object {
public:
    static constexpr float RequiredPriority = 1000;

    static LayoutConstraintPtr constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        const ViewPtr& item, LayoutAttribute attribute, LayoutRelation relation, const ViewPtr& toItem,
        LayoutAttribute toAttribute, double multiplier, double constant);
    // Parses a visual format. `metrics` names numbers, `views` names views.
    // Raises NSInvalidArgumentException for a format it cannot parse, an
    // unknown name, or "|" on a view without a superview, as the platform does.
    static std::vector<LayoutConstraintPtr> constraintsWithVisualFormat_options_metrics_views(
        const ns::String& format, unsigned options, const ns::Dictionary& metrics,
        const std::map<ns::String, ViewPtr>& views);

    ViewPtr firstItem() const { return first_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    ViewPtr secondItem() const { return second_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }
    float priority() const { return priority_; }
    void setPriority(float priority) { priority_ = priority; }
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    ns::String className() const override { return u"NSLayoutConstraint"; }
    // "first.attribute == second.attribute * m + c", with the items' class names.
    ns::String description() const override;

private:
    std::weak_ptr<View> first_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation_ = LayoutRelation::Equal;
    std::weak_ptr<View> second_;
    LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
    float priority_ = RequiredPriority;
    bool active_ = false;
};

}  // namespace ui
