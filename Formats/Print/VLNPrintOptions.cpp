// The print options record over the user defaults.
#include "Formats/Print/VLNPrintOptions.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace {

// These stand in for a missing or negative entry. They are not written to the record by the
// getters.
constexpr ns::UInteger kDefaultPageWidth = 60;
constexpr ns::UInteger kDefaultMargin = 25;

}  // namespace

void VLNPrintOptions::loadPrintOptions() {
    // Clearing first means that, with nothing stored or a value that is no dictionary, the record
    // ends up empty and the getters answer their defaults.
    pDictionary_.clear();
    const ns::Id stored = ns::UserDefaults::standardUserDefaults()->objectForKey(cVLN_Settings_PrintOptions);
    if (const ns::Dictionary* dictionary = stored.dictionary()) {
        for (const auto& [key, value] : *dictionary) pDictionary_.setObject_forKey(value, key);
    }
}

void VLNPrintOptions::savePrintOptions() {
    // The font is removed from the live record, not from a copy. After a save it has to be set
    // again with setBaseFont before rendererParameters can carry it.
    removeBaseFont();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject_forKey(pDictionary_, cVLN_Settings_PrintOptions);
    defaults->synchronize();
}

// Zero is a real value and is kept: a stored margin of 0 is answered as 0, while a missing one or
// -5 gives the fallback of 25.
ns::UInteger VLNPrintOptions::unsignedValue(const ns::String& key, ns::UInteger fallback) const {
    const ns::Id value = pDictionary_.objectForKey(key);
    // A negative number, as a broken older record may hold, reads as missing
    // instead of wrapping round to a huge count.
    if (!value || value.doubleValue() < 0) return fallback;
    return value.unsignedIntegerValue();
}

bool VLNPrintOptions::boolValue(const ns::String& key, bool fallback) const {
    const ns::Id value = pDictionary_.objectForKey(key);
    // The fallback is for a missing entry only, so a stored NO stays NO even where the default is
    // YES.
    return value ? value.boolValue() : fallback;
}

ns::UInteger VLNPrintOptions::getPagePageWidth() const { return unsignedValue(cPDFPara_PageWidthKey, kDefaultPageWidth); }
ns::UInteger VLNPrintOptions::getMargin() const { return unsignedValue(cPDFPara_PageMargin, kDefaultMargin); }
bool VLNPrintOptions::getShowPageNumbers() const { return boolValue(cPDFPara_ShowPageNumberKey, true); }
bool VLNPrintOptions::getShowTotalPages() const {
    // Until totals have an entry of their own they follow the page-number option. Once stored,
    // their own value wins, even while page numbers are off.
    return boolValue(cPDFPara_ShowTotalNumberOfPagesKey, getShowPageNumbers());
}
bool VLNPrintOptions::getAdaptToEditor() const { return boolValue(cPDFPara_AdaptToEditor, true); }
ns::UInteger VLNPrintOptions::getCurrentPageCount() const { return unsignedValue(cPDFCurrent_PageCount, 1); }
ns::UInteger VLNPrintOptions::getPageRangeMode() const {
    return unsignedValue(cPDFCurrent_PageRangeMode, VLNPrintPageRangeModeAll);
}

// With 10 pages, location 8 and length 3 pass the first test (11 <= 11) and stay pages 8 to 10.
// Location 9 with length 5 fails it (14 > 11) and moves back to location 6, giving pages 6 to 10.
// Length 12 exceeds the document and becomes location 1, length 10.
ns::Range VLNPrintOptions::getPageRangeCustom() const {
    const ns::UInteger location = unsignedValue(cPDFCurrent_PageRangeLocation, 1);
    const ns::UInteger length = unsignedValue(cPDFCurrent_PageRangeLength, 0);
    const ns::UInteger pages = getCurrentPageCount();
    // Compared without subtracting, so that location 0 cannot wrap around.
    if (location + length <= pages + 1) {
        return ns::MakeRange(static_cast<ns::Integer>(location), static_cast<ns::Integer>(length));
    }
    // The subtraction cannot wrap, because length is at most pages here.
    if (length <= pages) return ns::MakeRange(static_cast<ns::Integer>(pages - length + 1), static_cast<ns::Integer>(length));
    return ns::MakeRange(1, static_cast<ns::Integer>(pages));
}

void VLNPrintOptions::setPageWidth(ns::UInteger value) { pDictionary_.setObject_forKey(value, cPDFPara_PageWidthKey); }
void VLNPrintOptions::setMargin(ns::UInteger value) { pDictionary_.setObject_forKey(value, cPDFPara_PageMargin); }
void VLNPrintOptions::setShowPageNumbers(bool value) { pDictionary_.setObject_forKey(value, cPDFPara_ShowPageNumberKey); }
void VLNPrintOptions::setShowTotalPages(bool value) {
    pDictionary_.setObject_forKey(value, cPDFPara_ShowTotalNumberOfPagesKey);
}
void VLNPrintOptions::setAdaptToEditor(bool value) { pDictionary_.setObject_forKey(value, cPDFPara_AdaptToEditor); }
void VLNPrintOptions::setCurrentPageCount(ns::UInteger value) { pDictionary_.setObject_forKey(value, cPDFCurrent_PageCount); }
void VLNPrintOptions::setPageRangeMode(ns::UInteger value) {
    pDictionary_.setObject_forKey(value, cPDFCurrent_PageRangeMode);
}
// Only the two range entries change. The mode is separate, so a caller that wants this range used
// must also set the custom mode.
void VLNPrintOptions::setPageRangeCustom(ns::Range range) {
    pDictionary_.setObject_forKey(static_cast<ns::UInteger>(range.location), cPDFCurrent_PageRangeLocation);
    pDictionary_.setObject_forKey(static_cast<ns::UInteger>(range.length), cPDFCurrent_PageRangeLength);
}
// The font lives in memory only, until the next save or removeBaseFont.
void VLNPrintOptions::setBaseFont(const ui::FontPtr& font) { pDictionary_.setObject_forKey(font, cPDFPara_BaseFont); }
void VLNPrintOptions::removeBaseFont() { pDictionary_.removeObjectForKey(cPDFPara_BaseFont); }

ns::Dictionary VLNPrintOptions::rendererParameters() const {
    // Working on a copy keeps the filled-in defaults out of the saved record. Entries without a
    // getter, such as the base font, travel along unchanged.
    ns::Dictionary parameters = pDictionary_;
    // Going through the getters also replaces negative entries, so a stored margin of -5 leaves
    // here as 25.
    parameters.setObject_forKey(getPagePageWidth(), cPDFPara_PageWidthKey);
    parameters.setObject_forKey(getMargin(), cPDFPara_PageMargin);
    parameters.setObject_forKey(getShowPageNumbers(), cPDFPara_ShowPageNumberKey);
    parameters.setObject_forKey(getShowTotalPages(), cPDFPara_ShowTotalNumberOfPagesKey);
    parameters.setObject_forKey(getAdaptToEditor(), cPDFPara_AdaptToEditor);
    // The renderer gets a page count of 1 until a real count has been set.
    parameters.setObject_forKey(getCurrentPageCount(), cPDFCurrent_PageCount);
    parameters.setObject_forKey(getPageRangeMode(), cPDFCurrent_PageRangeMode);
    return parameters;
}
