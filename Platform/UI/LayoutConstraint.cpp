/*
 * Builds constraint records, either straight from their parts or by parsing a visual format, and
 * prints them. The parser walks one string with a single cursor: its main loop reads connections
 * and views in turn, remembers the previous view, and appends constraints for the gaps and sizes
 * it meets. Both routes go through the same factory method. The first error raises an exception,
 * so a caller gets the complete list or nothing.
 */
#include "Platform/UI/LayoutConstraint.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <cctype>
#include <optional>
#include <string>

namespace ui {

LayoutConstraintPtr LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
    const ViewPtr& item, LayoutAttribute attribute, LayoutRelation relation, const ViewPtr& toItem,
    LayoutAttribute toAttribute, double multiplier, double constant) {
    auto c = std::make_shared<LayoutConstraint>();
    c->first_ = item;
    c->firstAttribute_ = attribute;
    c->relation_ = relation;
    c->second_ = toItem;
    // Without a second item the constraint is a plain constant, so the attribute passed in is
    // dropped.
    c->secondAttribute_ = toItem ? toAttribute : LayoutAttribute::NotAnAttribute;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    return c;
}

namespace {

const char* attributeName(LayoutAttribute a) {
    static const char* names[] = {"notAnAttribute", "left", "right", "top", "bottom", "leading", "trailing",
                                  "width", "height", "centerX", "centerY"};
    // The enumerator's value is the index, so the names must stay in the order of LayoutAttribute,
    // from 0 for NotAnAttribute to 10 for CenterY.
    return names[static_cast<int>(a)];
}

// The spacing "-" stands for: between siblings, and to the superview's edge.
constexpr double kStandardSpacing = 8;
constexpr double kStandardSuperviewSpacing = 20;

// One parsed condition such as ">=40@750". After parsing, either the constant or the view is set;
// the relation and priority keep their defaults when the format leaves them out.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    std::optional<double> constant;  // a number or a metric
    ViewPtr view;                    // or a view (sizes only)
    float priority = LayoutConstraint::RequiredPriority;
};

// Reads one visual format; every constraint it implies is appended to `out`.
class VisualFormat {
public:
    // The text is copied, but metrics and views are held by reference and must outlive the parser.
    VisualFormat(const ns::String& format, const ns::Dictionary& metrics, const std::map<ns::String, ViewPtr>& views)
        : text_(format.UTF8String()), metrics_(metrics), views_(views) {}

    // For "H:|-[a]-8-[b(>=40)]|" the result is, in order: a.leading == superview.leading + 20,
    // b.width >= 40, b.leading == a.trailing + 8, superview.trailing == b.trailing + 0. A view's
    // size conditions come before its gap because parseView appends them while reading the
    // brackets.
    std::vector<LayoutConstraintPtr> parse() {
        if (text_.rfind("H:", 0) == 0 || text_.rfind("V:", 0) == 0) {
            vertical_ = text_[0] == 'V';
            at_ = 2;
        }
        bool fromSuperview = accept('|');
        // Three states matter here: no value means the views touch, an empty list means a lone "-"
        // with standard spacing, and a filled list holds the written conditions.
        std::optional<std::vector<Predicate>> connection;
        ViewPtr previous;
        while (!atEnd()) {
            if (peek('-')) connection = parseConnection();
            if (accept('[')) {
                ViewPtr view = parseView();
                std::vector<Predicate> spacing = connection ? *connection : std::vector<Predicate>{};
                if (fromSuperview) {
                    // A lone "-" after "|" gives 20, and no connection at all gives 0. The order
                    // of these two checks matters, since the second one looks only at whether the
                    // list is still empty.
                    if (connection && spacing.empty()) spacing.push_back(standard(kStandardSuperviewSpacing));
                    if (spacing.empty()) spacing.push_back(standard(0));
                    for (auto& p : spacing) add(view, leadingEdge(), p.relation, superviewOf(view), leadingEdge(), p);
                } else if (previous) {
                    if (connection && spacing.empty()) spacing.push_back(standard(kStandardSpacing));
                    if (spacing.empty()) spacing.push_back(standard(0));
                    // The new view is the first item and the previous one the second, so a
                    // positive constant pushes the new view further along the axis.
                    for (auto& p : spacing) add(view, leadingEdge(), p.relation, previous, trailingEdge(), p);
                } else if (connection) {
                    fail("a connection needs a view or \"|\" before it");
                }
                previous = view;
                fromSuperview = false;
                // A connection counts for one gap only; left set, it would also be applied to the
                // next one.
                connection.reset();
            } else if (accept('|')) {
                if (!previous) fail("\"|\" at the end needs a view before it");
                std::vector<Predicate> spacing = connection ? *connection : std::vector<Predicate>{};
                if (connection && spacing.empty()) spacing.push_back(standard(kStandardSuperviewSpacing));
                if (spacing.empty()) spacing.push_back(standard(0));
                // Here the superview is the first item, so that a positive constant is again an
                // inset: "[a]-8-|" gives superview.trailing == a.trailing + 8.
                for (auto& p : spacing) add(superviewOf(previous), trailingEdge(), p.relation, previous, trailingEdge(), p);
                connection.reset();
                if (!atEnd()) fail("nothing may follow the closing \"|\"");
            } else {
                fail("expected a view or \"|\"");
            }
        }
        if (connection) fail("a connection must end at a view or \"|\"");
        if (!previous) fail("no view in the format");
        return out_;
    }

private:
    LayoutAttribute leadingEdge() const { return vertical_ ? LayoutAttribute::Top : LayoutAttribute::Leading; }
    LayoutAttribute trailingEdge() const { return vertical_ ? LayoutAttribute::Bottom : LayoutAttribute::Trailing; }
    LayoutAttribute size() const { return vertical_ ? LayoutAttribute::Height : LayoutAttribute::Width; }

