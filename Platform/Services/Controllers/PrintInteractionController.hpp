// The print sheet, headless: the app hands the shared controller a print
// info and the bytes to print (a PDF or a picture), and presents it. The
// user (a test or the host) then finishes the sheet as printed, cancelled or
// failed. A printed job is spooled into the home's Library/PrintSpool: the
// bytes as "job-N.pdf" (or the picture's extension) beside "job-N.json",
// which records the job name, whether the sheet offered a page range, the
// output type and the time. There is no printer behind the spool.
//
// Example:
//   auto printer = svc::PrintInteractionController::sharedPrintController();
//   svc::PrintInfo info;  info.jobName = u"Letter.txt";
//   printer->setPrintInfo(info);
//   printer->setPrintingItem(pdf);
//   printer->presentAnimated_completionHandler(true, [](auto&, bool completed, const ns::ErrorPtr& error) { … });
//   printer->finishPrinting();   // the user's answer
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace svc {

inline const ns::String PrintErrorDomain = u"UIPrintErrorDomain";
enum PrintErrorCode : ns::Integer {
    PrintingNotAvailableError = 1,  // printing is off on the device
    PrintNoContentError = 2,        // no printing item, or bytes that are no PDF or picture
    PrintJobFailedError = 4,        // the user (or the spool) failed the job
};

enum class PrintInfoOutputType { General = 0, Photo = 1, Grayscale = 2, PhotoGrayscale = 3 };

struct PrintInfo {
    PrintInfoOutputType outputType = PrintInfoOutputType::General;
    ns::String jobName;
};

class PrintInteractionController;

class PrintInteractionControllerDelegate {
public:
    virtual ~PrintInteractionControllerDelegate() = default;
    virtual void printInteractionControllerDidPresentPrinterOptions(PrintInteractionController&) {}
    virtual void printInteractionControllerDidDismissPrinterOptions(PrintInteractionController&) {}
};

class PrintInteractionController : public ns::Object {
public:
    // Called once per presentation: completed is YES only for a printed job;
    // a failure carries its error.
    using CompletionHandler = std::function<void(PrintInteractionController&, bool completed, const ns::ErrorPtr& error)>;

    // Whether the device prints at all (on unless the host or a test turned
    // it off); reset with the shared instances.
    static bool isPrintingAvailable();
    static void setPrintingAvailable(bool available);
    // The one controller of the app; a fresh one after the shared instances' reset.
    static std::shared_ptr<PrintInteractionController> sharedPrintController();
    // YES for the bytes of a PDF or of a PNG, JPEG, GIF, BMP or TIFF picture.
    static bool canPrintData(const ns::Data& data);
    // The spool folder: the home's Library/PrintSpool.
    static ns::String spoolPath();

    const std::optional<PrintInfo>& printInfo() const { return printInfo_; }
    void setPrintInfo(const std::optional<PrintInfo>& info) { printInfo_ = info; }
    const std::optional<ns::Data>& printingItem() const { return printingItem_; }
    void setPrintingItem(const std::optional<ns::Data>& item) { printingItem_ = item; }
    bool showsPageRange() const { return showsPageRange_; }
    void setShowsPageRange(bool shows) { showsPageRange_ = shows; }
    std::shared_ptr<PrintInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PrintInteractionControllerDelegate>& delegate) { delegate_ = delegate; }

    // Shows the sheet. NO, with a line in the log and no completion, when
    // printing is off, a sheet is up already, or the item is missing or
    // cannot be printed.
    bool presentAnimated_completionHandler(bool animated, CompletionHandler completion);
    // The same, anchored at a bar button (the sheet of a pad).
    bool presentFromBarButtonItem_animated_completionHandler(const ui::BarButtonItemPtr& item, bool animated,
                                                             CompletionHandler completion);
    // Takes the sheet away as a cancel (the app's own call).
    void dismissAnimated(bool animated);

    // ---- the sheet while it is up
    bool isPresented() const { return presented_; }
    bool wasPresentedAnimated() const { return animated_; }
    // The bar button the sheet points to; nil when presented without one.
    ui::BarButtonItemPtr anchorItem() const { return anchor_.lock(); }

    // ---- the user's answers; NO, and nothing happens, without a sheet up
    // Spools the job and completes as printed; the spooled data's path in
    // `spooled`. A spool that cannot be written completes as failed.
    bool finishPrinting(ns::String* spooled = nullptr);
    bool cancelPrinting();
    bool failPrinting(const ns::String& reason);

    ns::String className() const override { return u"UIPrintInteractionController"; }

private:
    bool present(const ui::BarButtonItemPtr& item, bool animated, CompletionHandler completion);
    void complete(bool completed, const ns::ErrorPtr& error);
    ns::ErrorPtr spool(ns::String* spooled) const;

    std::optional<PrintInfo> printInfo_;
    std::optional<ns::Data> printingItem_;
    bool showsPageRange_ = true;
    std::weak_ptr<PrintInteractionControllerDelegate> delegate_;
    bool presented_ = false;
    bool animated_ = false;
    std::weak_ptr<ui::BarButtonItem> anchor_;
    CompletionHandler completion_;
};

}  // namespace svc
