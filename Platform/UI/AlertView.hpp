// The classic alert view: a title, a message and buttons (the cancel button
// first when given, index 0, then the others in order), shown over
// everything and reporting to a weakly held delegate. A tap reports the
// clicked index, then dismisses; the did-dismiss callback comes when the
// dismissal has finished (after the transition when animated, else on the
// next turn).
#pragma once

#include "Platform/UI/View.hpp"

#include <vector>

namespace ui {

class AlertView;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertView_clickedButtonAtIndex(AlertView&, ns::Integer) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertView_willDismissWithButtonIndex(AlertView&, ns::Integer) {}
    virtual void alertView_didDismissWithButtonIndex(AlertView&, ns::Integer) {}
};

enum class AlertViewStyle { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

// Seconds the dismissal of an alert takes when animated.
inline constexpr double cAlertTransitionDuration = 0.2;

class AlertView : public View {
public:
    AlertView(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
              const std::shared_ptr<AlertViewDelegate>& delegate, const std::optional<ns::String>& cancelButtonTitle,
              const std::vector<ns::String>& otherButtonTitles = {});

    std::optional<ns::String> title() const { return title_; }
    void setTitle(const std::optional<ns::String>& title) { title_ = title; }
    std::optional<ns::String> message() const { return message_; }
    void setMessage(const std::optional<ns::String>& message) { message_ = message; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AlertViewDelegate>& delegate) { delegate_ = delegate; }

    ns::Integer addButtonWithTitle(const ns::String& title);
    ns::Integer numberOfButtons() const { return static_cast<ns::Integer>(buttons_.size()); }
    // Nil outside the buttons.
    std::optional<ns::String> buttonTitleAtIndex(ns::Integer index) const;
    ns::Integer cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(ns::Integer index) { cancelIndex_ = index; }
    ns::Integer firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text fields of the input styles (login and password: 0 and 1); nil otherwise.
    std::shared_ptr<TextField> textFieldAtIndex(ns::Integer index) const;

    void show();
    bool isVisible() const { return visible_; }
    // Dismisses as if the button was clicked, without telling clickedButtonAtIndex.
    void dismissWithClickedButtonIndex_animated(ns::Integer index, bool animated);

    // Input path: a tap on a button (clicked, then dismissed animated); false when not shown or no such button.
    virtual bool tapButtonAtIndex(ns::Integer index);

    ns::String className() const override { return u"UIAlertView"; }

private:
    std::optional<ns::String> title_;
    std::optional<ns::String> message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<ns::String> buttons_;
    ns::Integer cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> textFields_;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace ui
