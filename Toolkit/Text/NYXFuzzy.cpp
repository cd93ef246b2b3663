// Fuzzy comparison: sound-alike folding tables and the n-gram score.
#include "Toolkit/Text/NYXFuzzy.hpp"

#include "Platform/Foundation/Text/Locale.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

using ns::Integer;
using ns::String;

namespace {

using Pairs = std::vector<String>;

// Entries alternate between search text and replacement, and their order matters because each pair
// sees the result of the pairs before it. The A tables run before diacritics are folded away, so
// "ä" can become "e" here instead of a plain "a".
const Pairs kGermanA = {u"ä", u"e", u"ü", u"ui", u"ö", u"oi", u"ß", u"s"};
// Longer spellings come before their parts: "sch", "ch", "sh" and "ph" must be handled before "h"
// is dropped and "c" becomes "k". For example "philosophie" loses its "e" through "ie", then both
// "ph" turn into "f", giving "filosofi".
const Pairs kGermanB = {u"ss", u"s", u"sz", u"s", u"tz", u"z", u"tt", u"t", u"dt", u"t", u"ie", u"i", u"y", u"i",
                        u"ck", u"k", u"sch", u"__", u"ch", u"__", u"sh", u"__", u"ff", u"f", u"pf", u"f", u"v", u"f",
                        u"ph", u"f", u"h", u"", u"c", u"k", u"ou", u"u", u"oo", u"u"};
// The second "ew" pair is reachable: "ea" to "e" and "gh" to "w" can form a new "ew" after the
// first pair has run. The closing "u" pair also rewrites the "ou" made from "oo" and "ow", so
// "moon" passes through "moun" and ends as "mo__n".
const Pairs kEnglishB = {u"iew", u"__", u"ieu", u"__", u"ewe", u"__", u"ew", u"__", u"ue", u"__", u"ee", u"e",
                         u"ea", u"e", u"ie", u"e", u"aigh", u"ei", u"aig", u"ei", u"eigh", u"ei", u"eig", u"ei",
                         u"ou", u"a", u"gh", u"w", u"ey", u"i", u"y", u"i", u"ai", u"i", u"oo", u"ou", u"ew", u"ou",
                         u"ow", u"ou", u"sch", u"sk", u"sc", u"s", u"c", u"k", u"v", u"f", u"u", u"__"};
const Pairs kSpanishA = {u"güey", u"guei", u"ñ", u"nj"};
// "h" is dropped before "j" becomes "ch" and "z" becomes "th", so the new "h" survives. Likewise
// "y" and "ll" yield their "j" only after the "j" pair, so it is not turned into "ch": "llave"
// ends as "ljabe".
const Pairs kSpanishB = {u"guey", u"gei", u"gui", u"gi", u"qui", u"ki", u"gue", u"ge", u"que", u"ke", u"ey", u"ai",
                         u"ai", u"ei", u"oy", u"eu", u"ie", u"je", u"ia", u"ja", u"io", u"jo", u"iu", u"ju", u"v", u"b",
                         u"ca", u"ka", u"co", u"ko", u"cu", u"ku", u"h", u"", u"j", u"ch", u"y", u"j", u"z", u"th",
                         u"ll", u"lj", u"qu", u"k", u"x", u"s"};
// The single "_" is a temporary mark: "gu" hides behind it while the remaining "g" become "j",
// then it turns back into "g". Thus "guerre" gives "gerre" but "gerre" gives "jerre".
const Pairs kFrenchA = {u"ce", u"s", u"ci", u"s", u"cy", u"s", u"ç", u"s", u"chr", u"k", u"c", u"k", u"qu", u"k",
                        u"q", u"k", u"eau", u"o", u"au", u"o", u"an", u"en", u"æ", u"e", u"œ", u"e", u"ai", u"e",
                        u"eu", u"e", u"gu", u"_", u"g", u"j", u"_", u"g", u"aill", u"aij", u"eill", u"eij",
                        u"oill", u"oij", u"uill", u"uij", u"oi", u"wa", u"y", u"i"};
const Pairs kFrenchB = {u"ou", u"u", u"h", u""};

// Expects lower-case input, since the tables hold only lower-case spellings and table A runs
// before the case folding. Table B can then be written without accents, because the locale folding
// has already removed them.
String foldLanguage(const String& s, const Pairs& tableA, const Pairs& tableB, const char16_t* locale) {
    ns::MutableString work(s);
    NYXFuzzy::fuzzyFoldingReplace_in_withOptions(tableA, work, static_cast<ns::StringCompareOptions>(0));
    const ns::Locale where(locale);
    work.setString(NSString_NYXAdditions::foldedForComparisonWithLocale(work, &where));
    NYXFuzzy::fuzzyFoldingReplace_in_withOptions(tableB, work, ns::LiteralSearch);
    return work;
}

// The language is chosen by the prefix of its code; other codes fold only
// case, diacritics and width.
String foldForLanguage(const String& s, const String& language) {
    // These prefixes must stay in step with foldingFamilyOf, which decides whether a source's
    // ready forms may stand in for the result of this folding.
    if (language.hasPrefix(u"en")) return NYXFuzzy::fuzzyFoldingEN(s);
    if (language.hasPrefix(u"de")) return NYXFuzzy::fuzzyFoldingDE(s);
    if (language.hasPrefix(u"fr")) return NYXFuzzy::fuzzyFoldingFR(s);
    if (language.hasPrefix(u"es")) return NYXFuzzy::fuzzyFoldingES(s);
    return NSString_NYXAdditions::foldedForComparisonWithLocale(s, nullptr);
}

String withoutHyphens(const String& s) { return s.stringByReplacingOccurrencesOfString_withString(u"-", u""); }

// The folded form is built from the lower-cased, hyphen-free one, in the same steps that prepare
// the reference word; a change here must be made there too. A fold of two units or fewer is
// dropped as too little to compare: German "ehe" folds to "ee", so only its unfolded form remains.
NYXFuzzyForms fuzzyFormsOf(const String& word, const String& language) {
    NYXFuzzyForms forms{withoutHyphens(word.lowercaseString()), std::nullopt};
    String folded = foldForLanguage(forms.compare, language);
    if (folded.length() > 2) forms.folded = std::move(folded);
    return forms;
}

// Folding runs some thirty replacement passes over a word, and a correction
// compares the same few thousand database words again at every lookup: the
// forms come from the sources of ready forms when one holds the word, and
// otherwise the forms of short words are kept, per language, for every later
// lookup. The cache stops growing at a bound (a language's word database
// fits), after which new words are folded each time.
class FuzzyFoldedFormsCache {
public:
    static FuzzyFoldedFormsCache& shared() {
        static FuzzyFoldedFormsCache* cache = new FuzzyFoldedFormsCache();  // never destroyed: lookups may run at exit
        return *cache;
    }
    // Looks in the registered sources, then in the cache, and folds the word itself only when both
    // fail. The shared result is immutable, so callers can keep using it after the lock is
    // released.
    std::shared_ptr<const NYXFuzzyForms> formsOf(const String& word, const String& language) {
        if (auto ready = fromSources(word, language)) return ready;
        // Long words bypass the cache entirely, which bounds the size of a kept entry as well as
        // their number.
        if (word.length() > cLongestCachedWord) return std::make_shared<const NYXFuzzyForms>(fuzzyFormsOf(word, language));
        {
            std::lock_guard lock(mutex_);
            auto& forms = byLanguage_[language];
            if (auto found = forms.find(word); found != forms.end()) return found->second;
        }
        // Folding happens outside the lock so that other lookups are not held up. Two threads may
        // therefore fold the same word at once; the first one stored stays, and the other thread
        // returns its own equal copy.
        auto made = std::make_shared<const NYXFuzzyForms>(fuzzyFormsOf(word, language));
        std::lock_guard lock(mutex_);
        // The count rises only when the word was really inserted, so a lost race does not use up
        // room. The bound covers all languages together.
        if (count_ < cMostCachedWords && byLanguage_[language].emplace(word, made).second) ++count_;
        return made;
    }
    // Inserting at the front gives the newest source precedence. Words already cached need no
    // clearing, because sources are asked before the cache.
    void addSource(const std::shared_ptr<const NYXFuzzyFormsSource>& source) {
        std::lock_guard lock(mutex_);
        sources_.insert(sources_.begin(), source);
    }
    // Matches by address alone and drops each registration of that source. A lookup already under
    // way holds its own reference and may still ask the source after this returns. The last
    // reference may be released under the lock, so a source's destructor must not call back into
    // this cache.
    void removeSource(const NYXFuzzyFormsSource* source) {
        std::lock_guard lock(mutex_);
        std::erase_if(sources_, [&](const auto& s) { return s.get() == source; });
    }

private:
    std::shared_ptr<const NYXFuzzyForms> fromSources(const String& word, const String& language) {
        // The list is copied under the lock and the sources are asked without it, so a slow source
        // does not block other threads, and the copies keep each source alive meanwhile.
        std::vector<std::shared_ptr<const NYXFuzzyFormsSource>> sources;
        {
            std::lock_guard lock(mutex_);
            if (sources_.empty()) return nullptr;
            sources = sources_;
        }
        const String family = NYXFuzzy::foldingFamilyOf(language);
        auto forms = std::make_shared<NYXFuzzyForms>();
        for (const auto& source : sources)
            if (source->foldingFamily() == family && source->formsOf(word, *forms)) return forms;
        return nullptr;
    }

