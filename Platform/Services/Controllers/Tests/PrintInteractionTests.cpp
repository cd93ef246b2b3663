/*
 * Checks the shared print controller, which spools a job to files instead of showing a real
 * printer sheet. A test sets the item and job name, presents with a recording handler, and then
 * plays the user by finishing, cancelling, failing or dismissing. Only a finished job leaves
 * files, a document and a JSON record under the same number, while a refused presentation never
 * reaches the handler. The controller is shared, so what one step sets is still there for the
 * next.
 */
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Services/Controllers/PrintInteractionController.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using svc::PrintInteractionController;

const ns::Data kPDF = ns::Data::fromString("%PDF-1.4\n%%EOF\n");
// The eight signature bytes and four filler dots make up the length of 12 given here.
const ns::Data kPNG = ns::Data::fromString(std::string("\x89PNG\r\n\x1a\n....", 12));

class PrintInteractionTests : public ui::testing::UITest {
protected:
    // The calls add up over all presentations of a test, while the other two fields hold only what
    // the last call brought.
    struct Outcome {
        int calls = 0;
        bool completed = false;
        ns::ErrorPtr error;
    };
    PrintInteractionController::CompletionHandler recorder() {
        // The handler writes into the fixture through this, so it may run only while the test is
        // alive.
        return [this](PrintInteractionController&, bool completed, const ns::ErrorPtr& error) {
            ++outcome.calls;
            outcome.completed = completed;
            outcome.error = error;
        };
    }
    std::shared_ptr<PrintInteractionController> printerWith(const ns::Data& item, const ns::String& jobName) {
        // Each call returns the same controller with new settings, so a pointer fetched earlier
        // sees them as well.
        auto printer = PrintInteractionController::sharedPrintController();
        printer->setPrintInfo(svc::PrintInfo{svc::PrintInfoOutputType::General, jobName});
        printer->setPrintingItem(item);
        return printer;
    }
    Outcome outcome;
};

TEST_F(PrintInteractionTests, PrintedJobIsSpooledWithItsRecord) {
    auto printer = printerWith(kPDF, u"Letter.txt");
    printer->setShowsPageRange(false);
    ASSERT_TRUE(printer->presentAnimated_completionHandler(true, recorder()));
    EXPECT_TRUE(printer->isPresented());
    ns::String spooled;
    ASSERT_TRUE(printer->finishPrinting(&spooled));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.error);
    // The ending follows the bytes, not the job name: Letter.txt is spooled as a .pdf.
    EXPECT_EQ(spooled.lastPathComponent(), ns::String(u"job-1.pdf"));
    EXPECT_EQ(ns::Data::dataWithContentsOfFile_error(spooled, nullptr), kPDF);
    // The record lies beside the document and has the same base name, so job-1.pdf goes with
    // job-1.json.
    auto record = ns::Data::dataWithContentsOfFile_error(PrintInteractionController::spoolPath().stringByAppendingPathComponent(u"job-1.json"), nullptr);
    ASSERT_TRUE(record);
    // The length is passed along because the file's bytes need not end in a zero.
    auto json = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(record->bytes()), record->length()));
    EXPECT_EQ(json["jobName"], "Letter.txt");
    EXPECT_EQ(json["pageRangeControl"], false);
    EXPECT_FALSE(printer->isPresented());

    // A second job keeps the first.
    printerWith(kPNG, u"Scan")->presentAnimated_completionHandler(false, recorder());
    // The older pointer finishes the new job, since printerWith has just set up and presented the
    // same shared controller.
    ASSERT_TRUE(printer->finishPrinting(&spooled));
    // The number goes up by one, so job-1 is not overwritten, and the PNG bytes give the other
    // ending.
    EXPECT_EQ(spooled.lastPathComponent(), ns::String(u"job-2.png"));
}

TEST_F(PrintInteractionTests, CancelAndFailureSpoolNothing) {
    auto printer = printerWith(kPDF, u"Letter");
    ASSERT_TRUE(printer->presentAnimated_completionHandler(true, recorder()));
    ASSERT_TRUE(printer->cancelPrinting());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.completed);
    // A cancel is told apart from a failure only by the error: both report false, but the failure
    // below also brings one.
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(printer->cancelPrinting());  // no sheet up any more

    // The item and job name survive the cancel, so the same controller can present again without
    // being set up anew.
    ASSERT_TRUE(printer->presentAnimated_completionHandler(true, recorder()));
    ASSERT_TRUE(printer->failPrinting(u"out of paper"));
    EXPECT_EQ(outcome.calls, 2);
    EXPECT_FALSE(outcome.completed);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), svc::PrintJobFailedError);
    // Neither outcome even creates the spool folder.
    EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(PrintInteractionController::spoolPath()));
}

TEST_F(PrintInteractionTests, RefusesWhatItCannotPrint) {
    struct Case {
        const char* name;
        std::optional<ns::Data> item;
        bool available;
    };
    // The first three rows fail because of the item (none, bytes of no printable kind, no bytes),
    // the last one with a good PDF because printing is off.
    const Case cases[] = {
        {"NoItem", std::nullopt, true},
        {"TextBytes", ns::Data::fromString("Dear reader"), true},
        {"EmptyBytes", ns::Data(), true},
        {"PrintingOff", kPDF, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The switch is static and the item stays in the shared controller, so each row sets both
        // and takes nothing over from the row before.
        PrintInteractionController::setPrintingAvailable(row.available);
        auto printer = PrintInteractionController::sharedPrintController();
        printer->setPrintingItem(row.item);
        EXPECT_FALSE(printer->presentAnimated_completionHandler(true, recorder()));
        EXPECT_FALSE(printer->isPresented());
        EXPECT_FALSE(printer->finishPrinting());
    }
    // A refused presentation is reported by its return value alone; the handler stays silent in
    // all four rows.
    EXPECT_EQ(outcome.calls, 0);
}

TEST_F(PrintInteractionTests, AnchorsAtTheBarButton) {
    auto item = std::make_shared<ui::BarButtonItem>();
    auto printer = printerWith(kPDF, u"Letter");
    ASSERT_TRUE(printer->presentFromBarButtonItem_animated_completionHandler(item, true, recorder()));
    EXPECT_EQ(printer->anchorItem(), item);
    EXPECT_FALSE(printer->presentAnimated_completionHandler(true, recorder()));  // one sheet at a time
    printer->dismissAnimated(true);
    // Dismissing the sheet counts as its one answer. The handler of the second, refused
    // presentation is not called, or there would be two.
    EXPECT_EQ(outcome.calls, 1);
    // The anchor belongs to a single presentation and is dropped with it.
    EXPECT_FALSE(printer->anchorItem());
}

}  // namespace
