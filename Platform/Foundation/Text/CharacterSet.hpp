// Sets of Unicode code points, backed by ICU sets: the platform's standard
// sets with their documented category definitions, custom sets from strings
// and ranges, and set algebra. A set is a value; copies are independent.
//
// Example:
//   auto separators = ns::CharacterSet::whitespaceAndNewlineCharacterSet();
//   separators.addCharactersInString(u"<>");
//   separators.longCharacterIsMember(0x1F600);   // false
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/Types.hpp"

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

namespace ns {

class String;

class CharacterSet {
public:
    CharacterSet();  // the empty set
    CharacterSet(const CharacterSet& other);
    CharacterSet& operator=(const CharacterSet& other);
    CharacterSet(CharacterSet&&) noexcept;
    CharacterSet& operator=(CharacterSet&&) noexcept;
    ~CharacterSet();

    // Zs and U+0009.
    static CharacterSet whitespaceCharacterSet();
    // Z*, U+0009 to U+000D and U+0085.
    static CharacterSet whitespaceAndNewlineCharacterSet();
    // U+000A to U+000D, U+0085, U+2028 and U+2029.
    static CharacterSet newlineCharacterSet();
    static CharacterSet punctuationCharacterSet();     // P*
    static CharacterSet letterCharacterSet();          // L* and M*
    static CharacterSet decimalDigitCharacterSet();    // Nd
    static CharacterSet alphanumericCharacterSet();    // L*, M* and N*
    static CharacterSet uppercaseLetterCharacterSet(); // Lu and Lt
    static CharacterSet lowercaseLetterCharacterSet(); // Ll
    static CharacterSet capitalizedLetterCharacterSet();  // Lt
    static CharacterSet nonBaseCharacterSet();         // M*
    static CharacterSet symbolCharacterSet();          // S*
    static CharacterSet controlCharacterSet();         // Cc and Cf
    // Noncharacters and code points not yet assigned in Unicode 3.2.
    static CharacterSet illegalCharacterSet();
    // The characters each URL part may hold unescaped.
    static CharacterSet URLQueryAllowedCharacterSet();
    static CharacterSet URLPathAllowedCharacterSet();
    static CharacterSet URLFragmentAllowedCharacterSet();
    static CharacterSet URLHostAllowedCharacterSet();
    static CharacterSet URLUserAllowedCharacterSet();
    static CharacterSet URLPasswordAllowedCharacterSet();

    // Every code point of the string (a surrogate pair counts as one).
    static CharacterSet characterSetWithCharactersInString(const String& characters);
    // Code points location to location + length - 1.
    static CharacterSet characterSetWithRange(Range range);

    bool characterIsMember(unichar character) const;
    bool longCharacterIsMember(std::uint32_t codePoint) const;
    bool isSupersetOfSet(const CharacterSet& other) const;
    bool isEmpty() const;
    CharacterSet invertedSet() const;

    // Mutation (the platform's mutable set).
    void addCharactersInString(const String& characters);
    void removeCharactersInString(const String& characters);
    void addCharactersInRange(Range range);
    void removeCharactersInRange(Range range);
    void formUnionWithCharacterSet(const CharacterSet& other);
    void formIntersectionWithCharacterSet(const CharacterSet& other);
    void invert();

    friend bool operator==(const CharacterSet& a, const CharacterSet& b);

    // The ICU set, for the platform layer's own use.
    const icu::UnicodeSet& icuSet() const { return *set_; }
    static CharacterSet fromICUPattern(const char16_t* pattern);

private:
    explicit CharacterSet(std::unique_ptr<icu::UnicodeSet> set);
    std::unique_ptr<icu::UnicodeSet> set_;
};

using MutableCharacterSet = CharacterSet;

}  // namespace ns
