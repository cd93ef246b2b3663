// The share sheet's views, its configuration table and the request it completes.
#include "Platform/UI/ShareComposeViewController.hpp"

#include "Platform/Text/Font.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/UI/Screen.hpp"

#include <cmath>

namespace ui {

namespace {

// Builds the share sheet as three stacked bands (title, text, configuration table) and tracks how
// its request ends. The views exist only after loadView has run, so methods that need them ask for
// view() first, while the placeholder text and the items are also kept in fields. The table draws
// from items_, which reloadConfigurationItems refills from the subclass, and a tap runs the item's
// handler. Post and Cancel both move requestState_ away from Open, and it never returns there.
constexpr double cTitleHeight = 44;
constexpr double cTableHeight = 88;
constexpr double cPlaceholderFontSize = 17;

// The placeholder fits itself to its text in the fixed metrics: one line as
// wide as the text, or as many lines of the offered width as the text needs.
class PlaceholderLabel final : public Label {
public:
    using Label::Label;
    // Adds up the advance of each code unit for the one-line width, then divides by the offered
    // width to get the lines. Word breaks play no part. A nil text measures like an empty one: no
    // width, one line high.
    Size sizeThatFits(const Size& size) const override {
        const auto shownFont = font() ? font() : Font::systemFontOfSize(cPlaceholderFontSize);
        const ns::String shown = text().value_or(ns::String());
        const std::u16string_view units = shown.view();
        const auto metrics = FontMetrics::current();
        double width = 0;
        for (ns::Integer index = 0; index < shown.length(); ++index) width += metrics->advanceOfCodeUnit(units, index, *shownFont);
        double lines = 1;
        // A text 250 wide offered 100 needs ceil(2.5) = 3 lines and reports a width of 100; with
        // numberOfLines at 2 it is capped to 2 lines. Zero lines means no cap, and an offered
        // width of zero leaves the text on one line.
        if (numberOfLines() != 1 && size.width > 0 && width > size.width) {
            lines = std::ceil(width / size.width);
            if (numberOfLines() > 1) lines = std::min(lines, static_cast<double>(numberOfLines()));
            width = size.width;
        }
        return {width, lines * metrics->lineHeight(*shownFont)};
    }
};

}  // namespace

std::shared_ptr<ShareComposeNavigationController> ShareComposeNavigationController::initWithRootViewController(
    const ViewControllerPtr& root) {
    auto navigation = std::make_shared<ShareComposeNavigationController>();
    if (root) navigation->setViewControllers_animated({root}, false);
    return navigation;
}

void ShareComposeViewController::loadView() {
    const Rect bounds = Screen::mainScreen().bounds();
    auto root = std::make_shared<View>(bounds);
    titleLabel_ = std::make_shared<Label>(MakeRect(0, 0, bounds.width(), cTitleHeight));
    titleLabel_->setText(title());
    root->addSubview(titleLabel_);

    // The text takes what the fixed bands leave: a height of 480 gives 480 - 44 - 88 = 348, and
    // the table starts at 392. Below 132 the text height stays at zero instead of going negative.
    const double textHeight = std::max(0.0, bounds.height() - cTitleHeight - cTableHeight);
    textView_ = std::make_shared<TextView>(MakeRect(0, cTitleHeight, bounds.width(), textHeight));
    root->addSubview(textView_);
    placeholderLabel_ = std::make_shared<PlaceholderLabel>(MakeRect(4, 8, 0, 20));
    placeholderLabel_->setNumberOfLines(0);
    placeholderLabel_->setText(placeholder_);
    textView_->addSubview(placeholderLabel_);

    table_ = std::make_shared<TableView>(MakeRect(0, cTitleHeight + textHeight, bounds.width(), cTableHeight));
    // shared_from_this needs the sheet to be owned by a shared_ptr already, so create it with
    // make_shared before its view loads.
    auto self = std::static_pointer_cast<ShareComposeViewController>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);
    root->addSubview(table_);
    // Set before the items are requested, so a configurationItems override that reads
    // contentText() finds the view in place.
    setView(root);
    reloadConfigurationItems();
}

