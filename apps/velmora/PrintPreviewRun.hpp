// The print preview as the host plays it: the page range chosen as the
// options screen would store it, an optional step script on the preview and
// its options screen, then the action button.
#pragma once

#include "apps/velmora/AppCommand.hpp"

#include "Formats/Share/VLNShareViewController.hpp"

#include <optional>
#include <string>

namespace velmora {

// "all", "current:N" or "FIRST-LAST" (pages from 1).
struct PreviewRange {
    ns::UInteger mode = 0;
    ns::Integer currentPage = 1;
    ns::Range custom{1, 0};
};
// Nil for a range the host does not read.
std::optional<PreviewRange> parsePreviewRange(const std::string& text);

// With the menu's print preview on top of its stack: stores the range,
// runs the script (a file or "-", may be empty) and taps the action
// button. Nil when done, else the one-line problem.
std::optional<std::string> finishPrintPreview(AppSession& app, VLNShareViewController& menu, const PreviewRange& range,
                                              const std::string& script);

}  // namespace velmora
