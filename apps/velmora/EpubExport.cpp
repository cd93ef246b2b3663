#include "apps/velmora/EpubExport.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Values/UUID.hpp"
#include "Platform/Text/LanguageGuesser.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <algorithm>
#include <cctype>

namespace velmora {

VLNExportMetaDataPtr storedBookMetaData() {
    VLNDictionary::registerServices();
    return VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(std::nullopt);
}

std::optional<std::string> chapterSplitOption(const std::string& split) {
    if (split == "none") return std::string();
    // As the export reads the option: parts trimmed, empty ones dropped.
    std::string option;
    std::size_t start = 0;
    while (start <= split.size()) {
        const std::size_t comma = std::min(split.find(',', start), split.size());
        std::string heading = split.substr(start, comma - start);
        heading.erase(0, heading.find_first_not_of(" \t"));
        heading.erase(heading.find_last_not_of(" \t") + 1);
        start = comma + 1;
        if (heading.empty()) continue;
        if (heading.size() != 2 || heading[0] != 'h' || heading[1] < '1' || heading[1] > '6') return std::nullopt;
        option += (option.empty() ? "" : ",") + heading;
    }
    return option;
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

void applyGivenFields(VLNExportMetaData& record, const BookFields& fields) {
    if (!fields.title.empty()) record.setTitle(ns::String(fields.title));
    if (!fields.language.empty()) record.setLanguage(ns::String(fields.language));
    if (!fields.identifier.empty()) record.setIdentifier(ns::String(fields.identifier));
    if (!fields.author.empty()) {
        record.setCreator(ns::String(fields.author));
        record.setEnabledForKey_andEnabled(cVLN_MetaDataKey_Creator, true);
    }
    if (auto option = fields.split ? chapterSplitOption(*fields.split) : std::nullopt)
        record.setMetaValue_forKey(ns::Id(ns::String(*option)), cVLN_MetaDataKey_AutoChapterSplit);
}

// Fills the mandatory fields still empty; a text without a language clue
// leaves the language empty, so the check below names it.
void applyBookDefaults(VLNExportMetaData& record, const VLNTextConverter& converter, const BookDefaults& defaults) {
    auto used = [&](const std::string& line) {
        if (defaults.used) defaults.used->push_back(line);
    };
    if (record.getTitle().isEmpty()) {
        const ns::String name = ns::String(defaults.inputPath).lastPathComponent().stringByDeletingPathExtension();
        if (!name.isEmpty()) {
            record.setTitle(name);
            used("title \"" + name.UTF8String() + "\" (the input's base name)");
        }
    }
    if (record.getLanguage().isEmpty()) {
        const auto styled = converter.getAttributedString();
        if (auto code = ui::LanguageGuesser::dominantLanguageOfString(styled ? styled->string() : ns::String())) {
            record.setLanguage(*code);
            used("language \"" + code->UTF8String() + "\" (guessed from the text)");
        }
    }
    if (record.getIdentifier().isEmpty()) {
        std::string uuid = ns::UUID().UUIDString().UTF8String();
        std::transform(uuid.begin(), uuid.end(), uuid.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        record.setIdentifier(ns::String("urn:uuid:" + uuid));
        used("identifier \"urn:uuid:" + uuid + "\" (new)");
    }
}

}  // namespace

std::optional<ns::Data> exportEpubOfConvertedFile(VLNTextConverter& converter, const BookFields& fields,
                                                  const std::optional<BookDefaults>& defaults, std::string* error) {
    if (fields.split && !chapterSplitOption(*fields.split)) {
        *error = "a chapter split is headings h1 to h6 separated by commas, or none: " + *fields.split;
        return std::nullopt;
    }
    auto record = storedBookMetaData();
    applyGivenFields(*record, fields);
    if (defaults) applyBookDefaults(*record, converter, *defaults);
    // A record the metadata editor never saw splits at every heading, the editor's default.
    if (!record->metaDataIsSetForKey(cVLN_MetaDataKey_AutoChapterSplit)) {
        record->setMetaValue_forKey(ns::Id(ns::String(u"h1,h2,h3")), cVLN_MetaDataKey_AutoChapterSplit);
    }
    if (const std::string missing = missingFields(*record); !missing.empty()) {
        *error = "missing book metadata: " + missing;
        if (defaults) *error += " (the text gives no clue to its language: use --language)";
        return std::nullopt;
    }

    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    const ui::FontPtr baseFont = VLNEditorStyles::getUserSettingsBaseFont();
    auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
    // The view only carries the text to the share menu's export and is never
    // shown: without its layout manager it lays nothing out, which for a long
    // text would be most of the export's memory.
    view->textStorage()->removeLayoutManager(view->layoutManager());
    view->setFont(baseFont);
    view->pBaseFont = baseFont;
    // Once the view holds the text, the converter's copy goes (moved out, as
    // assigning an empty text would keep its buffer), before the view
    // restyles it: a long text's runs are never held three times.
    auto releaseConvertersText = [&converter] {
        if (const auto& own = converter.pAttributed()) {
            { const ns::MutableAttributedString taken = std::move(*own); }
            *own = ns::MutableAttributedString();
        }
    };
    const auto styled = converter.getAttributedString();
    if (converter.pContentType() == VLNContentTypeStyledText && styled) {
        view->setAllowsEditingTextAttributes(true);
        // As setAttributedText_withBaseFont does, but without making the
        // glyphs of the whole text afresh, which a view that lays nothing out
        // never uses.
        view->setAttributedText(*styled);
        releaseConvertersText();
        view->pBaseFont = baseFont;
        view->restyleTextWithFont_andParagraphSpacing_andLineSpacing(
            VLNTextView::getUserSettingsBaseFont(), VLNTextView::getUserSettingsParagraphSpacing(), VLNTextView::getUserSettingsLineSpacing());
    } else {
        view->setTextWithPlain(styled ? styled->string() : ns::String());
        releaseConvertersText();
    }

    VLNShareViewController menu;
    menu.pTextView = view;
    menu.pTextViewIsOnlyCarrier = true;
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
