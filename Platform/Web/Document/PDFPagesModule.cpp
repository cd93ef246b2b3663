// Loads the PDF page-box reader module once and calls its one function.
#include "Platform/Web/Document/PDFPagesModule.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Web/Document/PDFPages/PDFPageBoxes.h"

#include <filesystem>

namespace wk::pdf_detail {

std::vector<std::string> pdfPagesModulePaths() {
    std::vector<std::string> paths;
    std::error_code failed;
    // The link gives the executable's own path, so the search does not depend on the working
    // directory. If it cannot be read, the error code keeps this from throwing and the build's
    // path is the one candidate left.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) paths.push_back((executable.parent_path() / cPDFPagesModuleName).string());
    paths.emplace_back(builtPDFPagesModulePath());
    return paths;
}

namespace {

struct Reader {
    decltype(velmora_pdf_page_boxes)* readPageBoxes = nullptr;
    std::string error;
};

// The static is initialised once, even with several threads calling. A failed load is kept as
// well: later calls get the same error without another try.
const Reader& reader() {
    static const Reader once = [] {
        Reader made;
        ns::SharedLibrary::firstOf(pdfPagesModulePaths()).bind(made.readPageBoxes, VELMORA_PDF_PAGE_BOXES_SYMBOL, made.error);
        return made;
    }();
    return once;
}

}  // namespace

std::optional<PageSizes> readPDFPageSizes(std::string_view bytes, std::string& unavailable) {
    const Reader& module = reader();
    if (!module.readPageBoxes) {
        unavailable = module.error;
        return std::nullopt;
    }
    PageSizes sizes;
    // Captures nothing, so it converts to the plain C callback; the vector travels through the
    // context pointer.
    auto addPage = [](void* context, double width, double height) {
        static_cast<PageSizes*>(context)->emplace_back(width, height);
    };
    // Pages gathered before a failure are dropped, and `unavailable` stays untouched, which tells
    // a bad PDF from a module that did not load.
    if (module.readPageBoxes(bytes.data(), bytes.size(), addPage, &sizes) != VELMORA_PDF_READ) return std::nullopt;
    return sizes;
}

}  // namespace wk::pdf_detail