std::shared_ptr<TextView> ShareComposeViewController::textView() {
    (void)view();
    return textView_;
}

void ShareComposeViewController::setContentText(const ns::String& text) {
    // textView() has to come first: it loads the view, which also creates the placeholder label
    // used on the next line.
    textView()->setText(text);
    placeholderLabel_->setHidden(text.length() > 0);
}

void ShareComposeViewController::setPlaceholder(const std::optional<ns::String>& text) {
    // Kept even when no label exists yet; loadView applies it later.
    placeholder_ = text;
    if (placeholderLabel_) placeholderLabel_->setText(text);
}

void ShareComposeViewController::reloadConfigurationItems() {
    items_ = configurationItems();
    if (table_) table_->reloadData();
}

void ShareComposeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The title is usually set once the views exist.
    titleLabel_->setText(title());
    // Typing may have changed the text without passing through setContentText, so the visibility
    // is worked out again here.
    placeholderLabel_->setHidden(textView_->text().length() > 0);
}

ns::Integer ShareComposeViewController::tableView_numberOfRowsInSection(TableView&, ns::Integer) {
    return static_cast<ns::Integer>(items_.size());
}

TableViewCellPtr ShareComposeViewController::tableView_cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= items_.size()) return nullptr;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, std::nullopt);
    cell->textLabel()->setText(items_[static_cast<std::size_t>(indexPath.row)]->title);
    cell->detailTextLabel()->setText(items_[static_cast<std::size_t>(indexPath.row)]->value);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void ShareComposeViewController::tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    table.deselectRowAtIndexPath_animated(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= items_.size()) return;
    // A copy: the action may reload the items.
    const auto item = items_[static_cast<std::size_t>(indexPath.row)];
    if (item->tapHandler) item->tapHandler();
}

bool ShareComposeViewController::tapConfigurationItemAtIndex(std::size_t index) {
    (void)view();
    if (index >= items_.size()) return false;
    // Sent through the table rather than straight to the handler, so it takes the table's own tap
    // path. The view was loaded above, which fills items_ before the bounds check.
    return table_->tapRowAtIndexPath({0, static_cast<ns::Integer>(index)});
}

void ShareComposeViewController::pushConfigurationViewController(const ViewControllerPtr& controller) {
    if (auto navigation = navigationController()) {
        navigation->pushViewController_animated(controller, false);
        return;
    }
    presentViewController_animated_completion(controller, false, nullptr);
}

void ShareComposeViewController::popConfigurationViewController() {
    // Makes the same choice as the push, so a screen is removed the way it was shown as long as
    // the sheet's navigation controller has not changed in between.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(false);
        return;
    }
    if (presentedViewController()) dismissViewControllerAnimated_completion(false, nullptr);
}

std::optional<ns::String> ShareComposeViewController::extensionBundleIdentifier() const {
    // An identifier that was set wins over the bundle's; resetting it to nil brings the bundle's
    // back.
    if (bundleIdentifier_) return bundleIdentifier_;
    auto bundle = ns::Bundle::mainBundle();
    return bundle ? bundle->bundleIdentifier() : std::nullopt;
}

bool ShareComposeViewController::tapPost() {
    // True only says that didSelectPost ran. An override that does not call the base leaves the
    // request Open, and a further tap then posts again.
    if (requestState_ != RequestState::Open || !isContentValid()) return false;
    didSelectPost();
    return true;
}

void ShareComposeViewController::didSelectPost() {
    // Only an Open request can change, so the first outcome stands: a cancel after a completed
    // post leaves it Completed.
    if (requestState_ == RequestState::Open) requestState_ = RequestState::Completed;
}

void ShareComposeViewController::didSelectCancel() {
    if (requestState_ == RequestState::Open) requestState_ = RequestState::Cancelled;
}

}  // namespace ui
