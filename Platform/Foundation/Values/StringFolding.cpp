// Folded search and comparison over ICU. Each code point of the searched text
// is folded on its own (canonical decomposition, width, diacritics, case) and
// the needle's folded form is matched against the folds of consecutive code
// points, so a match is a range of the original string even when folding
// changes lengths ("ß" folds to "ss", "é" loses its accent).
#include "Platform/Foundation/Values/StringFolding.hpp"

#include "Platform/Foundation/Text/Locale.hpp"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace ns::detail {

namespace {

bool usesTurkicCase(const Locale* locale) {
    if (!locale) return false;
    String language = locale->languageCode();
    return language == String(u"tr") || language == String(u"az");
}

class Folder {
public:
    Folder(StringCompareOptions options, const Locale* locale)
        : caseless_(options & CaseInsensitiveSearch),
          diacriticless_(options & DiacriticInsensitiveSearch),
          widthless_(options & WidthInsensitiveSearch),
          canonical_(!(options & LiteralSearch) || (options & DiacriticInsensitiveSearch)),
          foldOptions_(usesTurkicCase(locale) ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT) {
        UErrorCode status = U_ZERO_ERROR;
        nfd_ = icu::Normalizer2::getNFDInstance(status);
        nfkd_ = icu::Normalizer2::getNFKDInstance(status);
    }

    // The folded form of one code point.
    const std::u16string& fold(UChar32 c) {
        auto hit = cache_.find(c);
        if (hit != cache_.end()) return hit->second;
        return cache_.emplace(c, foldUncached(c)).first->second;
    }

    // The folded form of one code point; ASCII needs no look-up.
    std::u16string_view foldView(UChar32 c) {
        if (c < 0x80) {
            ascii_ = static_cast<char16_t>(caseless_ && c >= 'A' && c <= 'Z' ? c + 32 : c);
            return {&ascii_, 1};
        }
        return fold(c);
    }

    // Whether every code point folds by its case alone: no decomposition,
    // width or diacritics.
    bool foldsCaseOnly() const { return !widthless_ && !canonical_ && !diacriticless_; }

    void appendFolded(UChar32 c, std::u16string& out) {
        if (c < 0x80) {
            out += static_cast<char16_t>(caseless_ && c >= 'A' && c <= 'Z' ? c + 32 : c);
            return;
        }
        out += fold(c);
    }

private:
    std::u16string foldUncached(UChar32 c) {
        icu::UnicodeString s(c);
        UErrorCode status = U_ZERO_ERROR;
        if (widthless_) {
            auto width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
            if (width == U_EA_FULLWIDTH || width == U_EA_HALFWIDTH) s = nfkd_->normalize(s, status);
        }
        if (canonical_) s = nfd_->normalize(s, status);
        if (diacriticless_) {
            icu::UnicodeString kept;
            for (int32_t i = 0; i < s.length();) {
                UChar32 d = s.char32At(i);
                if (u_charType(d) != U_NON_SPACING_MARK) kept.append(d);
                i += U16_LENGTH(d);
            }
            s = kept;
        }
        if (caseless_) s.foldCase(foldOptions_);
        if (U_FAILURE(status)) s = icu::UnicodeString(c);
        return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
    }

    bool caseless_, diacriticless_, widthless_, canonical_;
    uint32_t foldOptions_;
    const icu::Normalizer2* nfd_ = nullptr;
    const icu::Normalizer2* nfkd_ = nullptr;
    std::unordered_map<UChar32, std::u16string> cache_;
    char16_t ascii_ = 0;
};

std::u16string foldPlain(std::u16string_view s, Folder& folder) {
    std::u16string out;
    out.reserve(s.size());
    const auto length = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(s.data(), i, length, c);
        folder.appendFolded(c, out);
    }
    return out;
}

bool isCombiningMark(char16_t unit) {
    return unit >= 0x300 && (u_charType(unit) == U_NON_SPACING_MARK || u_charType(unit) == U_ENCLOSING_MARK);
}

// Matches the folded needle against the folds of the code points from `start`
// on. A match takes whole folds only, may not begin with a code point that
// folds to nothing, takes in the code points after it that fold to nothing
// (dropped accents), and may not stop in front of a combining mark that
// belongs to its last character. Answers the end of the match or -1.
Integer matchAt(std::u16string_view text, Integer start, Integer end, std::u16string_view needle, Folder& folder) {
    const char16_t* units = text.data();
    const auto limit = static_cast<int32_t>(end);
    auto at = static_cast<int32_t>(start);
    size_t matched = 0;
    while (matched < needle.size()) {
        if (at >= limit) return -1;
        UChar32 c;
        U16_NEXT(units, at, limit, c);
        const std::u16string_view folded = folder.foldView(c);
        if (matched == 0 && folded.empty()) return -1;
        if (folded.size() > needle.size() - matched || needle.compare(matched, folded.size(), folded) != 0) return -1;
        matched += folded.size();
    }
    while (at < limit) {
        int32_t next = at;
        UChar32 c;
        U16_NEXT(units, next, limit, c);
        const std::u16string_view folded = folder.foldView(c);
        if (!folded.empty()) return isCombiningMark(folded.front()) ? -1 : at;
        at = next;
    }
    return at;
}

