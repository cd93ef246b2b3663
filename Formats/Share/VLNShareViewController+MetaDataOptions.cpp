// The EPUB options the share menu declares to the metadata editor, in the
// order the list shows them.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Formats/EPUB/VLNLanguageSource.hpp"
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"

namespace {

// One entry of the options list. The texts are pointers to literals, which live as long as the
// program, so a row owns nothing and must not be given a pointer to a temporary string.
struct OptionRow {
    const char16_t* storageKey;
    const char16_t* label;
    const char16_t* description;
    const char16_t* placeholder;  // nullptr: the empty string
    const char16_t* section;
    VLNExportMetaDataOptionType type;
    // False for the title, language and identifier, the same three that isValidEPubMetaData
    // insists on, and also for the chapter split, although that one sits in the "useful" section.
    bool optional;
};

const char16_t* const kMandatory = u"VLN_expmeta_Lbl_MandatoryFields";
const char16_t* const kUseful = u"VLN_expmeta_Lbl_UsefullFields";
const char16_t* const kOptional = u"VLN_expmeta_Lbl_OptionalFields";

// The rows are declared from top to bottom, so moving one moves it in the list, and rows of a
// section should stay together. The first field is a storage key that is compared with constants
// elsewhere: keep each spelling, including the hyphen in MetaData-CoverImage. In the chapter split
// row the placeholder holds three label keys separated by commas, in the same order as the choices
// h1, h2 and h3 set below.
const OptionRow kOptions[] = {
    {u"MetaData_Title", u"VLN_expmeta_Lbl_Title", u"VLN_expmeta_Desc_Title", u"VLN_expmeta_Plho_Title", kMandatory, VLNExportMetaDataOptionTypeText, false},
    {u"MetaData_Language", u"VLN_expmeta_Lbl_Language", u"VLN_expmeta_Desc_Language", nullptr, kMandatory, VLNExportMetaDataOptionTypeLanguage, false},
    {u"MetaData_Identifier", u"VLN_expmeta_Lbl_Identifier", u"VLN_expmeta_Desc_Identifier", u"VLN_expmeta_Plho_Identifier", kMandatory,
     VLNExportMetaDataOptionTypeText, false},
    {u"MetaData_AutoChapterSplit", u"VLN_expmeta_Lbl_AutoChapterSplit", u"VLN_expmeta_Desc_AutoChapterSplit",
     u"VLN_expmeta_Lbl_ChapterSplitH1,VLN_expmeta_Lbl_ChapterSplitH2,VLN_expmeta_Lbl_ChapterSplitH3", kUseful,
     VLNExportMetaDataOptionTypeMultipleChoice, false},
    {u"MetaData-CoverImage", u"VLN_expmeta_Lbl_CoverImage", u"VLN_expmeta_Desc_CoverImage", nullptr, kUseful, VLNExportMetaDataOptionTypeImage, true},
    {u"MetaData_Creator", u"VLN_expmeta_Lbl_Creator", u"VLN_expmeta_Desc_Creator", u"VLN_expmeta_Plho_Creator", kUseful, VLNExportMetaDataOptionTypeText, true},
    {u"MetaData_Subject", u"VLN_expmeta_Lbl_Subject", u"VLN_expmeta_Desc_Subject", u"VLN_expmeta_Plho_Subject", kUseful, VLNExportMetaDataOptionTypeText, true},
    {u"MetaData_Description", u"VLN_expmeta_Lbl_Description", u"VLN_expmeta_Desc_Description", u"VLN_expmeta_Plho_Description", kUseful,
     VLNExportMetaDataOptionTypeLongText, true},
    {u"MetaData_Date", u"VLN_expmeta_Lbl_Created", u"VLN_expmeta_Desc_Created", nullptr, kUseful, VLNExportMetaDataOptionTypeDate, true},
    {u"MetaData_Contributor", u"VLN_expmeta_Lbl_Contributor", u"VLN_expmeta_Desc_Contributor", u"VLN_expmeta_Plho_Contributor", kOptional,
     VLNExportMetaDataOptionTypeLongText, true},
    {u"MetaData_Publisher", u"VLN_expmeta_Lbl_Publisher", u"VLN_expmeta_Desc_Publisher", u"VLN_expmeta_Plho_Publisher", kOptional,
     VLNExportMetaDataOptionTypeText, true},
    {u"MetaData_Rights", u"VLN_expmeta_Lbl_Rights", u"VLN_expmeta_Desc_Rights", nullptr, kOptional, VLNExportMetaDataOptionTypeText, true},
    {u"MetaData_Source", u"VLN_expmeta_Lbl_Source", u"VLN_expmeta_Desc_Source", u"VLN_expmeta_Plho_Identifier", kOptional,
     VLNExportMetaDataOptionTypeText, true},
    {u"MetaData_Relation", u"VLN_expmeta_Lbl_Relation", u"VLN_expmeta_Desc_Relation", u"VLN_expmeta_Plho_Relation", kOptional,
     VLNExportMetaDataOptionTypeText, true},
    {u"MetaData_Coverage", u"VLN_expmeta_Lbl_Coverage", u"VLN_expmeta_Desc_Coverage", u"VLN_expmeta_Plho_Coverage", kOptional,
     VLNExportMetaDataOptionTypeText, true},
};

// The dictionary's language as a bare code ("de" for "de_DE").
std::optional<ns::String> currentLanguageCode() {
    // Without a registered source the language field simply starts with no default.
    auto source = VLNLanguageSource::registeredSource();
    if (!source) return std::nullopt;
    // Bringing both separators to one form lets a single search handle either: "pt-BR" becomes
    // "pt_BR", the separator is found at 2, and "pt" remains. A bare "de" has no separator and
    // passes unchanged.
    ns::String identifier = source->getCurrentLanguage().stringByReplacingOccurrencesOfString_withString(u"-", u"_");
    const ns::Range separator = identifier.rangeOfString(u"_");
    if (separator.location != ns::NotFound) identifier = identifier.substringToIndex(separator.location);
    // An identifier that starts with the separator, such as "_DE", is cut to nothing and counts as
    // no language.
    if (identifier.isEmpty()) return std::nullopt;
    return identifier;
}

}  // namespace

