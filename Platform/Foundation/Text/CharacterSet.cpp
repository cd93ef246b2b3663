// Character sets over ICU sets, built from Unicode category definitions so
// that no table of our own decides what a letter or a blank is.
#include "Platform/Foundation/Text/CharacterSet.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <unicode/uniset.h>
#include <unicode/utf16.h>

namespace ns {

CharacterSet::CharacterSet() : set_(std::make_unique<icu::UnicodeSet>()) {}
CharacterSet::CharacterSet(std::unique_ptr<icu::UnicodeSet> set) : set_(std::move(set)) {}
// Clones the ICU set, because set_ is an owning pointer and a later change to one object must not
// show in the other.
CharacterSet::CharacterSet(const CharacterSet& other) : set_(std::make_unique<icu::UnicodeSet>(*other.set_)) {}
CharacterSet& CharacterSet::operator=(const CharacterSet& other) {
    // The new set is complete before the old one is released, so a failed allocation leaves this
    // object as it was.
    if (this != &other) set_ = std::make_unique<icu::UnicodeSet>(*other.set_);
    return *this;
}
CharacterSet::CharacterSet(CharacterSet&& other) noexcept : set_(std::move(other.set_)) {
    // The members dereference set_ without a null check, so the moved-from object is given an
    // empty set to remain usable.
    other.set_ = std::make_unique<icu::UnicodeSet>();
}
CharacterSet& CharacterSet::operator=(CharacterSet&& other) noexcept {
    // Swapping keeps both pointers non-null. Unlike after move construction, the source is not
    // emptied: it ends up with this object's former contents.
    std::swap(set_, other.set_);
    return *this;
}
CharacterSet::~CharacterSet() = default;

CharacterSet CharacterSet::fromICUPattern(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto set = std::make_unique<icu::UnicodeSet>(icu::UnicodeString(pattern), status);
    // A pattern that ICU rejects yields the empty set, and the caller gets no other sign of the
    // failure.
    if (U_FAILURE(status)) return CharacterSet();
    set->freeze();
    // A frozen set cannot be mutated; hand out a thawed copy.
    return CharacterSet(std::unique_ptr<icu::UnicodeSet>(set->cloneAsThawed()));
}

namespace {

// The standard sets are built once; each call hands out a copy.
CharacterSet cached(const char16_t* pattern) {
    return CharacterSet::fromICUPattern(pattern);
}

}  // namespace

// The function-local static is built on the first call, and the language guarantees a single
// initialization even when several threads arrive together. Returning by value keeps a caller's
// later changes out of the shared set.
#define NS_STANDARD_SET(name, pattern)                 \
    CharacterSet CharacterSet::name() {                \
        static const CharacterSet set = cached(pattern); \
        return set;                                    \
    }

// The doubled backslashes pass the escapes on to ICU, whose pattern parser resolves them.
NS_STANDARD_SET(whitespaceCharacterSet, u"[[:Zs:]\\u0009]")
NS_STANDARD_SET(whitespaceAndNewlineCharacterSet, u"[[:Z:]\\u0009-\\u000D\\u0085]")
NS_STANDARD_SET(newlineCharacterSet, u"[\\u000A-\\u000D\\u0085\\u2028\\u2029]")
NS_STANDARD_SET(punctuationCharacterSet, u"[:P:]")
NS_STANDARD_SET(letterCharacterSet, u"[[:L:][:M:]]")
NS_STANDARD_SET(decimalDigitCharacterSet, u"[:Nd:]")
NS_STANDARD_SET(alphanumericCharacterSet, u"[[:L:][:M:][:N:]]")
NS_STANDARD_SET(uppercaseLetterCharacterSet, u"[[:Lu:][:Lt:]]")
NS_STANDARD_SET(lowercaseLetterCharacterSet, u"[:Ll:]")
NS_STANDARD_SET(capitalizedLetterCharacterSet, u"[:Lt:]")
NS_STANDARD_SET(nonBaseCharacterSet, u"[:M:]")
NS_STANDARD_SET(symbolCharacterSet, u"[:S:]")
NS_STANDARD_SET(controlCharacterSet, u"[[:Cc:][:Cf:]]")
NS_STANDARD_SET(illegalCharacterSet, u"[[:^Age=3.2:][:Noncharacter_Code_Point:]]")

namespace {

// ASCII letters and digits plus the given characters; built from a string
// because "$", "&" and "'" are operators in ICU's set patterns.
CharacterSet asciiAlphanumericsPlus(const char16_t* extra) {
    // A range is a start and a length, so {'A', 26} runs from A to Z and {'0', 10} from 0 to 9.
    CharacterSet set = CharacterSet::characterSetWithRange({'A', 26});
    set.addCharactersInRange({'a', 26});
    set.addCharactersInRange({'0', 10});
    set.addCharactersInString(extra);
    return set;
}

}  // namespace

#define NS_URL_SET(name, extra)                                     \
    CharacterSet CharacterSet::name() {                             \
        static const CharacterSet set = asciiAlphanumericsPlus(extra); \
        return set;                                                 \
    }

// The parts of RFC 3986, as the platform's URL sets allow them.
NS_URL_SET(URLQueryAllowedCharacterSet, u"-._~!$&'()*+,;=:@/?")
NS_URL_SET(URLPathAllowedCharacterSet, u"-._~!$&'()*+,;=:@/")
NS_URL_SET(URLFragmentAllowedCharacterSet, u"-._~!$&'()*+,;=:@/?")
NS_URL_SET(URLHostAllowedCharacterSet, u"-._~!$&'()*+,;=:[]")
NS_URL_SET(URLUserAllowedCharacterSet, u"-._~!$&'()*+,;=")
NS_URL_SET(URLPasswordAllowedCharacterSet, u"-._~!$&'()*+,;=")

#undef NS_URL_SET
#undef NS_STANDARD_SET

CharacterSet CharacterSet::characterSetWithCharactersInString(const String& characters) {
    CharacterSet set;
    set.addCharactersInString(characters);
    return set;
}

CharacterSet CharacterSet::characterSetWithRange(Range range) {
    CharacterSet set;
    set.addCharactersInRange(range);
    return set;
}

// Looks up one unit as it stands: half of a surrogate pair is tested as a surrogate, not as the
// character the pair encodes.
bool CharacterSet::characterIsMember(unichar character) const { return set_->contains(character); }
bool CharacterSet::longCharacterIsMember(std::uint32_t codePoint) const {
    // The bound is tested while the value is still unsigned, before the cast to a signed type.
    // Values above 0x10FFFF are not members of any set, inverted ones included.
    return codePoint <= 0x10FFFF && set_->contains(static_cast<UChar32>(codePoint));
}
bool CharacterSet::isSupersetOfSet(const CharacterSet& other) const { return set_->containsAll(*other.set_); }
bool CharacterSet::isEmpty() const { return set_->isEmpty(); }

CharacterSet CharacterSet::invertedSet() const {
    CharacterSet copy(*this);
    copy.invert();
    return copy;
}

namespace {

template <class Apply> void forEachCodePoint(const String& s, Apply apply) {
    const auto& u = s.utf16();
    const auto length = static_cast<int32_t>(u.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Advances i itself, by two units for a surrogate pair and otherwise by one, which is why
        // the loop has no increment. U+1F600 takes two units but reaches apply once; an unpaired
        // surrogate arrives as its own value.
        U16_NEXT(u.data(), i, length, c);
        apply(c);
    }
}

bool validCodePointRange(Range range) {
    // A range that runs past the last code point is refused whole, not clipped: {0x10FFFF, 2} ends
    // at 0x110000 and so adds or removes nothing, as do empty and negative ranges.
    return range.length > 0 && range.location >= 0 && range.location <= 0x10FFFF && range.max() - 1 <= 0x10FFFF;
}

}  // namespace

void CharacterSet::addCharactersInString(const String& characters) {
    forEachCodePoint(characters, [&](UChar32 c) { set_->add(c); });
}
void CharacterSet::removeCharactersInString(const String& characters) {
    forEachCodePoint(characters, [&](UChar32 c) { set_->remove(c); });
}
void CharacterSet::addCharactersInRange(Range range) {
    if (validCodePointRange(range)) {
        // ICU takes both ends as inclusive while max() is one past the last, so {'a', 26} becomes
        // add(97, 122).
        set_->add(static_cast<UChar32>(range.location), static_cast<UChar32>(range.max() - 1));
    }
}
void CharacterSet::removeCharactersInRange(Range range) {
    if (validCodePointRange(range)) {
        set_->remove(static_cast<UChar32>(range.location), static_cast<UChar32>(range.max() - 1));
    }
}
void CharacterSet::formUnionWithCharacterSet(const CharacterSet& other) { set_->addAll(*other.set_); }
void CharacterSet::formIntersectionWithCharacterSet(const CharacterSet& other) { set_->retainAll(*other.set_); }
// Complements over the full code point range, so a second call restores the original set.
void CharacterSet::invert() { set_->complement(); }

// Compares contents, so sets built by different routes are equal when they hold the same code
// points.
bool operator==(const CharacterSet& a, const CharacterSet& b) { return *a.set_ == *b.set_; }

}  // namespace ns