// The start of the code point before `at` (not before `floor`).
Integer previousCodePoint(std::u16string_view text, Integer floor, Integer at) {
    auto i = static_cast<int32_t>(at);
    U16_BACK_1(text.data(), static_cast<int32_t>(floor), i);
    return i;
}

Integer nextCodePoint(std::u16string_view text, Integer at, Integer end) {
    auto i = static_cast<int32_t>(at);
    U16_FWD_1(text.data(), i, static_cast<int32_t>(end));
    return i;
}

}  // namespace

Range foldedRangeOfString(const String& haystack, const String& needle, StringCompareOptions options, Range range,
                          const Locale* locale) {
    Folder folder(options, locale);
    const std::u16string n = foldPlain(needle.view(), folder);
    if (n.empty()) return Range::none();
    const std::u16string_view text = haystack.view();
    const Integer first = range.location;
    const Integer last = range.max();
    const bool backwards = options & BackwardsSearch;
    const bool anchored = options & AnchoredSearch;
    if (!backwards) {
        // A needle that begins with an ASCII character other than a letter,
        // folded by case alone, matches only where that very character
        // stands (no other code point's case folding begins with one), so
        // only those places are tried: a signature such as "<html" is looked
        // for through a whole file.
        const char16_t lead = n.front();
        const bool onlyAtLead = !anchored && folder.foldsCaseOnly() && lead < 0x80 &&
                                !((lead >= u'a' && lead <= u'z') || (lead >= u'A' && lead <= u'Z'));
        // Anchored: the first code point that folds to something must begin the match.
        for (Integer p = first; p < last; p = nextCodePoint(text, p, last)) {
            if (onlyAtLead) {
                const size_t at = text.substr(0, static_cast<size_t>(last)).find(lead, static_cast<size_t>(p));
                if (at == std::u16string_view::npos) break;
                p = static_cast<Integer>(at);
            }
            const Integer end = matchAt(text, p, last, n, folder);
            if (end >= 0) return {p, end - p};
            if (anchored && !folder.foldView(text[static_cast<size_t>(p)]).empty()) break;
        }
        return Range::none();
    }
    for (Integer p = last; p > first;) {
        p = previousCodePoint(text, first, p);
        const Integer end = matchAt(text, p, last, n, folder);
        if (end >= 0 && (!anchored || end == last)) return {p, end - p};
    }
    return Range::none();
}

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Compares runs of ASCII digits by value, everything else by code unit.
int numericCompare(std::u16string_view a, std::u16string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            auto na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na[0] == u'0') na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == u'0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
            if (int c = na.compare(nb); c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

ComparisonResult toResult(int c) { return c < 0 ? OrderedAscending : (c > 0 ? OrderedDescending : OrderedSame); }

}  // namespace

std::u16string foldString(std::u16string_view s, StringCompareOptions options, const Locale* locale) {
    Folder folder(options, locale);
    return foldPlain(s, folder);
}

ComparisonResult foldedCompare(const String& a, const String& b, StringCompareOptions options, const Locale* locale) {
    Folder folder(options, locale);
    const std::u16string fa = foldPlain(a.view(), folder);
    const std::u16string fb = foldPlain(b.view(), folder);
    if (options & NumericSearch) return toResult(numericCompare(fa, fb));
    return toResult(fa.compare(fb));
}

ComparisonResult localizedStandardCompare(const String& a, const String& b) {
    // A collator is costly to open; keep one per thread and locale.
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    const Locale locale = Locale::currentLocale();
    auto& collator = collators[locale.icuName()];
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale(locale.icuName().c_str()), status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            return foldedCompare(a, b, CaseInsensitiveSearch | NumericSearch, nullptr);
        }
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    UErrorCode status = U_ZERO_ERROR;
    auto result = collator->compare(reinterpret_cast<const UChar*>(a.view().data()), static_cast<int32_t>(a.length()),
                                    reinterpret_cast<const UChar*>(b.view().data()), static_cast<int32_t>(b.length()),
                                    status);
    return toResult(result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0));
}

}  // namespace ns::detail
