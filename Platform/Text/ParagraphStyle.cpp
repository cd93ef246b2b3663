// Paragraph style values, equality and the replaceable default.
#include "Platform/Text/ParagraphStyle.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <mutex>

namespace ui {

namespace {

// Builds, compares and prints paragraph styles and hands out the default one. A request for the
// default copies the registered provider under providerMutex, calls the copy after unlocking, and
// falls back to one shared platform style. Edits are made on a mutableCopy, and copy turns the
// result back into a fixed value. The tab edits work on the same tabStops_ vector that equality
// and description walk in order.
std::mutex providerMutex;
// The reference leads to shared state, so callers hold providerMutex for as long as they use it.
ParagraphStyle::DefaultProvider& provider() {
    static ParagraphStyle::DefaultProvider current;
    return current;
}

}  // namespace

ParagraphStyle::ParagraphStyle() {
    // Gives stops at 28, 56 and so on up to 336 pt, in the ascending order addTabStop searches by.
    for (int i = 1; i <= 12; ++i) tabStops_.push_back(TextTab::tabWithAlignment_location_options(TextAlignmentLeft, 28.0 * i));
}

ParagraphStylePtr ParagraphStyle::platformDefaultParagraphStyle() {
    static const ParagraphStylePtr style = std::make_shared<const ParagraphStyle>();
    return style;
}

ParagraphStylePtr ParagraphStyle::defaultParagraphStyle() {
    DefaultProvider current;
    {
        // Only the copy is made under the lock. The mutex is not recursive, so a provider that set
        // another provider would deadlock if it were called here.
        std::lock_guard lock(providerMutex);
        current = provider();
    }
    if (current) {
        // A provider may return null to decline; the platform style is then used.
        if (auto style = current()) return style;
    }
    return platformDefaultParagraphStyle();
}

void ParagraphStyle::setDefaultParagraphStyleProvider(DefaultProvider newProvider) {
    std::lock_guard lock(providerMutex);
    provider() = std::move(newProvider);
}

MutableParagraphStylePtr ParagraphStyle::mutableCopy() const { return std::make_shared<MutableParagraphStyle>(*this); }

// Builds a plain ParagraphStyle even from a mutable one, so later edits to the source do not reach
// the copy.
ParagraphStylePtr ParagraphStyle::copy() const { return std::make_shared<const ParagraphStyle>(*this); }

// Numbers are compared exactly, without tolerance. Tab stops must match in count, order and value,
// but need not be the same objects.
bool ParagraphStyle::isEqualToParagraphStyle(const ParagraphStyle& other) const {
    return alignment_ == other.alignment_ && firstLineHeadIndent_ == other.firstLineHeadIndent_ &&
           headIndent_ == other.headIndent_ && tailIndent_ == other.tailIndent_ && lineSpacing_ == other.lineSpacing_ &&
           paragraphSpacing_ == other.paragraphSpacing_ && paragraphSpacingBefore_ == other.paragraphSpacingBefore_ &&
           lineHeightMultiple_ == other.lineHeightMultiple_ && minimumLineHeight_ == other.minimumLineHeight_ &&
           maximumLineHeight_ == other.maximumLineHeight_ && defaultTabInterval_ == other.defaultTabInterval_ &&
           hyphenationFactor_ == other.hyphenationFactor_ && lineBreakMode_ == other.lineBreakMode_ &&
           baseWritingDirection_ == other.baseWritingDirection_ &&
           std::equal(tabStops_.begin(), tabStops_.end(), other.tabStops_.begin(), other.tabStops_.end(),
                      [](const TextTabPtr& a, const TextTabPtr& b) { return a->isEqualToTab(*b); });
}

bool ParagraphStyle::isEqual(const ns::Object& other) const {
    // The cast also accepts a MutableParagraphStyle, so a mutable and an immutable style with the
    // same values are equal.
    auto* style = dynamic_cast<const ParagraphStyle*>(&other);
    return style && isEqualToParagraphStyle(*style);
}

ns::String ParagraphStyle::description() const {
    ns::MutableString tabs;
    for (size_t i = 0; i < tabStops_.size(); ++i) {
        if (i > 0) tabs.appendString(u",\n    ");
        tabs.appendString(tabStops_[i]->description());
    }
    return ns::stringWithFormat(
        "Alignment %ld, LineSpacing %g, ParagraphSpacing %g, ParagraphSpacingBefore %g, HeadIndent %g, TailIndent %g, "
        "FirstLineHeadIndent %g, LineHeight %g/%g, LineHeightMultiple %g, LineBreakMode %ld, Tabs (\n    %@\n), "
        "DefaultTabInterval %g, HyphenationFactor %g, BaseWritingDirection %ld",
        static_cast<ns::Integer>(alignment_), lineSpacing_, paragraphSpacing_, paragraphSpacingBefore_, headIndent_,
        tailIndent_, firstLineHeadIndent_, minimumLineHeight_, maximumLineHeight_, lineHeightMultiple_,
        static_cast<ns::Integer>(lineBreakMode_), ns::String(tabs), defaultTabInterval_, hyphenationFactor_,
        static_cast<ns::Integer>(baseWritingDirection_));
}

void MutableParagraphStyle::addTabStop(TextTabPtr tab) {
    // Needs tabStops_ in ascending order. A stop at a location already taken goes after the
    // existing one: adding 28 to 28, 56 puts it second.
    auto at = std::upper_bound(tabStops_.begin(), tabStops_.end(), tab->location(),
                               [](double location, const TextTabPtr& existing) { return location < existing->location(); });
    tabStops_.insert(at, std::move(tab));
}

void MutableParagraphStyle::removeTabStop(const TextTab& tab) {
    std::erase_if(tabStops_, [&](const TextTabPtr& existing) { return existing->isEqualToTab(tab); });
}

}  // namespace ui
