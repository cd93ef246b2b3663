// Test helpers of the alerts: a fixture that starts with an empty shown-alert
// list and a root controller, and a recorder of the alert notifications.
#pragma once

#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <string>
#include <vector>

namespace alerts_testing {

// Lines "show", "dismiss" (no user-dismiss key), "dismiss user" or "dismiss call".
class AlertNotifications {
public:
    AlertNotifications() {
        auto& center = ns::NotificationCenter::defaultCenter();
        show_ = center.addObserverForName_object_usingBlock(NYXAlertViewDidShowNotification, {},
                                                            [this](const ns::Notification& n) { record("show", n); });
        dismiss_ = center.addObserverForName_object_usingBlock(NYXAlertViewDidDismissNotification, {},
                                                               [this](const ns::Notification& n) { record("dismiss", n); });
    }
    std::vector<std::string> lines;

private:
    void record(const std::string& what, const ns::Notification& n) {
        std::string line = what;
        if (n.userInfo().objectForKey(NYXAlertViewNotificationKeyAlertView).object() != n.object().object())
            line += " wrong-alert";
        auto user = n.userInfo().objectForKey(NYXAlertViewNotificationKeyUserDismiss);
        if (!user.isNil()) line += user.boolValue() ? " user" : " call";
        lines.push_back(line);
    }
    ns::ObjectPtr show_;
    ns::ObjectPtr dismiss_;
};

class AlertFixture : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        NYXAlertView::getShownAlertViewsList().clear();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
    }
    void TearDown() override {
        NYXAlertView::getShownAlertViewsList().clear();
        UITest::TearDown();
    }
    // Records each completion call as "<index>".
    NYXAlertCompletion recordInto(std::vector<ns::Integer>& calls) {
        return [&calls](ns::Object&, ns::Integer index) { calls.push_back(index); };
    }
    std::shared_ptr<ui::ViewController> root;
};

}  // namespace alerts_testing
