// The user's print options: characters per line, margin, page numbers and
// totals, adaptation to the editor's width, and the page range. One
// dictionary, stored whole in the standard user defaults under
// "VLN_Settings_PrintOptions"; its keys are also the PDF renderer's
// parameter keys (PDFParameterKeys.hpp).
#pragma once

#include "Formats/Print/PDFParameterKeys.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/Font.hpp"

#include <memory>

inline const ns::String cVLN_Settings_PrintOptions = u"VLN_Settings_PrintOptions";

enum VLNPrintPageRangeMode : ns::UInteger {
    VLNPrintPageRangeModeAll = 0,
    VLNPrintPageRangeModeCurrentPage = 1,
    VLNPrintPageRangeModeCustom = 2,
};

class VLNPrintOptions;
using VLNPrintOptionsPtr = std::shared_ptr<VLNPrintOptions>;

class VLNPrintOptions : public ns::Object {
public:
    // An empty record; nothing is loaded.
    VLNPrintOptions() = default;
    static VLNPrintOptionsPtr newInstance() { return std::make_shared<VLNPrintOptions>(); }

    // Replaces every entry by the stored dictionary's (none when nothing is stored).
    void loadPrintOptions();
    // Drops the base font (fonts are no property-list values), stores the
    // dictionary and writes the defaults at once.
    void savePrintOptions();

    // Each getter answers its default when the key is missing.
    ns::UInteger getPagePageWidth() const;      // 60
    ns::UInteger getMargin() const;             // 25
    bool getShowPageNumbers() const;            // YES
    bool getShowTotalPages() const;             // the page-number option
    bool getAdaptToEditor() const;              // YES
    ns::UInteger getCurrentPageCount() const;   // 1
    ns::UInteger getPageRangeMode() const;      // VLNPrintPageRangeModeAll
    // The stored custom range (location from 1, length 0 for "to the end"),
    // moved back to end on the last page when it runs past it, or the whole
    // document when it is longer than the document. The stored values stay.
    ns::Range getPageRangeCustom() const;

    // No setter checks its value.
    void setPageWidth(ns::UInteger value);
    void setMargin(ns::UInteger value);
    void setShowPageNumbers(bool value);
    void setShowTotalPages(bool value);
    void setAdaptToEditor(bool value);
    void setCurrentPageCount(ns::UInteger value);
    void setPageRangeMode(ns::UInteger value);
    void setPageRangeCustom(ns::Range range);
    void setBaseFont(const ui::FontPtr& font);
    void removeBaseFont();

    // The renderer's parameters: the dictionary with every getter's answer
    // written in, so that a PDF is laid out with the values the options
    // screen shows (the renderer's own defaults differ for the margin).
    ns::Dictionary rendererParameters() const;

    // The entries themselves; callers may write into them.
    ns::Dictionary& pDictionary() { return pDictionary_; }
    const ns::Dictionary& pDictionary() const { return pDictionary_; }
    void setPDictionary(ns::Dictionary dictionary) { pDictionary_ = std::move(dictionary); }

private:
    ns::UInteger unsignedValue(const ns::String& key, ns::UInteger fallback) const;
    bool boolValue(const ns::String& key, bool fallback) const;

    ns::Dictionary pDictionary_;
};
