// The app's side of the widget records: which documents placed widgets show
// (on becoming active) and the document list with the texts (on resigning
// active), written to the app group for the widget and the Intents extension.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"
#include "Shell/Services/WidgetKitHelper.hpp"

void VLNRootViewController::collectWidgets() {
    WidgetKitHelper::getCurrentWidgetsWithCompletion([](const std::vector<ns::String>& identifiers) {
        ns::Log("VLNW.collectWidgets(): %@ items", ns::Id(static_cast<ns::Integer>(identifiers.size())));
        VLNZeredezWidgetData::sharedInstance()->setUsedDocs(identifiers);
    });
}

void VLNRootViewController::updateZeredezWidgetData() {
    auto context = pManagedObjectContext();
    if (!context) return;
    const auto pages = VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{});
    ns::Array docList;
    ns::Dictionary textList;
    for (const auto& page : pages) {
        auto document = page->pDocument();
        auto converter = document ? std::dynamic_pointer_cast<VLNTextConverter>(document->pTextConverter()) : nullptr;
        if (!converter || converter->pContentType() != VLNContentTypeStyledText) continue;
        const auto identifier = document->pRelativePath();
        const auto name = document->pSourceFileName();
        if (!identifier || !name) {
            ns::Log("VLNW.updateZeredezWidgetData(): Doc wit NIL value! %@ / %@", ns::Id(identifier), ns::Id(name));
            continue;
        }
        auto text = converter->getPlainString();
        if (!text) continue;
        const auto stored = document->pTextSelectedRange();
        const ns::String selection = stored && !stored->isEmpty() ? *stored : cVLNWidgetNoSelection;
        ns::Log("VLNW.updateZeredezWidgetData(): %@ = %@", *name, selection);
        docList.push_back(ns::Id(ns::Array{ns::Id(*identifier), ns::Id(*name), ns::Id(selection)}));
        // The copy made for the list moves in: a long text is held once here.
        textList.insert_or_assign(*identifier, ns::Id(std::move(*text)));
    }
    VLNZeredezWidgetData::sharedInstance()->setDocList_AndTextList(docList, std::move(textList));
    WidgetKitHelper::reloadAllWidgets();
    ns::Log("VLNW.updateZeredezWidgetData(): Raw count = %@; Entries = %@", ns::Id(static_cast<ns::Integer>(pages.size())),
            ns::Id(docList.count()));
}