    static Predicate standard(double constant) {
        Predicate p;
        p.constant = constant;
        return p;
    }

    [[noreturn]] void fail(const char* reason) const {
        // The message shows the format with a caret on the line below it, indented by the cursor's
        // byte offset, so it points to where reading stopped.
        std::string message = std::string("Unable to parse constraint format: ") + reason + "\n" + text_ + "\n" +
                              std::string(at_, ' ') + "^";
        ns::Exception::raise(ns::NSInvalidArgumentException, ns::String(message));
    }

    // Skipping spaces first lets a format with trailing blanks end normally.
    bool atEnd() {
        skipSpaces();
        return at_ >= text_.size();
    }
    void skipSpaces() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    }
    bool peek(char c) {
        skipSpaces();
        return at_ < text_.size() && text_[at_] == c;
    }
    bool accept(char c) {
        if (!peek(c)) return false;
        ++at_;
        return true;
    }
    void expect(char c) {
        if (!accept(c)) fail("unexpected character");
    }

    std::string identifier() {
        skipSpaces();
        // The cast to unsigned char below is needed because isalnum is undefined for negative char
        // values, which bytes of non-ASCII UTF-8 text can have.
        size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
        if (start == at_) fail("expected a name");
        return text_.substr(start, at_ - start);
    }

    // Returns no value, with only spaces consumed, when no number starts here, so that parseObject
    // can try a name instead. A minus sign counts only as the first character: in "-8-" the
    // opening hyphen is already consumed, and the closing one ends the number.
    std::optional<double> number() {
        skipSpaces();
        size_t start = at_;
        while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                                      (at_ == start && text_[at_] == '-')))
            ++at_;
        if (start == at_) return std::nullopt;
        // stod throws for text without digits, such as a lone "."; the catch turns that into the
        // same format exception as other errors.
        try {
            return std::stod(text_.substr(start, at_ - start));
        } catch (...) {
            fail("bad number");
        }
    }

    // A number or a metric name; a view name too when views are allowed.
    void parseObject(Predicate& p, bool allowView) {
        if (auto n = number()) {
            p.constant = *n;
            return;
        }
        std::string name = identifier();
        // Metrics are looked up before views, so a numeric metric hides a view of the same name.
        ns::Id metric = metrics_.objectForKey(ns::String(name));
        if (metric.isNumber()) {
            p.constant = metric.doubleValue();
            return;
        }
        auto view = views_.find(ns::String(name));
        if (allowView && view != views_.end()) {
            p.view = view->second;
            return;
        }
        fail("unknown metric or view name");
    }

    Predicate parsePredicate(bool allowView) {
        Predicate p;
        skipSpaces();
        // Without an operator the relation stays Equal, so "(40)" and "(==40)" mean the same.
        if (text_.compare(at_, 2, "==") == 0) {
            at_ += 2;
        } else if (text_.compare(at_, 2, "<=") == 0) {
            p.relation = LayoutRelation::LessThanOrEqual;
            at_ += 2;
        } else if (text_.compare(at_, 2, ">=") == 0) {
            p.relation = LayoutRelation::GreaterThanOrEqual;
            at_ += 2;
        }
        parseObject(p, allowView);
        if (accept('@')) {
            // The priority may be a number or a metric. Views are refused here, which guarantees
            // that the constant read below is set.
            Predicate priority;
            parseObject(priority, false);
            p.priority = static_cast<float>(*priority.constant);
        }
        return p;
    }

    // "(p, p…)" or a lone number or metric.
    std::vector<Predicate> parsePredicates(bool allowView) {
        std::vector<Predicate> list;
        if (accept('(')) {
            do {
                list.push_back(parsePredicate(allowView));
            } while (accept(','));
            expect(')');
        } else {
            list.push_back(parsePredicate(allowView));
        }
        return list;
    }

    // "-" alone (standard spacing, an empty list) or "-predicates-".
    std::vector<Predicate> parseConnection() {
        expect('-');
        // Only looks ahead: the "[" or "|" stays in place for the main loop to consume.
        if (peek('[') || peek('|')) return {};
        // A gap cannot be measured against another view, so view names are refused.
        auto list = parsePredicates(false);
        expect('-');
        return list;
    }

    ViewPtr parseView() {
        std::string name = identifier();
        auto found = views_.find(ns::String(name));
        // A null entry in the map counts as an unknown name, so the code below can use the view
        // without checking.
        if (found == views_.end() || !found->second) fail("unknown view name");
        ViewPtr view = found->second;
        if (peek('(')) {
            for (auto& p : parsePredicates(true)) {
                // "[a(==b)]" becomes a.width == b.width * 1 + 0. The priority is passed separately
                // because standard(0) carries the required one, which would otherwise replace what
                // the format asked for.
                if (p.view)
                    add(view, size(), p.relation, p.view, size(), standard(0), p.priority);
                else
                    add(view, size(), p.relation, nullptr, LayoutAttribute::NotAnAttribute, p);
            }
        }
        expect(']');
        return view;
    }

    ViewPtr superviewOf(const ViewPtr& view) {
        // Looked up while parsing, so the view must already be in its superview when the format is
        // read.
        ViewPtr superview = view->superview();
        if (!superview) fail("\"|\" needs the view to have a superview");
        return superview;
    }

    // Gaps and sizes differ only in the items, attributes and constant, so the multiplier is fixed
    // at 1. A priority given explicitly wins over the predicate's own.
    void add(const ViewPtr& first, LayoutAttribute a, LayoutRelation relation, const ViewPtr& second,
             LayoutAttribute b, const Predicate& p, std::optional<float> priority = std::nullopt) {
        auto c = LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
            first, a, relation, second, b, 1, p.constant.value_or(0));
        c->setPriority(priority.value_or(p.priority));
        out_.push_back(c);
    }

    std::string text_;
    size_t at_ = 0;
    bool vertical_ = false;
    const ns::Dictionary& metrics_;
    const std::map<ns::String, ViewPtr>& views_;
    std::vector<LayoutConstraintPtr> out_;
};

}  // namespace

std::vector<LayoutConstraintPtr> LayoutConstraint::constraintsWithVisualFormat_options_metrics_views(
    const ns::String& format, unsigned, const ns::Dictionary& metrics, const std::map<ns::String, ViewPtr>& views) {
    return VisualFormat(format, metrics, views).parse();
}

ns::String LayoutConstraint::description() const {
    // The items are held weakly, so either may be gone by now: a missing first item prints as
    // "nil", and a missing second one gives the short form with just the constant.
    auto first = firstItem();
    auto second = secondItem();
    ns::String left = ns::stringWithFormat("%@.%s", first ? first->className() : ns::String(u"nil"),
                                           attributeName(firstAttribute_));
    const char* op = relation_ == LayoutRelation::Equal ? "==" : (relation_ == LayoutRelation::LessThanOrEqual ? "<=" : ">=");
    if (!second) return ns::stringWithFormat("%@ %s %g", left, op, constant_);
    return ns::stringWithFormat("%@ %s %@.%s * %g + %g", left, op, second->className(), attributeName(secondAttribute_),
                                multiplier_, constant_);
}

}  // namespace ui
