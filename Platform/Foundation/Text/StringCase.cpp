// Case mapping, normalisation and folding of ns::String over ICU.
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/ICUBridge.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Foundation/Values/StringFolding.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace ns {

namespace {

// A null locale means ICU's root locale, so the mapping then follows language-neutral rules and
// not the process default.
icu::Locale icuLocale(const Locale* locale) {
    return locale ? icu::Locale(locale->icuName().c_str()) : icu::Locale::getRoot();
}


using NormalizerGetter = const icu::Normalizer2* (*)(UErrorCode&);

// Shared by the four normalisation methods, which differ only in the getter they pass. Any ICU
// failure gives back the input unchanged, so a caller cannot tell a failure from text that was
// already normalised.
String normalized(const String& s, NormalizerGetter getter) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = getter(status);
    if (U_FAILURE(status)) return s;
    icu::UnicodeString out = normalizer->normalize(detail::icuCopy(s.view()), status);
    return U_SUCCESS(status) ? detail::fromICU(out) : s;
}

}  // namespace

String String::uppercaseStringWithLocale(const Locale* locale) const {
    icu::UnicodeString s = detail::icuCopy(units_);
    // toUpper rewrites the copy in place. The result may be longer than the input: the six units
    // of "straße" become the seven of "STRASSE".
    return detail::fromICU(s.toUpper(icuLocale(locale)));
}

String String::lowercaseStringWithLocale(const Locale* locale) const {
    icu::UnicodeString s = detail::icuCopy(units_);
    return detail::fromICU(s.toLower(icuLocale(locale)));
}

String String::capitalizedStringWithLocale(const Locale* locale) const {
    // Words are runs between white space and line ends only, so "hello-world"
    // stays one word and "o'neill" becomes "O'neill". Each word is title-cased
    // as a whole: its first character in title case, the rest in lower case.
    static const CharacterSet separators = CharacterSet::whitespaceAndNewlineCharacterSet();
    const icu::Locale where = icuLocale(locale);
    std::u16string out;
    out.reserve(units_.size());
    size_t at = 0;
    while (at < units_.size()) {
        // Runs alternate between separators and words: "ab  cd" splits at 0, 2 and 4. The first
        // unit always matches its own kind, so end moves past at and the outer loop makes
        // progress.
        size_t end = at;
        const bool separator = separators.characterIsMember(units_[at]);
        while (end < units_.size() && separators.characterIsMember(units_[end]) == separator) ++end;
        std::u16string_view run(units_.data() + at, end - at);
        if (separator) {
            out += run;
        } else {
            icu::UnicodeString word = detail::icuCopy(run);
            // The flags make ICU treat the run as one word and map its very first character,
            // without looking ahead for a letter: "(HELLO" becomes "(hello", not "(Hello".
            word.toTitle(nullptr, where, U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
            out.append(reinterpret_cast<const char16_t*>(word.getBuffer()), static_cast<size_t>(word.length()));
        }
        at = end;
    }
    return String(std::move(out));
}

String String::decomposedStringWithCanonicalMapping() const { return normalized(*this, icu::Normalizer2::getNFDInstance); }
String String::precomposedStringWithCanonicalMapping() const { return normalized(*this, icu::Normalizer2::getNFCInstance); }
String String::decomposedStringWithCompatibilityMapping() const {
    return normalized(*this, icu::Normalizer2::getNFKDInstance);
}
// Compatibility mapping loses distinctions that cannot be restored: the single character "ﬁ"
// becomes the two letters "fi".
String String::precomposedStringWithCompatibilityMapping() const {
    return normalized(*this, icu::Normalizer2::getNFKCInstance);
}

String String::stringByFoldingWithOptions_locale(StringCompareOptions options, const Locale* locale) const {
    // Composition comes last, so the folded text ends up in NFC even when this string was
    // decomposed.
    return String(detail::foldString(units_, options, locale)).precomposedStringWithCanonicalMapping();
}

}  // namespace ns
