// The login form: fields, Return and clear rules, the Connect row and the test.
#include "Dockra/UI/DXServerLoginViewController.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"

namespace {

// Takes a login from typing to the outcome of a connection test that a subclass supplies. Edits
// refresh the Connect row, and both Return in the password field and a tap on that row lead
// through scheduleConnect() to connect(). There testNumber_ ties a completion to its test: raising
// the number makes an older completion drop out silently, while testing_ tells whether a result is
// still awaited. The owner's callbacks are handed to the dismissal as its completion, and the
// callbacks posted for later hold the form weakly.
constexpr double kRowHeight = 44;
// The fields stack from here in steps of kRowHeight: server at 35, user at 79, password at 123.
constexpr double kFirstRowTop = 35;
const ns::String kHttpsPrefix = u"https://";

}  // namespace

DXServerLoginViewController::DXServerLoginViewController() : DXTableViewController(ui::TableViewStyle::Grouped) {}

DXServerLoginViewController::~DXServerLoginViewController() = default;

// Builds a field and its clear button side by side. In a table 320 wide the field starts at 15 and
// is 320 - 15 - 44 = 261 wide, so it ends at 276, where the button begins.
std::shared_ptr<ui::TextField> DXServerLoginViewController::makeField(const ns::String& identifier, double top) {
    auto table = tableView();
    const double width = table->bounds().size.width;
    auto field = std::make_shared<ui::TextField>(ui::Rect{{15, top}, {width - 15 - kRowHeight, kRowHeight}});
    field->setAccessibilityIdentifier(identifier);
    field->setDelegate(self());
    field->addTarget_action_forControlEvents(self(), u"onTextFieldValueChange:", ui::ControlEventEditingChanged);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // The field's clear button, beside it: it asks textFieldShouldClear first.
    auto clear = ui::Button::buttonWithType(ui::ButtonType::System);
    clear->setFrame({{width - kRowHeight, top}, {kRowHeight, kRowHeight}});
    clear->setAccessibilityIdentifier(ns::String("clear:").stringByAppendingString(identifier));
    // The form owns the button through fields_, so a strong capture in the button's handler would
    // keep the form alive in a cycle.
    std::weak_ptr<DXServerLoginViewController> weak = self();
    std::weak_ptr<ui::TextField> weakField = field;
    clear->addHandler_forControlEvents(
        [weak, weakField](ui::Control&) {
            auto form = weak.lock();
            auto cleared = weakField.lock();
            // A false answer means that the text must stay as the delegate left it, which is how
            // the server field keeps its prefix.
            if (!form || !cleared || !form->textFieldShouldClear(*cleared)) return;
            cleared->setText(ns::String());
            form->updateConnectButton();
        },
        ui::ControlEventTouchUpInside);
    table->addSubview(field);
    table->addSubview(clear);
    fields_.push_back(field);
    fields_.push_back(clear);
    return field;
}

// The base class runs first because makeField() reads the table's bounds and adds subviews to it.
void DXServerLoginViewController::loadView() {
    DXTableViewController::loadView();
    auto server = makeField(u"server", kFirstRowTop);
    auto user = makeField(u"user", kFirstRowTop + kRowHeight);
    auto password = makeField(u"password", kFirstRowTop + 2 * kRowHeight);
    password->setSecureTextEntry(true);
    pServerTextField_ = server;
    pUserTextField_ = user;
    pPasswordTextField_ = password;
    // This label is never added to a view, so connectLabel_ is what keeps it alive behind the weak
    // pConnectLabel_.
    connectLabel_ = std::make_shared<ui::Label>();
    pConnectLabel_ = connectLabel_;
}

void DXServerLoginViewController::viewDidLoad() {
    DXTableViewController::viewDidLoad();
    registerAction(u"onTextFieldValueChange:", &DXServerLoginViewController::onTextFieldValueChange);
    registerAction(u"onCancelButtonTap:", &DXServerLoginViewController::onCancelButtonTap);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem_target_action(
        ui::BarButtonSystemItem::Cancel, self(), ns::String(u"onCancelButtonTap:")));
}

void DXServerLoginViewController::viewWillAppear(bool animated) {
    DXTableViewController::viewWillAppear(animated);
    localize();
    updateConnectButton();
}

// Needs loadView() to have run, since the fields and the label are used without a null check. The
// label holds the Connect title, and the row's cell, if there is one, gets a copy of it.
void DXServerLoginViewController::localize() {
    pServerTextField()->setPlaceholder(DXLocalizedString(u"DX_TFHint_ServerAddress"));
    pUserTextField()->setPlaceholder(DXLocalizedString(u"DX_TFHint_Username"));
    pPasswordTextField()->setPlaceholder(DXLocalizedString(u"DX_TFHint_Password"));
    pConnectLabel()->setText(DXLocalizedString(u"DX_BTN_Connect"));
    if (auto cell = connectCell()) cell->textLabel()->setText(pConnectLabel()->text());
}

