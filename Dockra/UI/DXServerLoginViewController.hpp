// The login form of a server storage (WebDAV, ownCloud), headless: a
// grouped table whose first section holds the server, user and password
// fields and whose second section is the Connect row. Connect (or Return
// in the password field) starts the connection test 0.6 s later with the
// values as they are then, under the authorising alert; a failure shows the
// authorising error alert and leaves the form as it was; a success
// dismisses the form and then calls the connect callback with the values
// read when the test started. Cancel dismisses and then calls the cancel
// callback. A form that starts a new test or goes away cancels the test
// still running, so no completion reaches a gone form.
//
// The fields and the server field's clear button lie in the form's view
// with the accessibility identifiers "server", "user", "password" and
// "clear:server" (and "clear:user", "clear:password").
#pragma once

#include "Dockra/Providers/DXServerLoginForm.hpp"
#include "Dockra/UI/DXTableViewController.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/Toolbar.hpp"

class NYXAlertView;

// A row of the login form; the platform cell pinned to its content.
class DXLoginFormCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    ns::String className() const override { return u"DXLoginFormCell"; }
};

class DXServerLoginViewController : public DXTableViewController, public ui::TextFieldDelegate, public DXServerLoginForm {
public:
    DXServerLoginViewController();
    ~DXServerLoginViewController() override;

    // ---- DXServerLoginForm -------------------------------------------------------------
    void setDidCancelCallback(CancelCallback callback) override { pDidCancelCallback_ = std::move(callback); }
    void setDidConnectCallback(ConnectCallback callback) override { pDidConnectCallback_ = std::move(callback); }

    std::shared_ptr<ui::TextField> pServerTextField() const { return pServerTextField_.lock(); }
    std::shared_ptr<ui::TextField> pUserTextField() const { return pUserTextField_.lock(); }
    std::shared_ptr<ui::TextField> pPasswordTextField() const { return pPasswordTextField_.lock(); }
    std::shared_ptr<ui::Label> pConnectLabel() const { return pConnectLabel_.lock(); }
    const std::shared_ptr<NYXAlertView>& pAuthorizingAlertView() const { return pAuthorizingAlertView_; }
    // The failure of the last test, nil after a success or before any test.
    const ns::ErrorPtr& lastError() const { return lastError_; }
    // Whether a test is running (the authorising alert may already be gone).
    bool isTesting() const { return testing_; }
    // The Connect row's cell.
    ui::TableViewCellPtr connectCell();

    // ---- lifecycle and actions ------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void localize();
    bool allFieldsAreFilled() const;
    void updateConnectButton();
    void onTextFieldValueChange(const ns::ObjectPtr& sender);
    void onCancelButtonTap(const ns::ObjectPtr& sender);
    void didCancel();
    void moveFocusFromTextField_toTextField(ui::TextField& from, ui::TextField& to);
    void hideKeyboard();
    // Schedules connect 0.6 s later on the main run loop.
    void scheduleConnect();
    void connect();
    void didConnectWithHost_user_pass(const std::string& host, const std::string& user, const sec::SecretData& password);
    void didFailToConnectWithError(const ns::ErrorPtr& error);
    void showAuthorizingAlert();
    void showAuthorizingErrorAlertWithError(const ns::ErrorPtr& error);

    // ---- text fields -------------------------------------------------------------------------
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldClear(ui::TextField& field);
    void textFieldDidBeginEditing(ui::TextField& field) override;

    // ---- table ---------------------------------------------------------------------------------
    ns::Integer numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) override { return section == 0 ? 3 : 1; }
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableView_willDisplayCell_forRow(ui::TableView& table, ui::TableViewCell& cell, ns::Integer row) override;

    static constexpr double cConnectDelay = 0.6;
    static constexpr double cDisabledAlpha = 0.4;

protected:
    using TestCompletion = ns::Block<void(const ns::ErrorPtr& error)>;
    // Starts the storage's connection test; the completion runs at most once.
    virtual void startConnectionTest(const std::string& server, const std::string& user, const sec::SecretData& password,
                                     TestCompletion completion) = 0;
    // Silences and stops the running test, if any.
    virtual void cancelConnectionTest() = 0;
    // Whether the authorising alert's button cancels the test (else it only dismisses the alert).
    virtual bool alertButtonCancelsTest() const = 0;
    std::shared_ptr<DXServerLoginViewController> self() {
        return std::static_pointer_cast<DXServerLoginViewController>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
    }

private:
    std::shared_ptr<ui::TextField> makeField(const ns::String& identifier, double top);
    void dismissThen(ns::Block<void()> then);

    std::weak_ptr<ui::TextField> pServerTextField_;
    std::weak_ptr<ui::TextField> pUserTextField_;
    std::weak_ptr<ui::TextField> pPasswordTextField_;
    std::weak_ptr<ui::Label> pConnectLabel_;
    std::shared_ptr<ui::Label> connectLabel_;
    std::vector<ui::ViewPtr> fields_;
    CancelCallback pDidCancelCallback_;
    ConnectCallback pDidConnectCallback_;
    std::shared_ptr<NYXAlertView> pAuthorizingAlertView_;
    ns::ErrorPtr lastError_;
    bool testing_ = false;
    unsigned testNumber_ = 0;
};