    static constexpr Integer cLongestCachedWord = 40;
    static constexpr std::size_t cMostCachedWords = 150000;
    // Guards the cached words, their count and the source list.
    std::mutex mutex_;
    // Keyed by the full language code, not its family, so "de_DE" and "de_AT" keep separate
    // entries for the same word.
    std::unordered_map<String, std::unordered_map<String, std::shared_ptr<const NYXFuzzyForms>>> byLanguage_;
    std::size_t count_ = 0;
    std::vector<std::shared_ptr<const NYXFuzzyFormsSource>> sources_;
};

// The n-gram length of the shorter of two compared forms.
Integer gramLength(Integer shorterLength) { return shorterLength > 8 ? 3 : (shorterLength >= 2 ? 2 : 1); }

// A set of n-grams as 128 bits of their hashes.
struct GramBits {
    std::uint64_t bits[2] = {0, 0};
    // The arithmetic wraps at 64 bits, and keeping the top seven bits yields an index from 0 to
    // 127. Equal n-grams always get the same bit, while different ones may share one.
    static unsigned bitOf(std::u16string_view gram) {
        std::uint64_t h = 0;
        for (char16_t c : gram) h = h * 0x10001 + c + 1;
        return static_cast<unsigned>((h * 0x9E3779B97F4A7C15ULL) >> 57);
    }
    GramBits() = default;
    GramBits(std::u16string_view text, std::size_t n) {
        // Writing the test as i + n avoids an unsigned underflow when the text is shorter than n;
        // such a text sets no bits.
        for (std::size_t i = 0; i + n <= text.size(); ++i) add(bitOf(text.substr(i, n)));
    }
    // The upper bit of the index picks the word and the low six bits the place in it: 70 is bit 6
    // of the second word.
    void add(unsigned b) { bits[b >> 6] |= std::uint64_t(1) << (b & 63); }
    bool holds(unsigned b) const { return (bits[b >> 6] >> (b & 63)) & 1; }
    // False proves the n-gram absent; true may be a collision.
    bool mayHold(std::u16string_view gram) const { return holds(bitOf(gram)); }
};

// The n-gram similarity of the compared forms r and c; `reference` and
// `candidate` are the unchanged words for the capitalisation test.
double similarity(std::u16string_view r, std::u16string_view c, const String& reference, const String& candidate) {
    const std::u16string_view s = c.size() < r.size() ? c : r;
    const std::u16string_view t = c.size() < r.size() ? r : c;
    const auto sLength = static_cast<Integer>(s.size());
    const auto tLength = static_cast<Integer>(t.size());
    const Integer n = gramLength(sLength);
    Integer matches = 0;
    Integer positionScore = 0;
    for (Integer i = 0; i + n <= sLength; ++i) {
        const std::u16string_view gram(s.data() + i, static_cast<size_t>(n));
        if (t.find(gram) == std::u16string_view::npos) continue;
        ++matches;
        // The position search starts n units before the expected place, so an earlier repeat does
        // not hide a near one. The first hit counts, even if a better one follows: "aaaa" against
        // itself finds its pair at 0 each time, earns 6 of 9 points and scores about 99.7.
        const size_t from = i < n ? 0 : static_cast<size_t>(i - n);
        const size_t at = t.find(gram, from);
        // An n-gram that occurs only before the search start gets -1. This needs i to be at least
        // n + 1, so the distance is 3 or more and earns no points.
        const std::int32_t e = at == std::u16string_view::npos ? -1 : static_cast<std::int32_t>(at);
        const std::int32_t distance = std::abs(e - static_cast<std::int32_t>(i));
        positionScore += distance == 0 ? 3 : (distance == 1 ? 2 : (distance == 2 ? 1 : 0));
    }
    const Integer grams = tLength - n + 1;
    // This return and the one for a zero share also keep empty forms away from front() and back()
    // below.
    if (grams <= 0) return 0;
    const double q = static_cast<double>(matches) / static_cast<double>(grams) * 100.0;
    if (q <= 0) return q;
    // One hundredth of the share, the unit of the penalties, so a weak match loses less in
    // absolute terms. The float constants are widened on purpose of the arithmetic here: plain
    // double literals would shift scores in their last digits.
    const double c100 = q * static_cast<double>(0.01f);
    double result = q - static_cast<double>(0.1f) * c100 * static_cast<double>(3 * matches - positionScore);
    result -= c100 * static_cast<double>(tLength - sLength);
    if (s.front() != t.front()) result -= c100;
    if (s.back() != t.back()) result -= c100;
    if (NSString_NYXAdditions::isCapitalized(reference) != NSString_NYXAdditions::isCapitalized(candidate)) {
        result -= c100;
    }
    // The length penalty can exceed the share itself when the forms differ by more than a hundred
    // units, which would make the result negative.
    return std::clamp(result, 0.0, 100.0);
}

}  // namespace

