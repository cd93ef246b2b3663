#include "apps/velmora/EpubExport.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Share/VLNShareViewController.hpp"

namespace velmora {

VLNExportMetaDataPtr storedBookMetaData() {
    VLNDictionary::registerServices();
    return VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(std::nullopt);
}

namespace {

std::string missingFields(const VLNExportMetaData& record) {
    std::string missing;
    auto note = [&](const ns::String& value, const char* name) {
        if (!value.isEmpty()) return;
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    note(record.getTitle(), "title");
    note(record.getLanguage(), "language");
    note(record.getIdentifier(), "identifier");
    return missing;
}

}  // namespace

std::optional<ns::Data> exportEpubOfConvertedFile(const VLNTextConverter& converter, const std::string& title,
                                                  std::string* error) {
    auto record = storedBookMetaData();
    if (!title.empty()) record->setTitle(ns::String(title));
    // A record the metadata editor never saw splits at every heading, the editor's default.
    if (!record->metaDataIsSetForKey(cVLN_MetaDataKey_AutoChapterSplit)) {
        record->setMetaValue_forKey(ns::Id(ns::String(u"h1,h2,h3")), cVLN_MetaDataKey_AutoChapterSplit);
    }
    if (const std::string missing = missingFields(*record); !missing.empty()) {
        *error = "missing book metadata: " + missing;
        return std::nullopt;
    }

    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    const ui::FontPtr baseFont = VLNEditorStyles::getUserSettingsBaseFont();
    auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
    view->setFont(baseFont);
    view->pBaseFont = baseFont;
    const auto styled = converter.getAttributedString();
    if (converter.pContentType() == VLNContentTypeStyledText && styled) {
        view->setAllowsEditingTextAttributes(true);
        view->setAttributedText_withBaseFont(*styled, baseFont);
    } else {
        view->setTextWithPlain(styled ? styled->string() : ns::String());
    }

    VLNShareViewController menu;
    menu.pTextView = view;
    const auto detected = converter.pDetectedEncoding();
    menu.pSavingEncoding = [detected]() -> std::optional<ns::StringEncoding> {
        return detected ? std::optional<ns::StringEncoding>(static_cast<ns::StringEncoding>(*detected)) : ns::UTF8StringEncoding;
    };
    auto bytes = menu.generateEPubWithMetaData(record);
    if (!bytes) {
        const auto& reason = menu.pLastExportError;
        *error = "the book could not be written" + (reason ? ": " + reason->localizedDescription().UTF8String() : std::string());
    }
    return bytes;
}

}  // namespace velmora
