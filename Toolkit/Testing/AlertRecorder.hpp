// Test helpers of the alerts: a fixture that starts with an empty shown-alert
// list and a root controller, and a recorder of the alert notifications.
#pragma once

#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/UI/Testing/AlertTest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <string>
#include <vector>

namespace alerts_testing {

class AlertNotifications {
public:
    // Lines "show", "dismiss" (no user-dismiss key), "dismiss user" or "dismiss call".
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (const ns::Notification& n : recorder_.notifications()) {
            std::string line = n.name() == NYXAlertViewDidShowNotification ? "show" : "dismiss";
            if (n.userInfo().objectForKey(NYXAlertViewNotificationKeyAlertView).object() != n.object().object())
                line += " wrong-alert";
            auto user = n.userInfo().objectForKey(NYXAlertViewNotificationKeyUserDismiss);
            if (!user.isNil()) line += user.boolValue() ? " user" : " call";
            lines.push_back(line);
        }
        return lines;
    }

private:
    ns::testing::NotificationRecorder recorder_{{NYXAlertViewDidShowNotification, NYXAlertViewDidDismissNotification}};
};

class AlertFixture : public ui::testing::AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        NYXAlertView::getShownAlertViewsList().clear();
    }
    void TearDown() override {
        NYXAlertView::getShownAlertViewsList().clear();
        AlertTest::TearDown();
    }
    // Records each completion call as "<index>".
    NYXAlertCompletion recordInto(std::vector<ns::Integer>& calls) {
        return [&calls](ns::Object&, ns::Integer index) { calls.push_back(index); };
    }
};

}  // namespace alerts_testing
