// The headless print sheet and its spool folder.
#include "Platform/Services/Controllers/PrintInteractionController.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <string_view>

namespace svc {

namespace {

// Held as one shared instance, so that a reset drops the switch and the controller together.
struct PrintServices {
    bool available = true;
    std::shared_ptr<PrintInteractionController> shared;
};

// Leading bytes of the formats the sheet prints, with the spooled file's extension.
struct Signature {
    std::string_view magic;
    const char* extension;
};
using namespace std::string_view_literals;
// The sv suffix keeps the zero bytes: "II*\0"sv is four bytes long, where a plain C string would
// end after three.
constexpr std::array<Signature, 7> kSignatures = {{
    {"%PDF-"sv, "pdf"},
    {"\x89PNG\r\n\x1a\n"sv, "png"},
    {"\xff\xd8\xff"sv, "jpg"},
    {"GIF8"sv, "gif"},
    {"BM"sv, "bmp"},
    {"II*\0"sv, "tiff"},
    {"MM\0*"sv, "tiff"},
}};

// Null means that no signature matched. canPrintData tests for just that, and spool uses the text
// as the file extension.
const char* extensionOf(const ns::Data& data) {
    for (const auto& signature : kSignatures) {
        // Shorter data is skipped because memcmp would read past its end: three bytes "GIF" are
        // never compared with "GIF8".
        if (static_cast<std::size_t>(data.length()) < signature.magic.size()) continue;
        if (std::memcmp(data.bytes(), signature.magic.data(), signature.magic.size()) == 0) return signature.extension;
    }
    return nullptr;
}

}  // namespace

bool PrintInteractionController::isPrintingAvailable() { return ns::SharedInstance<PrintServices>::get()->available; }

void PrintInteractionController::setPrintingAvailable(bool available) {
    ns::SharedInstance<PrintServices>::get()->available = available;
}

// Made on the first request and then kept, so the print info, item and delegate set for one job
// are still there for the next.
std::shared_ptr<PrintInteractionController> PrintInteractionController::sharedPrintController() {
    auto services = ns::SharedInstance<PrintServices>::get();
    if (!services->shared) services->shared = std::make_shared<PrintInteractionController>();
    return services->shared;
}

bool PrintInteractionController::canPrintData(const ns::Data& data) { return extensionOf(data) != nullptr; }

ns::String PrintInteractionController::spoolPath() { return ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"PrintSpool"); }

bool PrintInteractionController::presentAnimated_completionHandler(bool animated, CompletionHandler completion) {
    return present(nullptr, animated, std::move(completion));
}

bool PrintInteractionController::presentFromBarButtonItem_animated_completionHandler(const ui::BarButtonItemPtr& item,
                                                                                     bool animated,
                                                                                     CompletionHandler completion) {
    return present(item, animated, std::move(completion));
}

// All the checks come before the first assignment, so a refused call cannot replace the completion
// or anchor of a sheet that is up.
bool PrintInteractionController::present(const ui::BarButtonItemPtr& item, bool animated, CompletionHandler completion) {
    if (!isPrintingAvailable()) {
        ns::Log("Printing is not available on this device.");
        return false;
    }
    if (presented_) {
        ns::Log("The print sheet is up already.");
        return false;
    }
    // spool relies on this check: it dereferences the item and appends its extension without
    // testing either, so the item must stay printable until the sheet is finished.
    if (!printingItem_ || !canPrintData(*printingItem_)) {
        ns::Log("Nothing printable was handed to the print sheet.");
        return false;
    }
    presented_ = true;
    animated_ = animated;
    anchor_ = item;
    completion_ = std::move(completion);
    // Told last, when the state is complete, so the delegate can already answer the sheet from
    // inside this call.
    if (auto listener = delegate()) listener->printInteractionControllerDidPresentPrinterOptions(*this);
    return true;
}

void PrintInteractionController::dismissAnimated(bool) { cancelPrinting(); }

