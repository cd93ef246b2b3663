// What an import shows the person, without showing it itself: a progress
// they can cancel while a long import runs, the two questions after a book,
// and a failed import's record. The converters hold no view; the page layer
// answers with the app's alerts, the command-line host prints the record and
// answers the questions from its flags, and a converter with no presenter
// set shows nothing.
//
// Example (the page layer, once per app run):
//   VLNTextConverter::setImportPresenter(std::make_shared<VLNImportAlertPresenter>());
#pragma once

#include "Formats/Converters/VLNImportResult.hpp"

#include <functional>
#include <memory>

// A progress on screen for one import.
class VLNImportProgress {
public:
    virtual ~VLNImportProgress() = default;
    // The import settled: the progress says it is finishing; it goes a moment later.
    virtual void showFinalizing() = 0;
    // Goes without an answer.
    virtual void dismiss() = 0;
};
using VLNImportProgressPtr = std::shared_ptr<VLNImportProgress>;

// The questions an import asks after it settled; the import does not wait for the answers.
enum class VLNImportQuestion {
    TakeBookMetaData,  // take the book's metadata as the export metadata
    AddBookCover,      // add the book's cover to the photo library
};

class VLNImportPresenter {
public:
    virtual ~VLNImportPresenter() = default;
    // Shows the progress of a long import; `cancelled` runs (on the main
    // thread) when the person cancels it. Nil: nothing is shown and the
    // import cannot be cancelled.
    virtual VLNImportProgressPtr showProgress(std::function<void()> cancelled) = 0;
    // Asks the question; `answered` runs with the answer, or never.
    virtual void ask(VLNImportQuestion question, std::function<void(bool yes)> answered) = 0;
    // A failed import's record, before the import's completion.
    virtual void presentFailure(const VLNImportResult& record) = 0;
};
using VLNImportPresenterPtr = std::shared_ptr<VLNImportPresenter>;
