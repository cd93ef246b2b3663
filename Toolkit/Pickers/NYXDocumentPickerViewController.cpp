// The document picker's rescue timer over the process's log.
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

#include "Platform/Foundation/Values/Log.hpp"

NYXDocumentPickerViewController::~NYXDocumentPickerViewController() {
    if (pRescueTimer) pRescueTimer->invalidate();
}

void NYXDocumentPickerViewController::viewDidLoad() {
    svc::DocumentPickerViewController::viewDidLoad();
    pViewDidLoadDate = ns::Date::now();
    // The timer holds the picker weakly, so a picker dropped with its view up
    // goes away (and stops the timer) instead of living on through it.
    std::weak_ptr<NYXDocumentPickerViewController> weakSelf =
        std::static_pointer_cast<NYXDocumentPickerViewController>(shared_from_this());
    pRescueTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(1.0, true, [weakSelf](ns::Timer& timer) {
        if (auto self = weakSelf.lock()) self->onRescueTimer(timer);
    });
}

void NYXDocumentPickerViewController::viewWillDisappear(bool animated) {
    svc::DocumentPickerViewController::viewWillDisappear(animated);
    if (pRescueTimer) pRescueTimer->invalidate();
}

void NYXDocumentPickerViewController::onRescueTimer(ns::Timer& timer) {
    (void)timer;
    if (!pViewDidLoadDate) return;
    processConsoleLogs(NYXLog::fetchConsoleLogsAfterDate(*pViewDidLoadDate));
}

void NYXDocumentPickerViewController::processConsoleLogs(const std::vector<NYXLogRecord>& records) {
    for (const auto& record : records) {
        auto message = record.find(NYXLogKeyMessage);
        if (message != record.end() && message->second.containsString(cNYXDocumentPickerFenceTimeoutMessage)) {
            emergencyRescue();
            return;
        }
    }
}

void NYXDocumentPickerViewController::emergencyRescue() {
    ns::Log(u"Warning: UIDocumentPickerViewController was interrupted. In order to prevent black screen issue, the "
            u"ViewController will be dismissed manually.");
    if (pRescueTimer) pRescueTimer->invalidate();
    auto self = shared_from_this();  // the delegate may let go of the picker
    if (auto d = delegate()) d->documentPickerWasCancelled(*this);
    dismissViewControllerAnimated_completion(true, nullptr);
}