// A field that does not exist yet counts as empty, so this can be asked before the view is loaded.
bool DXServerLoginViewController::allFieldsAreFilled() const {
    auto filled = [](const std::shared_ptr<ui::TextField>& field) { return field && field->text().length() > 0; };
    return filled(pServerTextField()) && filled(pUserTextField()) && filled(pPasswordTextField());
}

// Section 1, row 0 is the Connect row. Before the view is loaded the result is null, and callers
// must check for that.
ui::TableViewCellPtr DXServerLoginViewController::connectCell() {
    return isViewLoaded() ? tableView()->displayRowAtIndexPath({1, 0}) : nullptr;
}

// Dims the row to 0.4 and blocks its touches until all three fields have text. Code that sets a
// field's text itself calls this directly afterwards.
void DXServerLoginViewController::updateConnectButton() {
    auto cell = connectCell();
    if (!cell) return;
    const bool filled = allFieldsAreFilled();
    cell->setAlpha(filled ? 1.0 : cDisabledAlpha);
    cell->setUserInteractionEnabled(filled);
}

void DXServerLoginViewController::onTextFieldValueChange(const ns::ObjectPtr&) { updateConnectButton(); }

// Dismisses the navigation controller around the form if there is one, else the form itself.
void DXServerLoginViewController::dismissThen(ns::Block<void()> then) {
    std::shared_ptr<ui::ViewController> shown = navigationController();
    if (!shown) shown = self();
    shown->dismissViewControllerAnimated_completion(true, std::move(then));
}

void DXServerLoginViewController::onCancelButtonTap(const ns::ObjectPtr&) {
    // The running test ends with the form: neither outcome is reported, and
    // its waiting alert goes too instead of staying over the screen below.
    cancelConnectionTest();
    // Raised after the cancel so that a completion still on its way no longer matches. If test 1
    // was running, the number becomes 2 and the result of 1 is dropped.
    ++testNumber_;
    testing_ = false;
    if (auto alert = std::move(pAuthorizingAlertView_)) alert->dismissAnimated(false);
    std::weak_ptr<DXServerLoginViewController> weak = self();
    dismissThen([weak] {
        if (auto form = weak.lock()) form->didCancel();
    });
}

void DXServerLoginViewController::didCancel() {
    if (pDidCancelCallback_) pDidCancelCallback_();
}

void DXServerLoginViewController::moveFocusFromTextField_toTextField(ui::TextField& from, ui::TextField& to) {
    from.resignFirstResponder();
    to.becomeFirstResponder();
}

// At most one field has the focus, so the search ends at the first one found.
void DXServerLoginViewController::hideKeyboard() {
    for (const auto& field : {pServerTextField(), pUserTextField(), pPasswordTextField()}) {
        if (field && field->isFirstResponder()) {
            field->resignFirstResponder();
            return;
        }
    }
}

void DXServerLoginViewController::scheduleConnect() {
    // Held weakly, so a form released during the delay is not kept alive and no test starts for
    // it.
    std::weak_ptr<DXServerLoginViewController> weak = self();
    DXDispatcher::dispatchAfter_block(cConnectDelay, [weak] {
        if (auto form = weak.lock()) form->connect();
    });
}

// ---- the test ------------------------------------------------------------------------------------

void DXServerLoginViewController::connect() {
    const std::string server = pServerTextField()->text().UTF8String();
    const std::string user = pUserTextField()->text().UTF8String();
    const sec::SecretData password(pPasswordTextField()->text().UTF8String());
    // One test at a time: the one before may no longer report.
    cancelConnectionTest();
    // The completion below keeps this number and reports only while it is still the current one.
    const unsigned number = ++testNumber_;
    testing_ = true;
    std::weak_ptr<DXServerLoginViewController> weak = self();
    // The values are captured as read above, so edits made during the test do not change what a
    // success hands on.
    startConnectionTest(server, user, password, [weak, number, server, user, password](const ns::ErrorPtr& error) {
        auto form = weak.lock();
        if (!form || form->testNumber_ != number) return;
        form->testing_ = false;
        form->lastError_ = error;
        // Taken out of the member before either branch, so the form no longer refers to a finished
        // test's alert. It is null if the alert was already closed or never shown, hence the
        // checks below.
        auto alert = std::move(form->pAuthorizingAlertView_);
        if (error) {
            if (alert) alert->dismissAnimated(false);
            form->showAuthorizingErrorAlertWithError(error);
            form->didFailToConnectWithError(error);
            return;
        }
        if (alert) alert->dismissAnimated(true);
        form->didConnectWithHost_user_pass(server, user, password);
    });
    // startConnectionTest() may have completed before returning; testing_ is then false, and an
    // alert shown now would have no completion left to dismiss it.
    if (testNumber_ == number && testing_) showAuthorizingAlert();
}

