// The share sheet an extension shows for text shared from another app: a
// title, a text view with the shared text and a placeholder, Post and Cancel,
// and a table of configuration items (one row per item: title and value).
// Subclasses decide whether the content is valid, which items to show and
// what Post does; the base's post and cancel complete the extension request.
//
// The sheet sits in a navigation controller of its own kind, whose bar can be
// coloured; configuration screens are pushed onto it.
//
// Example:
//   auto sheet = std::make_shared<MySheet>();
//   auto navigation = ui::ShareComposeNavigationController::initWithRootViewController(sheet);
//   sheet->setContentText(u"shared text");
//   navigation->beginAppearanceTransition(true, false);   // loads and shows the sheet
//   navigation->endAppearanceTransition();
//   sheet->tapPost();   // false while the content is not valid
#pragma once

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ViewController.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace ui {

// One row of the sheet's configuration table; a tap runs its action.
class ShareConfigurationItem final : public ns::Object {
public:
    ns::String title;
    ns::String value;
    std::function<void()> tapHandler;

    ns::String className() const override { return u"SLComposeSheetConfigurationItem"; }
};
using ShareConfigurationItemPtr = std::shared_ptr<ShareConfigurationItem>;

// The navigation controller around a share sheet: its bar is a view whose
// tint and background colours the sheet may set.
class ShareComposeNavigationController final : public NavigationController {
public:
    static std::shared_ptr<ShareComposeNavigationController> initWithRootViewController(const ViewControllerPtr& root);
    const ViewPtr& navigationBar() const { return navigationBar_; }

    ns::String className() const override { return u"UINavigationController"; }

private:
    ViewPtr navigationBar_ = std::make_shared<View>(Rect{{0, 0}, {320, 44}});
};

class ShareComposeViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    enum class RequestState { Open, Completed, Cancelled };

    // The sheet's views: title label, text view, the placeholder label inside
    // the text view (shown while the text is empty) and the configuration table.
    void loadView() override;
    // Shows the current title, and the placeholder while the text is empty.
    void viewWillAppear(bool animated) override;

    // ---- what subclasses decide
    // Post is enabled exactly while this answers YES; the base answers YES.
    virtual bool isContentValid() { return true; }
    // The rows of the configuration table; the base has none.
    virtual std::vector<ShareConfigurationItemPtr> configurationItems() { return {}; }
    // The base completes the extension request.
    virtual void didSelectPost();
    // The base cancels the extension request.
    virtual void didSelectCancel();

    // ---- what the base offers
    std::shared_ptr<TextView> textView();
    ns::String contentText() { return textView()->text(); }
    void setContentText(const ns::String& text);
    std::optional<ns::String> placeholder() const { return placeholder_; }
    void setPlaceholder(const std::optional<ns::String>& text);
    // Asks configurationItems() again and shows them.
    void reloadConfigurationItems();
    const std::vector<ShareConfigurationItemPtr>& shownConfigurationItems() const { return items_; }
    // Pushes onto the sheet's navigation controller (presents it without one).
    void pushConfigurationViewController(const ViewControllerPtr& controller);
    // Back from a pushed configuration screen.
    void popConfigurationViewController();

    // The extension's bundle identifier: the main bundle's (an extension
    // process runs with its own bundle as the main one) unless one was set;
    // nil when neither says.
    std::optional<ns::String> extensionBundleIdentifier() const;
    void setExtensionBundleIdentifier(const std::optional<ns::String>& identifier) { bundleIdentifier_ = identifier; }

    RequestState requestState() const { return requestState_; }

    // ---- the user's input
    // Post when enabled; NO (and nothing happens) while the content is not valid.
    bool tapPost();
    void tapCancel() { didSelectCancel(); }
    // A tap on a configuration row; NO outside the rows.
    bool tapConfigurationItemAtIndex(std::size_t index);

    // The table's rows are the configuration items.
    ns::Integer tableView_numberOfRowsInSection(TableView&, ns::Integer) override;
    TableViewCellPtr tableView_cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;

    ns::String className() const override { return u"SLComposeServiceViewController"; }

private:
    std::shared_ptr<TextView> textView_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> placeholderLabel_;
    std::shared_ptr<TableView> table_;
    std::optional<ns::String> placeholder_;
    std::vector<ShareConfigurationItemPtr> items_;
    std::optional<ns::String> bundleIdentifier_;
    RequestState requestState_ = RequestState::Open;
};

}  // namespace ui
