// The note-markup converter: constructors, archive, size tables, the lossy
// messages and the mapping of note sizes to editor fonts.
#include "Formats/Converters/VLNEvernote.hpp"

#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <algorithm>
#include <cmath>

// Keeps the state of a note conversion and turns note sizes into editor fonts. A converter starts
// from markup, which must pass the ENML 2 test and gets the size table, from styled text, which
// needs no table, or from an archive. The lossy setters raise a flag that stays up and pass their
// message to a shared log filter. The font lookup reads the used sizes, the count of equalized
// small sizes and the base font, so these must be filled in first.
VLNEvernote::VLNEvernote(ns::KeyedUnarchiver& coder) {
    // Values of another type than written read as the defaults.
    pStyleIsLossy_ = coder.decodeBoolForKey(cVLN_PropertyKey_StyleIsLossy);
    pContentIsLossy_ = coder.decodeBoolForKey(cVLN_PropertyKey_ContentIsLossy);
    if (auto colors = coder.decodeDictionaryForKey(cVLN_PropertyKey_MarkerColors)) {
        ns::Dictionary kept;
        // Entries that are not numbers are dropped one by one; if none remain, the field holds an
        // empty dictionary, not nil.
        for (const auto& [key, value] : *colors)
            if (value.isNumber()) kept[key] = value;
        pMarkerColors_ = std::move(kept);
    }
}

// Text, fonts and size tables are not archived, so a decoded converter has an empty size table
// until initConversionTables runs.
void VLNEvernote::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeBool_forKey(pStyleIsLossy_, cVLN_PropertyKey_StyleIsLossy);
    coder.encodeBool_forKey(pContentIsLossy_, cVLN_PropertyKey_ContentIsLossy);
    coder.encodeObject_forKey(pMarkerColors_ ? ns::Id(*pMarkerColors_) : ns::Id(), cVLN_PropertyKey_MarkerColors);
}

std::shared_ptr<VLNEvernote> VLNEvernote::initWithENML2(const ns::String& text) {
    if (!isENML2(text)) return nullptr;
    auto converter = std::make_shared<VLNEvernote>();
    converter->adoptRawString_documentType(text, ui::HTMLTextDocumentType);
    converter->initConversionTables();
    return converter;
}

std::shared_ptr<VLNEvernote> VLNEvernote::initWithAttributed(const ns::AttributedString& text) {
    auto converter = std::make_shared<VLNEvernote>();
    converter->setAttributed(text);
    return converter;
}

void VLNEvernote::initConversionTables() {
    // Note point sizes and the sizes the platform's HTML import makes of them.
    pFontSizeTranslationTable_ = {{8, 11}, {10, 13}, {11, 12}, {12, 16}, {14, 19}, {18, 24}, {24, 32}, {36, 48}};
}

void VLNEvernote::setAttributed(const ns::AttributedString& text) {
    pAttr_ = std::make_shared<ns::MutableAttributedString>(text);
}

double VLNEvernote::getFontSizeForHeadlineStyle(ns::Integer level) {
    switch (level) {
    case 2: return 18;
    case 3: return 14;
    default: return 24;
    }
}

ui::FontPtr VLNEvernote::getZVFontForTranslatedFontSize(double size) const {
    // The lookup compares exactly, so the fraction goes first: 18.67 searches for 18.
    const double whole = std::trunc(size);
    const auto small = static_cast<ns::Integer>(pSmallFontSizesEqualized_);
    const auto count = static_cast<ns::Integer>(pFontSizesUsed_.size());
    const auto found = std::find(pFontSizesUsed_.begin(), pFontSizesUsed_.end(), whole);
    // A size missing from the list ranks as high as a heading can go.
    const ns::Integer rank =
        found == pFontSizesUsed_.end() ? 3 : static_cast<ns::Integer>(found - pFontSizesUsed_.begin()) - small;
    if (rank <= 0) return pBaseFontZV_;
    // Higher ranks give lower levels, so bigger headings. With four sizes and none equalized,
    // index 1 gives 4 - 1 = level 3 and index 3 gives level 1. With two sizes, a missing size
    // gives 2 - 3 = -1 and falls back to the base font.
    const ns::Integer level = (count - small) - std::min<ns::Integer>(rank, 3);
    if (level < 1) return pBaseFontZV_;
    return VLNEditorStyles::getHeadlineFont_withBaseFont(level, pBaseFontZV_);
}

void VLNEvernote::logOnce(const ns::String& message) {
    // Only the previous message is compared, so A, B, A writes three lines.
    if (pLastLog_ && *pLastLog_ == message) return;
    pLastLog_ = message;
    ns::Log("%@", message);
}

void VLNEvernote::setStyleIsLossyAndLog(const ns::String& message) {
    // Set before logging, so a suppressed repeat still marks the note.
    pStyleIsLossy_ = true;
    logOnce(ns::stringWithFormat("Styles are lossy: %@", message));
}

void VLNEvernote::setContentIsLossyAndLog(const ns::String& message) {
    pContentIsLossy_ = true;
    logOnce(ns::stringWithFormat("Content is lossy: %@", message));
}
