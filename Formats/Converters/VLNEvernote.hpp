// The note-markup converter, middle of the chain NYXTextConverter →
// VLNEvernote → VLNTextConverter: notes of the note service in ENML 2 become
// the editor's styled text, and styled text becomes ENML 2 again.
//
// The conversion is narrow on purpose. A note is editable only when it maps
// onto the editor's own styles: one font family, a body size and at most
// three larger heading sizes, up to three highlight colours, bullet lists and
// check boxes. Anything else sets pStyleIsLossy or pContentIsLossy, and the
// import shows such a note read-only. Text colours of a note become highlight
// colours; pMarkerColors remembers which, so saving writes the note's own
// colours back.
//
// Choices made where the conversion leaves room:
//   - the HTML reader keeps CSS sizes exactly (14 pt reads as 18.67 points);
//     run sizes are rounded to whole points after the import, as the sizes
//     the mapping to heading levels was shaped around;
//   - nested super- and subscript shrink by 7 points each, down to 4 points;
//   - the marker letter that carries the note's default style is removed
//     only when the root element was found and the letter put in; a note
//     without root element keeps its first character;
//   - media and tables count as lost content also when their element is not
//     closed (a self-closing media element is the usual form);
//   - tabs are written with inline styles, as the note markup allows no class
//     attribute;
//   - diagnostics about font sizes are written once per distinct size.
//
// Example:
//   VLNEvernote converter;
//   converter.setPRaw(ns::MutableString(enml));
//   auto text = converter.convertFromENML2();        // nil when nothing was read
//   bool editable = text && !converter.pStyleIsLossy() && !converter.pContentIsLossy();
//   auto enmlAgain = converter.convertFromAttributed(text);
#pragma once

#include "Formats/Converters/NYXTextConverter.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Text/Font.hpp"

#include <map>
#include <vector>

// The system identifier of the ENML 2 document type, written into every note.
inline const ns::String cVLNENML2SystemIdentifier = u"http://xml.evernote.com/pub/enml2.dtd";

// Archive keys of the converter's note-markup fields.
inline const ns::String cVLN_PropertyKey_StyleIsLossy = u"cVLN_PropertyKey_StyleIsLossy";
inline const ns::String cVLN_PropertyKey_ContentIsLossy = u"cVLN_PropertyKey_ContentIsLossy";
inline const ns::String cVLN_PropertyKey_MarkerColors = u"cVLN_PropertyKey_MarkerColors";

// Super- and subscript never shrink below this size.
inline constexpr double cVLNSmallestScriptFontSize = 4;

class VLNEvernote : public NYXTextConverter {
public:
    VLNEvernote() = default;
    // Reads the three note-markup fields; no conversion tables are built.
    explicit VLNEvernote(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const;

    // The ENML 2 test of the base converter, then the conversion tables.
    static std::shared_ptr<VLNEvernote> initWithENML2(const ns::String& text);
    static std::shared_ptr<VLNEvernote> initWithAttributed(const ns::AttributedString& text);
    void initConversionTables();

    // pRaw (note markup) to styled text; nil when nothing was read. Sets the
    // lossy flags; clears pRaw and pAttr.
    ns::MutableAttributedStringPtr convertFromENML2();
    // The styled text itself becomes pAttr (no copy); then the export.
    std::optional<ns::String> convertFromAttributed(const ns::MutableAttributedStringPtr& text);
    // pAttr to ENML 2; nil when there is nothing to write. Clears pAttr and pRaw.
    std::optional<ns::String> convertFromAttributedWithBaseFont();
    void setAttributed(const ns::AttributedString& text);

    // Heading sizes written on export: 24, 18, 14 points; 24 for other levels.
    static double getFontSizeForHeadlineStyle(ns::Integer level);
    // The editor font for a note size, by its rank among the used sizes.
    ui::FontPtr getZVFontForTranslatedFontSize(double size) const;

    // Set the flag and write the message unless it repeats the last one.
    void setStyleIsLossyAndLog(const ns::String& message);
    void setContentIsLossyAndLog(const ns::String& message);

    bool pStyleIsLossy() const { return pStyleIsLossy_; }
    void setPStyleIsLossy(bool lossy) { pStyleIsLossy_ = lossy; }
    bool pContentIsLossy() const { return pContentIsLossy_; }
    void setPContentIsLossy(bool lossy) { pContentIsLossy_ = lossy; }
    // A note's text colour (hex text) → the highlight index (1 to 3) standing for it.
    const std::optional<ns::Dictionary>& pMarkerColors() const { return pMarkerColors_; }
    void setPMarkerColors(std::optional<ns::Dictionary> colors) { pMarkerColors_ = std::move(colors); }
    const ns::MutableAttributedStringPtr& pAttr() const { return pAttr_; }
    const ui::FontPtr& pBaseFontTranslated() const { return pBaseFontTranslated_; }
    const std::vector<double>& pFontSizesUsed() const { return pFontSizesUsed_; }
    ns::UInteger pSmallFontSizesEqualized() const { return pSmallFontSizesEqualized_; }
    const std::map<double, double>& pFontSizeTranslationTable() const { return pFontSizeTranslationTable_; }
    const std::optional<ns::String>& pLastLog() const { return pLastLog_; }

    ns::String className() const override { return u"VLNEvernote"; }

private:
    void logOnce(const ns::String& message);
    // Import steps after the platform import (VLNEvernote+Import.cpp).
    void gatherFontInformation(bool removeMarkerLetter);
    void applyEditorStyles();
    void rewriteListLines();

    bool pStyleIsLossy_ = false;
    bool pContentIsLossy_ = false;
    std::optional<ns::Dictionary> pMarkerColors_;
    ns::MutableAttributedStringPtr pAttr_;
    ui::FontPtr pBaseFontTranslated_;
    ui::FontPtr pBaseFontZV_;
    std::vector<double> pFontSizesUsed_;
    ns::UInteger pSmallFontSizesEqualized_ = 0;
    std::map<double, double> pFontSizeTranslationTable_;
    std::vector<double> pNonStandardFontSizesReal_;
    std::vector<double> pNonStandardFontSizesTranslated_;
    std::optional<ns::String> pLastLog_;
};
