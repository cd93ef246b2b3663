// The app's alerts for an import: the progress alert with its Cancel button,
// the two-button questions after a book, and the one-button alert of a
// failed import, all in the app's texts. The app run sets it once as the
// converters' import presenter.
//
// Example:
//   VLNTextConverter::setImportPresenter(std::make_shared<VLNImportAlertPresenter>());
#pragma once

#include "Formats/Converters/VLNImportPresenter.hpp"

class NYXAlertView;

// The progress alert of one import.
class VLNImportProgressAlert final : public VLNImportProgress {
public:
    explicit VLNImportProgressAlert(std::shared_ptr<NYXAlertView> alert) : pAlert_(std::move(alert)) {}
    void showFinalizing() override;
    void dismiss() override;
    const std::shared_ptr<NYXAlertView>& pAlert() const { return pAlert_; }

private:
    std::shared_ptr<NYXAlertView> pAlert_;
};

class VLNImportAlertPresenter final : public VLNImportPresenter {
public:
    // "VLN_Import_Title" / "VLN_Import_WaitMessage" with the one button "VLN_Dialog_Cancel".
    VLNImportProgressPtr showProgress(std::function<void()> cancelled) override;
    // The question's title and message with "VLN_Dialog_No" and "VLN_Dialog_Yes";
    // yes when the tapped button's title is the localised "VLN_Dialog_Yes".
    void ask(VLNImportQuestion question, std::function<void(bool yes)> answered) override;
    // The record's alert title and message, one button.
    void presentFailure(const VLNImportResult& record) override;
};
