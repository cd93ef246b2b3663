// The document picker with a rescue: while its view is up, it reads the
// process's log once a second, and when the file provider reports the
// time-out that leaves the picker as a black screen, it cancels itself
// towards its delegate and dismisses itself.
#pragma once

#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Services/Controllers/DocumentPickerViewController.hpp"
#include "Toolkit/Pickers/NYXLog.hpp"

#include <optional>

// The file provider's message that precedes the black screen.
inline const ns::String cNYXDocumentPickerFenceTimeoutMessage =
    u"timed out waiting for fence barrier from com.apple.UIKit.fileprovider.default";

class NYXDocumentPickerViewController : public svc::DocumentPickerViewController {
public:
    using svc::DocumentPickerViewController::DocumentPickerViewController;
    ~NYXDocumentPickerViewController() override;

    std::shared_ptr<ns::Timer> pRescueTimer;
    std::optional<ns::Date> pViewDidLoadDate;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void onRescueTimer(ns::Timer& timer);
    // Rescues at the first record whose message holds the time-out, and looks no further.
    void processConsoleLogs(const std::vector<NYXLogRecord>& records);
    void emergencyRescue();

    ns::String className() const override { return u"NYXDocumentPickerViewController"; }
};
