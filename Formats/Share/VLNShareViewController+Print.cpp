// Printing and the PDF hand-off: the Print entry, the print preview pushed
// for every PDF of a text page, what the menu does with the PDF the preview
// hands back for each action, and the print sheet.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Print/VLNPrintViewController.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/Controllers/PrintInteractionController.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/NavigationController.hpp"

namespace {

// The platform's type identifier of PDF documents.
const ns::String cPDFTypeIdentifier = u"com.adobe.pdf";

// A title longer than this is cut to its first cTitleKeep characters and " ...".
constexpr ns::Integer cLongestTitle = 30;
constexpr ns::Integer cTitleKeep = 26;

// The text's first paragraph when it is set in another size than the base
// font (a heading), shortened for a print job's name; nil otherwise.
std::optional<ns::String> headingTitle(const VLNTextView& view) {
    const auto& storage = view.textStorage();
    auto base = view.getBaseFont();
    if (!storage || !base || storage->length() == 0) return std::nullopt;
    auto font = storage->attribute_atIndex_effectiveRange(ns::FontAttributeName, 0, nullptr).objectAs<ui::Font>();
    if (!font || font->pointSize() == base->pointSize()) return std::nullopt;
    const ns::String text = storage->string();
    const ns::Range lineEnd = text.rangeOfString(u"\n");
    ns::String title = lineEnd.location == ns::NotFound ? text : text.substringToIndex(lineEnd.location);
    title = title.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet());
    if (title.isEmpty()) return std::nullopt;
    if (title.length() > cLongestTitle) title = title.substringToIndex(cTitleKeep).stringByAppendingString(u" ...");
    return title;
}

}  // namespace

bool VLNShareViewController::isActivePrint() const { return svc::PrintInteractionController::isPrintingAvailable(); }

void VLNShareViewController::printCurrentDocument() {
    if (pTextView) {
        pPDFCreatorMode = VLNPrintActionModePrint;
        performSegueWithIdentifier(cVLNSeguePushPrintViewController);
        return;
    }
    // A preview page prints its file as it is, with the sheet's own page range.
    auto path = getFullPathForPreview();
    if (!path) return;
    auto data = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
    if (!data) return;
    printData_showPageRange(*data, true);
}

// ---- the print preview --------------------------------------------------------------------

void VLNShareViewController::pushPrintViewController() {
    auto navigation = navigationController();
    if (!pTextView || !navigation) return;
    auto preview = std::make_shared<VLNPrintViewController>();
    preparePrintViewController(*preview);
    navigation->pushViewController_animated(preview, true);
}

void VLNShareViewController::preparePrintViewController(VLNPrintViewController& preview) {
    preview.setPTextView(pTextView);
    preview.setPActionMode(pPDFCreatorMode);
    preview.pPopoverController = pPopoverController;
    std::weak_ptr<VLNShareViewController> weak = self();
    preview.setDidFinishCallback([weak](VLNPrintViewController& screen) {
        if (auto menu = weak.lock()) menu->printViewControllerDidFinish(screen);
    });
}

void VLNShareViewController::printViewControllerDidFinish(VLNPrintViewController& preview) {
    // The preview drops its PDF when this returns.
    std::optional<ns::Data> pdf;
    if (preview.pPDFData) pdf = *preview.pPDFData;
    auto navigation = navigationController();
    const bool popping = navigation && navigation->topViewController() != self();
    if (popping) navigation->popToViewController_animated(self(), true);
    // Without a PDF (cancelled, or nothing could be rendered) the menu is simply shown again.
    if (!pdf) return;
    std::weak_ptr<VLNShareViewController> weak = self();
    ns::RunLoop::main().performAfterDelay(self(), u"performPDFHandOffWithData:", {}, popping ? ui::cTransitionDuration : 0,
                                          [weak, bytes = *pdf] {
                                              if (auto menu = weak.lock()) menu->performPDFHandOffWithData(bytes);
                                          });
}

void VLNShareViewController::performPDFHandOffWithData(const ns::Data& pdf) {
    pPDFDataRetain = pdf;
    switch (pPDFCreatorMode) {
    case VLNPrintActionModePrint:
        if (!printPDFData(pdf)) pPDFDataRetain.reset();
        break;
    case VLNPrintActionModeSave:
        saveAsWithData_encoding_fileTypeExtension(pdf, static_cast<ns::StringEncoding>(0), u"pdf");
        break;
    case VLNPrintActionModeEmailAttachment:
        sendEmailAttachmentWithData_andMimeType(pdf, u"application/pdf");
        break;
    case VLNPrintActionModeOpenInApp:
        openInAppWithData_andFileType(pdf, u"pdf");
        break;
    case VLNPrintActionModeMessageAttachment:
        sendMessageAttachmentWithData_andUTIType(pdf, cPDFTypeIdentifier);
        break;
    default:
        ns::Log("### No action for the PDF of mode %@", ns::Id(pPDFCreatorMode));
        pPDFDataRetain.reset();
    }
}

// ---- the print sheet ----------------------------------------------------------------------

bool VLNShareViewController::printData_showPageRange(const ns::Data& data, bool showPageRange) {
    auto printer = svc::PrintInteractionController::sharedPrintController();
    svc::PrintInfo info;
    info.outputType = svc::PrintInfoOutputType::General;
    if (!pTextView) {
        info.jobName = getFileNameForPreview();
    } else {
        // The linked file's full name, else the heading the text starts with.
        const ns::String linked = getFileDescriptionWithExtension_andDocTitle_andUntitled(true, false, false);
        auto heading = linked.isEmpty() ? headingTitle(*pTextView) : std::nullopt;
        info.jobName = heading ? *heading : getFileDescriptionWithExtension_andDocTitle_andUntitled(true, true, true);
    }
    printer->setPrintInfo(info);
    printer->setPrintingItem(data);
    printer->setShowsPageRange(showPageRange);

    std::weak_ptr<VLNShareViewController> weak = self();
    auto completion = [weak](svc::PrintInteractionController&, bool completed, const ns::ErrorPtr& error) {
        auto menu = weak.lock();
        if (!menu) return;
        if (completed) menu->closeMenuAnimated(true);
        else if (error) ns::Log("### Printing failed: %@", error->localizedDescription());
        menu->pPDFDataRetain.reset();
    };
    auto anchor = pPopoverControllerButtonItem.lock();
    if (pPopoverController.lock() && anchor) {
        // The sheet takes the popover's place at the share button.
        if (auto host = ShareHost::registeredHost()) host->closePopoverAnimated(true);
        return printer->presentFromBarButtonItem_animated_completionHandler(anchor, true, completion);
    }
    return printer->presentAnimated_completionHandler(true, completion);
}
