// The preview page's verbs of the step language (Platform/UI/StepScript.hpp),
// acting on the page the host shows:
//
//   tap-link HREF               a tap on the page's link written HREF (in the page or a chapter)
//   jump-back                   a tap on the jump-back button (fails while it is hidden)
//   rotate landscape|portrait   turns the device; other arguments go to the earlier "rotate"
//   scroll Y                    scrolls the page to the vertical offset Y (0 to 10,000,000)
//
// Example:
//   VLNPreviewSteps::registerStepVerbs([&] { return page; });
//   auto script = ui::testing::StepScript::read("tap-link ch2.xhtml#intro\njump-back\n", &error);
#pragma once

#include <functional>
#include <memory>

class VLNWebKitDocumentViewController;

namespace VLNPreviewSteps {

using PageProvider = std::function<std::shared_ptr<VLNWebKitDocumentViewController>()>;

// Adds the verbs to the one verb table, for the page the provider answers.
void registerStepVerbs(PageProvider page);

}  // namespace VLNPreviewSteps