void NYXFuzzy::fuzzyFoldingReplace_in_withOptions(const std::vector<String>& pairs, ns::MutableString& s,
                                                  ns::StringCompareOptions options) {
    // An unpaired last entry is ignored. The range is taken anew for each pair because
    // replacements change the length.
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        s.replaceOccurrencesOfString_withString_options_range(pairs[k], pairs[k + 1], options, {0, s.length()});
    }
}

// Folds afresh, consulting neither sources nor cache, so an index can be built from it without
// reading another index's forms.
NYXFuzzyForms NYXFuzzy::candidateFormsOf(const String& word, const String& language) {
    return fuzzyFormsOf(word, language);
}

String NYXFuzzy::foldingFamilyOf(const String& language) {
    for (const char16_t* family : {u"en", u"de", u"fr", u"es"})
        if (language.hasPrefix(family)) return family;
    return String();
}

void NYXFuzzy::addFormsSource(const std::shared_ptr<const NYXFuzzyFormsSource>& source) {
    if (source) FuzzyFoldedFormsCache::shared().addSource(source);
}

void NYXFuzzy::removeFormsSource(const NYXFuzzyFormsSource* source) {
    FuzzyFoldedFormsCache::shared().removeSource(source);
}

String NYXFuzzy::fuzzyFoldingDE(const String& s) { return foldLanguage(s, kGermanA, kGermanB, u"de_DE"); }
// English has no spellings that must be caught before diacritics are folded, hence the empty first
// table.
String NYXFuzzy::fuzzyFoldingEN(const String& s) { return foldLanguage(s, {}, kEnglishB, u"en_US"); }
String NYXFuzzy::fuzzyFoldingFR(const String& s) { return foldLanguage(s, kFrenchA, kFrenchB, u"fr_FR"); }
String NYXFuzzy::fuzzyFoldingES(const String& s) { return foldLanguage(s, kSpanishA, kSpanishB, u"es_ES"); }