// Every way of ending the sheet comes through here. The sheet is marked as down and its handler
// taken out before anyone is told, so the delegate or the completion can present again without the
// new handler being lost or the old one running twice.
void PrintInteractionController::complete(bool completed, const ns::ErrorPtr& error) {
    presented_ = false;
    anchor_.reset();
    auto completion = std::move(completion_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    completion_ = nullptr;
    // Kept alive through the calls: the completion may drop the last owner.
    auto self = std::static_pointer_cast<PrintInteractionController>(shared_from_this());
    if (auto listener = delegate()) listener->printInteractionControllerDidDismissPrinterOptions(*this);
    if (completion) completion(*this, completed, error);
}

// Returns null on success. `spooled` is written only then, so after a failure the caller's string
// is unchanged.
ns::ErrorPtr PrintInteractionController::spool(ns::String* spooled) const {
    auto& files = ns::FileManager::defaultManager();
    const ns::String folder = spoolPath();
    ns::ErrorPtr error;
    if (!files.createDirectoryAtPath_withIntermediateDirectories_error(folder, true, &error)) return error;
    // The first free job number, so that earlier jobs stay.
    ns::String base;
    // A number counts as taken only when its record exists. With job-1.json and job-2.json present
    // the loop stops at 3; with only job-1.json and job-3.json it stops at 2.
    for (int number = 1;; ++number) {
        base = folder.stringByAppendingPathComponent(ns::String("job-" + std::to_string(number)));
        if (!files.fileExistsAtPath(base.stringByAppendingString(u".json"))) break;
    }
    // For base "job-3" and PDF bytes this gives "job-3.pdf".
    const ns::String dataPath = base.stringByAppendingString(ns::String(std::string(".") + extensionOf(*printingItem_)));
    // The data goes first and the record last, so a record is not written for a job whose data
    // failed to be stored.
    if (!printingItem_->writeToFile_options_error(dataPath, 0, &error)) return error;
    const nlohmann::ordered_json record = {
        {"jobName", printInfo_ ? printInfo_->jobName.UTF8String() : std::string()},
        {"pageRangeControl", showsPageRange_},
        {"outputType", static_cast<int>(printInfo_ ? printInfo_->outputType : PrintInfoOutputType::General)},
        {"time", ns::Date::now().description().UTF8String()},
        {"file", dataPath.lastPathComponent().UTF8String()}};
    if (!ns::Data::fromString(record.dump(2) + "\n").writeToFile_options_error(base.stringByAppendingString(u".json"), 0, &error)) {
        // Without its record the data would belong to no job, so it is removed. The null error
        // argument keeps the write's error as the one returned.
        files.removeItemAtPath_error(dataPath, nullptr);
        return error;
    }
    if (spooled) *spooled = dataPath;
    return nullptr;
}

// True means that the answer was taken, not that the job was printed: a failed spool also returns
// true, and the completion carries the outcome.
bool PrintInteractionController::finishPrinting(ns::String* spooled) {
    if (!presented_) return false;
    if (auto error = spool(spooled)) {
        ns::Log("Spooling the print job failed: %@", error->localizedDescription());
        // The handler gets a print error built around the file error's description, so callers
        // need to check only one domain.
        complete(false, ns::Error::errorWithDomain_code_message(PrintErrorDomain, PrintJobFailedError, error->localizedDescription()));
        return true;
    }
    complete(true, nullptr);
    return true;
}

bool PrintInteractionController::cancelPrinting() {
    if (!presented_) return false;
    // Not completed and no error is how the handler tells a cancel from a failure.
    complete(false, nullptr);
    return true;
}

// Reports through the same domain and code as a failed spool, so only the message tells the two
// apart.
bool PrintInteractionController::failPrinting(const ns::String& reason) {
    if (!presented_) return false;
    complete(false, ns::Error::errorWithDomain_code_message(PrintErrorDomain, PrintJobFailedError, reason));
    return true;
}

}  // namespace svc