// Walks the table and adds the values that are known only at run time: the title from the
// document, the language from the dictionary and the choices of the chapter split. The other rows
// go to the editor without a default.
void VLNShareViewController::declareExportMetaDataOptions(VLNExportMetaDataViewController& editor) const {
    for (const OptionRow& row : kOptions) {
        const ns::String key = row.storageKey;
        std::optional<ns::String> defaultValue;
        std::optional<ns::String> choices;
        // A document named "Trip.txt" offers "Trip" as the book's title; without a document name
        // the field has no default.
        if (key == cVLN_MetaDataKey_Title && pDocument && pDocument->pName()) defaultValue = pDocument->pName()->stringByDeletingPathExtension();
        if (key == cVLN_MetaDataKey_Language) defaultValue = currentLanguageCode();
        ns::String placeholder = row.placeholder ? ns::String(row.placeholder) : ns::String();
        if (row.type == VLNExportMetaDataOptionTypeMultipleChoice) {
            // The default names all three heading levels. If it reaches the export unchanged,
            // addSplitDocument cuts the book at h1, h2 and h3; an empty value is what gives a
            // single chapter.
            defaultValue = ns::String(u"h1,h2,h3");
            choices = ns::String(u"h1,h2,h3");
        }
        // Label, description, placeholder and section are handed over as localisation keys, not as
        // translated text.
        editor.addMetaOptionWithLabelLocalizeKey_andDescriptionLocalizeKey_andPlaceholderLocalizeKey_andSectionLocalizeKey_andDefaultValue_andValue_andIsOptional_andStorageKey_andType_andShouldReturnBlock(
            row.label, row.description, placeholder, row.section, defaultValue, choices, row.optional, key, row.type, nullptr);
    }
}