// Replaces all state of an earlier word, and must run before the comparisons, which only read that
// state.
void NYXFuzzy::fastFuzzyComparePrepare_languageFolding(const String& word, const std::optional<String>& language) {
    pFastFuzzyString_ = word;
    pFastFuzzyStringCompare_ = withoutHyphens(word.lowercaseString());
    pFastFuzzyLanguage_ = language.value_or(String());
    String folded = foldForLanguage(*pFastFuzzyStringCompare_, *pFastFuzzyLanguage_);
    pFastFuzzyStringFolded_ = folded.length() > 2 ? std::optional<String>(std::move(folded)) : std::nullopt;
    // Hashes for lengths 1 to 3 are all made now, because the length used depends on the shorter
    // form and so on each candidate. A missing form counts as empty text, which clears what an
    // earlier word left.
    auto prepare = [](std::array<PreparedGrams, 3>& grams, const std::optional<String>& form) {
        const std::u16string_view text = form ? std::u16string_view(form->utf16()) : std::u16string_view();
        for (std::size_t n = 1; n <= grams.size(); ++n) {
            GramBits set;
            PreparedGrams& prepared = grams[n - 1];
            prepared.bits.clear();
            for (std::size_t i = 0; i + n <= text.size(); ++i) {
                const unsigned b = GramBits::bitOf(text.substr(i, n));
                set.add(b);
                prepared.bits.push_back(static_cast<std::uint8_t>(b));
            }
            prepared.set[0] = set.bits[0];
            prepared.set[1] = set.bits[1];
        }
    };
    prepare(compareGrams_, pFastFuzzyStringCompare_);
    prepare(foldedGrams_, pFastFuzzyStringFolded_);
}

