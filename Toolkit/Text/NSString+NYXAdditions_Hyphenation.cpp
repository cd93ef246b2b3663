// Token insertion and syllable splitting over a hyphenation source.
#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"

#include "Platform/Text/Hyphenator.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <mutex>
#include <set>

namespace NSString_NYXAdditions {

namespace {

// Finds hyphenation points through a replaceable source and builds token insertion and syllable
// splitting on top of them. The source is one process-wide pointer behind a mutex, starting as the
// platform's hyphenator. Splitting calls insertion, and insertion calls the point search, so a
// locale the source does not offer comes back as nil through all three.
class PlatformHyphenation final : public HyphenationSource {
public:
    bool isOfferedForLocale(const ns::Locale& locale) const override {
        return ui::Hyphenator::isHyphenationOfferedForLocale(locale);
    }
    ns::Integer locationBeforeIndex(const ns::String& text, ns::Integer index, ns::Range limit,
                                    const ns::Locale& locale) const override {
        auto hyphenator = ui::Hyphenator::hyphenatorForLocale(locale);
        return hyphenator ? hyphenator->hyphenationLocationBeforeIndex_inRange(text, index, limit) : ns::NotFound;
    }
};

std::mutex& sourceMutex() {
    static std::mutex m;
    return m;
}
// Call only with sourceMutex held: the returned reference is to the shared pointer itself.
std::shared_ptr<const HyphenationSource>& installedSource() {
    static std::shared_ptr<const HyphenationSource> source = std::make_shared<PlatformHyphenation>();
    return source;
}
// Returns a copy of the pointer, so the lock is not held during hyphenation and a source replaced
// meanwhile lives until its last user lets go.
std::shared_ptr<const HyphenationSource> currentSource() {
    std::lock_guard lock(sourceMutex());
    return installedSource();
}

}  // namespace

void setHyphenationSource(std::shared_ptr<const HyphenationSource> source) {
    std::lock_guard lock(sourceMutex());
    installedSource() = source ? std::move(source) : std::make_shared<PlatformHyphenation>();
}

bool canHyphenateStringWithLocale(const ns::Locale& locale) { return currentSource()->isOfferedForLocale(locale); }

std::optional<std::vector<ns::Integer>> hyphenationPointsWithLocale(const ns::String& self, const ns::Locale& locale) {
    // One copy serves the offer check and every lookup, so a concurrent replacement cannot mix two
    // sources in one result.
    const auto source = currentSource();
    if (!source->isOfferedForLocale(locale)) return std::nullopt;
    // Ask before every index; a point before the first character is no point.
    std::set<ns::Integer> points;
    // Neighbouring indexes often give the same point: with a point at 2 in "Donau", indexes 3 and
    // 4 both answer 2. The set drops such repeats and keeps the points ascending, which the
    // insertion below relies on.
    const ns::Range whole{0, self.length()};
    for (ns::Integer i = 0; i < self.length(); ++i) {
        const ns::Integer point = source->locationBeforeIndex(self, i, whole, locale);
        if (point != ns::NotFound && point >= 1 && point < self.length()) points.insert(point);
    }
    return std::vector<ns::Integer>(points.begin(), points.end());
}

std::optional<ns::String> hyphenateStringWithLocale_withToken(const ns::String& self, const ns::Locale& locale,
                                                              const ns::String& token) {
    const auto points = hyphenationPointsWithLocale(self, locale);
    if (!points) return std::nullopt;
    ns::MutableString out(self);
    // Goes from the last point to the first, because each insertion shifts everything after it;
    // the smaller positions still to come stay valid.
    for (auto it = points->rbegin(); it != points->rend(); ++it) out.insertString_atIndex(token, *it);
    return ns::String(out);
}

std::optional<std::vector<ns::String>> separatedByHyphenationWithLocale_withAllowedCharacters(
    const ns::String& self, const ns::Locale& locale, const ns::CharacterSet* allowed) {
    static const ns::String bullet = u"\u2022";
    ns::MutableString copy(self);
    NSMutableString_NYXAdditions::replaceAllCharactersOfSet_With(copy, wordSeparatorSet(), u"-");
    NSMutableString_NYXAdditions::replaceAllCharactersOfSet_With(
        copy, ns::CharacterSet::characterSetWithCharactersInString(u"-"), bullet);
    // Gaps and hyphens are bullets by now, so one split finds old and new breaks alike:
    // "auf-Donau" is "auf•Donau" here, and a point at 6 makes it "auf•Do•nau", giving three parts.
    auto hyphenated = hyphenateStringWithLocale_withToken(copy, locale, bullet);
    if (!hyphenated) return std::nullopt;
    std::vector<ns::String> parts = hyphenated->componentsSeparatedByString(bullet);
    std::vector<ns::String> kept;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        // Adjacent, leading or trailing bullets leave empty parts.
        if (it->isEmpty()) continue;
        if (allowed && !consistsOfCharacters(*it, *allowed)) {
            // Only a syllable that does not fit is folded; the others keep their case and accents.
            const ns::String folded = it->stringByFoldingWithOptions_locale(
                ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch, &locale);
            if (!consistsOfCharacters(folded, *allowed)) return std::nullopt;
            kept.push_back(folded);
        } else {
            kept.push_back(*it);
        }
    }
    // The parts were gathered last to first, so this restores reading order.
    return std::vector<ns::String>(kept.rbegin(), kept.rend());
}

}  // namespace NSString_NYXAdditions
