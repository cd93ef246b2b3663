// Paragraph styles: indents, spacing, tab stops, alignment and line breaking
// of a paragraph; immutable, with a mutable copy, equal when all values are.
//
// The app may replace the default paragraph style: once a provider is set,
// every request for the default (mutable copies included) gets a style the
// provider makes afresh, so it can follow the user's settings.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Text/TextTab.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Line break modes with the platform's values.
enum LineBreakMode : ns::Integer {
    LineBreakByWordWrapping = 0,
    LineBreakByCharWrapping = 1,
    LineBreakByClipping = 2,
    LineBreakByTruncatingHead = 3,
    LineBreakByTruncatingTail = 4,
    LineBreakByTruncatingMiddle = 5,
};

enum WritingDirection : ns::Integer {
    WritingDirectionNatural = -1,
    WritingDirectionLeftToRight = 0,
    WritingDirectionRightToLeft = 1,
};

class ParagraphStyle;
class MutableParagraphStyle;
using ParagraphStylePtr = std::shared_ptr<const ParagraphStyle>;
using MutableParagraphStylePtr = std::shared_ptr<MutableParagraphStyle>;

class ParagraphStyle : public ns::Object, public ns::Coding {
public:
    // The platform's values: natural alignment, word wrapping, no indents or
    // spacing, twelve left tab stops every 28 pt, default tab interval 0.
    ParagraphStyle();
    // Raises NSInvalidUnarchiveOperationException on unknown enumeration values.
    explicit ParagraphStyle(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::String className() const override { return u"NSParagraphStyle"; }

    // The app's default when a provider is set, else the platform's.
    static ParagraphStylePtr defaultParagraphStyle();
    static ParagraphStylePtr platformDefaultParagraphStyle();
    using DefaultProvider = std::function<ParagraphStylePtr()>;
    // Null restores the platform's default.
    static void setDefaultParagraphStyleProvider(DefaultProvider provider);

    TextAlignment alignment() const { return alignment_; }
    double firstLineHeadIndent() const { return firstLineHeadIndent_; }
    double headIndent() const { return headIndent_; }
    double tailIndent() const { return tailIndent_; }
    double lineSpacing() const { return lineSpacing_; }
    double paragraphSpacing() const { return paragraphSpacing_; }
    double paragraphSpacingBefore() const { return paragraphSpacingBefore_; }
    double lineHeightMultiple() const { return lineHeightMultiple_; }
    double minimumLineHeight() const { return minimumLineHeight_; }
    double maximumLineHeight() const { return maximumLineHeight_; }
    double defaultTabInterval() const { return defaultTabInterval_; }
    double hyphenationFactor() const { return hyphenationFactor_; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    WritingDirection baseWritingDirection() const { return baseWritingDirection_; }
    const std::vector<TextTabPtr>& tabStops() const { return tabStops_; }

    MutableParagraphStylePtr mutableCopy() const;
    // An immutable snapshot, also of a mutable style.
    ParagraphStylePtr copy() const;

    bool isEqualToParagraphStyle(const ParagraphStyle& other) const;
    bool isEqual(const ns::Object& other) const override;
    ns::String description() const override;

protected:
    TextAlignment alignment_ = TextAlignmentNatural;
    double firstLineHeadIndent_ = 0;
    double headIndent_ = 0;
    double tailIndent_ = 0;
    double lineSpacing_ = 0;
    double paragraphSpacing_ = 0;
    double paragraphSpacingBefore_ = 0;
    double lineHeightMultiple_ = 0;
    double minimumLineHeight_ = 0;
    double maximumLineHeight_ = 0;
    double defaultTabInterval_ = 0;
    double hyphenationFactor_ = 0;
    LineBreakMode lineBreakMode_ = LineBreakByWordWrapping;
    WritingDirection baseWritingDirection_ = WritingDirectionNatural;
    std::vector<TextTabPtr> tabStops_;
};

class MutableParagraphStyle : public ParagraphStyle {
public:
    MutableParagraphStyle() = default;
    explicit MutableParagraphStyle(const ParagraphStyle& style) : ParagraphStyle(style) {}
    explicit MutableParagraphStyle(ns::KeyedUnarchiver& coder) : ParagraphStyle(coder) {}
    ns::String className() const override { return u"NSMutableParagraphStyle"; }

    void setAlignment(TextAlignment value) { alignment_ = value; }
    void setFirstLineHeadIndent(double value) { firstLineHeadIndent_ = value; }
    void setHeadIndent(double value) { headIndent_ = value; }
    void setTailIndent(double value) { tailIndent_ = value; }
    void setLineSpacing(double value) { lineSpacing_ = value; }
    void setParagraphSpacing(double value) { paragraphSpacing_ = value; }
    void setParagraphSpacingBefore(double value) { paragraphSpacingBefore_ = value; }
    void setLineHeightMultiple(double value) { lineHeightMultiple_ = value; }
    void setMinimumLineHeight(double value) { minimumLineHeight_ = value; }
    void setMaximumLineHeight(double value) { maximumLineHeight_ = value; }
    void setDefaultTabInterval(double value) { defaultTabInterval_ = value; }
    void setHyphenationFactor(double value) { hyphenationFactor_ = value; }
    void setLineBreakMode(LineBreakMode value) { lineBreakMode_ = value; }
    void setBaseWritingDirection(WritingDirection value) { baseWritingDirection_ = value; }
    void setTabStops(std::vector<TextTabPtr> tabs) { tabStops_ = std::move(tabs); }
    void addTabStop(TextTabPtr tab);
    // Removes the stops equal to `tab`.
    void removeTabStop(const TextTab& tab);
    // Takes every value of `style`.
    void setParagraphStyle(const ParagraphStyle& style) { static_cast<ParagraphStyle&>(*this) = style; }
};

}  // namespace ui