double NYXFuzzy::fastFuzzyCompare(const String& word) const {
    if (!pFastFuzzyStringCompare_ || !pFastFuzzyString_) return 0;
    // Without a folded reference the candidate's folded form could not be used, so the lookup is
    // skipped; the empty views are not read on that path.
    if (!pFastFuzzyStringFolded_) return fastFuzzyCompareWithForms(word, {}, {});
    // Holding the shared pointer here keeps the text behind the two views alive during the
    // comparison.
    const auto forms = FuzzyFoldedFormsCache::shared().formsOf(word, pFastFuzzyLanguage_.value_or(String()));
    return fastFuzzyCompareWithForms(word, forms->compare.utf16(),
                                     forms->folded ? std::u16string_view(forms->folded->utf16()) : std::u16string_view());
}

double NYXFuzzy::fastFuzzyCompareWithForms(const String& word, std::u16string_view compare,
                                           std::u16string_view folded) const {
    if (!pFastFuzzyStringCompare_ || !pFastFuzzyString_) return 0;
    // The passed forms are ignored here and the candidate's form is made from the word itself,
    // which lets fastFuzzyCompare pass empty views.
    if (!pFastFuzzyStringFolded_) {
        return similarity(pFastFuzzyStringCompare_->utf16(), withoutHyphens(word.lowercaseString()).utf16(),
                          *pFastFuzzyString_, word);
    }
    // Folded is compared only with folded. If the candidate has no folded form, both sides fall
    // back to their unfolded ones.
    if (!folded.empty()) return similarity(pFastFuzzyStringFolded_->utf16(), folded, *pFastFuzzyString_, word);
    return similarity(pFastFuzzyStringCompare_->utf16(), compare, *pFastFuzzyString_, word);
}

// Computes the same share as the score but with hashed n-grams and no penalties. Collisions can
// only add matches and penalties only subtract, so the result is never below the score for the
// same forms.
double NYXFuzzy::fastFuzzyCompareBound(std::u16string_view compare, std::u16string_view folded) const {
    if (!pFastFuzzyStringCompare_ || !pFastFuzzyString_) return 0;
    // The pair fastFuzzyCompare compares: folded when both folded forms are in use.
    const bool useFolded = pFastFuzzyStringFolded_ && !folded.empty();
    const std::u16string_view r = useFolded ? std::u16string_view(pFastFuzzyStringFolded_->utf16())
                                            : std::u16string_view(pFastFuzzyStringCompare_->utf16());
    const std::u16string_view c = useFolded ? folded : compare;
    // Ties are decided as in the score: with equal lengths the prepared form supplies the n-grams
    // that are looked up.
    const bool preparedIsLonger = c.size() < r.size();
    const std::u16string_view s = preparedIsLonger ? c : r;
    const std::u16string_view t = preparedIsLonger ? r : c;
    const auto n = static_cast<std::size_t>(gramLength(static_cast<Integer>(s.size())));
    // Happens only when both forms are empty, and keeps the unsigned subtraction in the divisor
    // from wrapping.
    if (t.size() < n) return 0;
    // The prepared word's n-grams were hashed once, whichever side it is on.
    const PreparedGrams& prepared = (useFolded ? foldedGrams_ : compareGrams_)[n - 1];
    Integer matches = 0;
    if (preparedIsLonger) {
        GramBits inT;
        inT.bits[0] = prepared.set[0];
        inT.bits[1] = prepared.set[1];
        for (std::size_t i = 0; i + n <= s.size(); ++i)
            if (inT.mayHold(s.substr(i, n))) ++matches;
    } else {
        const GramBits inT(t, n);
        // Walks the n-grams in order rather than the bit set, so repeated ones count each time, as
        // they do in the score.
        for (std::uint8_t b : prepared.bits)
            if (inT.holds(b)) ++matches;
    }
    return static_cast<double>(matches) / static_cast<double>(t.size() - n + 1) * 100.0;
}

// Keeps the fast path's rule that both words are compared folded or neither is. Hyphens are
// removed in every case, while the untouched words still decide the capitalisation penalty.
double NYXFuzzy::fuzzyCompare_withString_lowerOption_languageFolding(const String& a, const String& b, bool lower,
                                                                     const std::optional<String>& language) {
    String first = language || lower ? a.lowercaseString() : a;
    String second = language || lower ? b.lowercaseString() : b;
    first = withoutHyphens(first);
    second = withoutHyphens(second);
    if (language) {
        String foldedFirst = foldForLanguage(first, *language);
        String foldedSecond = foldForLanguage(second, *language);
        if (foldedFirst.length() > 2 && foldedSecond.length() > 2) {
            first = std::move(foldedFirst);
            second = std::move(foldedSecond);
        }
    }
    return similarity(first.utf16(), second.utf16(), a, b);
}