void DXServerLoginViewController::showAuthorizingAlert() {
    std::weak_ptr<DXServerLoginViewController> weak = self();
    pAuthorizingAlertView_ = NYXAlertView_DXAdditions::showAuthorizingStorageAlertWithCompletion([weak](ns::Object&, ns::Integer) {
        auto form = weak.lock();
        if (!form) return;
        form->pAuthorizingAlertView_ = nullptr;
        // When the button only hides the alert, testing_ and testNumber_ stay as they are and the
        // result is still reported later.
        if (!form->alertButtonCancelsTest()) return;
        // Neither outcome of the cancelled test is reported.
        form->cancelConnectionTest();
        // Same order as in onCancelButtonTap(): stop the test first, then make its number stale.
        ++form->testNumber_;
        form->testing_ = false;
    });
}

void DXServerLoginViewController::showAuthorizingErrorAlertWithError(const ns::ErrorPtr& error) {
    NYXAlertView_DXAdditions::showAuthorizingStorageErrorAlertWithCompletion_andError(nullptr, error);
}

void DXServerLoginViewController::didFailToConnectWithError(const ns::ErrorPtr& error) {
    DXLogError("Error while authorizing: %@", error->localizedDescription());
}

// The connect callback is looked up only when the dismissal completes; if the form is gone or no
// callback is set by then, nothing is called.
void DXServerLoginViewController::didConnectWithHost_user_pass(const std::string& host, const std::string& user,
                                                              const sec::SecretData& password) {
    std::weak_ptr<DXServerLoginViewController> weak = self();
    dismissThen([weak, host, user, password] {
        auto form = weak.lock();
        if (form && form->pDidConnectCallback_) form->pDidConnectCallback_(host, user, password);
    });
}

// ---- text fields ------------------------------------------------------------------------------------

bool DXServerLoginViewController::textFieldShouldReturn(ui::TextField& field) {
    auto server = pServerTextField();
    auto user = pUserTextField();
    auto password = pPasswordTextField();
    if (&field == server.get()) moveFocusFromTextField_toTextField(field, *user);
    else if (&field == user.get()) moveFocusFromTextField_toTextField(field, *password);
    else if (&field == password.get() && allFieldsAreFilled()) {
        hideKeyboard();
        scheduleConnect();
    }
    // Return never inserts anything.
    return false;
}

// False tells the caller not to empty the field, because the prefix has already been written here.
bool DXServerLoginViewController::textFieldShouldClear(ui::TextField& field) {
    if (&field != pServerTextField().get()) return true;
    // The server field keeps its scheme: a clear leaves "https://".
    field.setText(kHttpsPrefix);
    updateConnectButton();
    return false;
}

void DXServerLoginViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // Only an empty server field gets the prefix, so an address already typed survives a return to
    // the field.
    if (&field != pServerTextField().get() || field.text().length() > 0) return;
    field.setText(kHttpsPrefix);
    updateConnectButton();
}

// ---- table ---------------------------------------------------------------------------------------------

ui::TableViewCellPtr DXServerLoginViewController::tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<DXLoginFormCell>(ns::String(indexPath.section == 0 ? u"DXLoginFieldCell" : u"DXLoginConnectCell"));
    if (indexPath.section == 1) {
        cell->textLabel()->setText(pConnectLabel() ? pConnectLabel()->text() : std::nullopt);
        const bool filled = allFieldsAreFilled();
        cell->setAlpha(filled ? 1.0 : cDisabledAlpha);
        cell->setUserInteractionEnabled(filled);
    }
    return cell;
}

// The row is deselected even when it is disabled, so no highlight remains. The touch check is
// repeated here because a selection can arrive without a touch on the cell.
void DXServerLoginViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section != 1) return;
    table.deselectRowAtIndexPath_animated(indexPath, false);
    // The row takes no touches until every field is filled.
    auto cell = table.cellForRowAtIndexPath(indexPath);
    if (cell && !cell->isUserInteractionEnabled()) return;
    hideKeyboard();
    scheduleConnect();
}

void DXServerLoginViewController::tableView_willDisplayCell_forRow(ui::TableView& table, ui::TableViewCell& cell, ns::Integer) {
    cell.setBackgroundColor(table.backgroundColor());
}
