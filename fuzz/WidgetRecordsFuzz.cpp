// Feeds arbitrary bytes to the widget records' reader as the app group's
// suite file, as another process may have written it: the typed reads and
// the entry filter must cope with any shape; nothing may crash.
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::filesystem::path fuzzHome() {
    return std::filesystem::temp_directory_path() / ("widget-records-fuzz-" + std::to_string(::getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        std::filesystem::create_directories(fuzzHome());
        ns::Sandbox::setHome(ns::String(fuzzHome().string()));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzHome(), ignored);
        });
        return true;
    }();
    (void)prepared;
    auto records = VLNZeredezWidgetData::sharedInstance();
    const ns::String path = records->pUserDefaults()->filePath();
    std::filesystem::create_directories(std::filesystem::path(path.UTF8String()).parent_path());
    if (!ns::Data(data, size).writeToFile_options_error(path, ns::DataWritingAtomic, nullptr)) return 0;
    records->pUserDefaults()->synchronize();
    for (const auto& document : records->getDocuments())
        if (document.identifier.isEmpty() && !document.displayName.isEmpty() && document.selection.length() < 0) std::abort();
    (void)records->getTextList();
    return 0;
}
