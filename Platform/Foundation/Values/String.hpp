// UTF-16 strings. Every position and length counts UTF-16 code units, so a
// character outside the Basic Multilingual Plane has length 2.
//
// Example:
//   ns::String s = "a😀b";           // UTF-8 in
//   s.length();                       // 4
//   s.rangeOfString("b");             // {3, 1}
//   s.UTF8String();                   // "a😀b"
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/Types.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class CharacterSet;
class Data;
class Locale;
enum StringEncoding : UInteger;

// How enumerateSubstringsInRange cuts the text, with the platform's values.
enum StringEnumerationOptions : UInteger {
    StringEnumerationByLines = 0,
    StringEnumerationByParagraphs = 1,
    StringEnumerationByComposedCharacterSequences = 2,
    StringEnumerationByWords = 3,
    StringEnumerationBySentences = 4,
    StringEnumerationReverse = 1UL << 8,
    StringEnumerationSubstringNotRequired = 1UL << 9,
    StringEnumerationLocalized = 1UL << 10,
};
constexpr StringEnumerationOptions operator|(StringEnumerationOptions a, StringEnumerationOptions b) {
    return static_cast<StringEnumerationOptions>(static_cast<UInteger>(a) | static_cast<UInteger>(b));
}

// Options of search and comparison, with the platform's values.
enum StringCompareOptions : UInteger {
    CaseInsensitiveSearch = 1,
    LiteralSearch = 2,
    BackwardsSearch = 4,
    AnchoredSearch = 8,
    NumericSearch = 64,
    DiacriticInsensitiveSearch = 128,
    WidthInsensitiveSearch = 256,
    ForcedOrderingSearch = 512,
    RegularExpressionSearch = 1024,
};
constexpr StringCompareOptions operator|(StringCompareOptions a, StringCompareOptions b) {
    return static_cast<StringCompareOptions>(static_cast<UInteger>(a) | static_cast<UInteger>(b));
}

enum ComparisonResult : Integer { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

class String {
public:
    String() = default;
    String(std::u16string units) : units_(std::move(units)) {}
    String(std::u16string_view units) : units_(units) {}
    String(const char16_t* units) : units_(units ? units : u"") {}
    // UTF-8 in; invalid sequences become U+FFFD.
    String(const char* utf8) : String(fromUTF8(utf8 ? std::string_view(utf8) : std::string_view())) {}
    String(const std::string& utf8) : String(fromUTF8(utf8)) {}
    String(std::string_view utf8) : String(fromUTF8(utf8)) {}

    static String fromUTF8(std::string_view utf8);
    static String stringWithCharacters(const unichar* units, Integer length) { return String(std::u16string(units, static_cast<size_t>(length))); }
    // Formats with "%@" and the printf conversions; defined in Format.hpp.
    template <class... Args> static String stringWithFormat(const String& format, const Args&... args);

    // --- access
    Integer length() const { return static_cast<Integer>(units_.size()); }
    bool isEmpty() const { return units_.empty(); }
    // Raises NSRangeException outside [0, length).
    unichar characterAtIndex(Integer index) const;
    const std::u16string& utf16() const { return units_; }
    std::u16string_view view() const { return units_; }
    // UTF-8 out; an unpaired surrogate becomes U+FFFD.
    std::string UTF8String() const;
    String description() const { return *this; }
    std::size_t hash() const { return std::hash<std::u16string>{}(units_); }

    // --- comparison
    bool isEqualToString(const String& other) const { return units_ == other.units_; }
    friend bool operator==(const String& a, const String& b) { return a.units_ == b.units_; }
    friend std::strong_ordering operator<=>(const String& a, const String& b) { return a.units_ <=> b.units_; }
    // Code-unit order, or the folded orders of the options (case, diacritics, width, numeric).
    ComparisonResult compare(const String& other, StringCompareOptions options = static_cast<StringCompareOptions>(0)) const;
    ComparisonResult compare_options_range(const String& other, StringCompareOptions options, Range range) const;
    ComparisonResult caseInsensitiveCompare(const String& other) const { return compare(other, CaseInsensitiveSearch); }
    // The Finder-like order: case- and diacritic-insensitive, numbers by value, in the current locale.
    ComparisonResult localizedStandardCompare(const String& other) const;
    bool hasPrefix(const String& prefix) const;
    bool hasSuffix(const String& suffix) const;

    // --- substrings; out-of-range arguments raise NSRangeException
    String substringWithRange(Range range) const;
    String substringFromIndex(Integer index) const;
    String substringToIndex(Integer index) const;

    // --- search. Found ranges are in this string's units, also when folding changes lengths.
    // An empty needle or a needle not found gives Range::none().
    Range rangeOfString(const String& needle) const { return rangeOfString_options_range(needle, static_cast<StringCompareOptions>(0), {0, length()}); }
    Range rangeOfString_options(const String& needle, StringCompareOptions options) const { return rangeOfString_options_range(needle, options, {0, length()}); }
    Range rangeOfString_options_range(const String& needle, StringCompareOptions options, Range range) const;
    Range rangeOfString_options_range_locale(const String& needle, StringCompareOptions options, Range range, const Locale* locale) const;
    bool containsString(const String& needle) const { return !rangeOfString(needle).isNotFound(); }
    Range rangeOfCharacterFromSet(const CharacterSet& set) const;
    Range rangeOfCharacterFromSet_options(const CharacterSet& set, StringCompareOptions options) const;
    Range rangeOfCharacterFromSet_options_range(const CharacterSet& set, StringCompareOptions options, Range range) const;

    // --- derived strings
    String stringByAppendingString(const String& other) const { return String(units_ + other.units_); }
    std::vector<String> componentsSeparatedByString(const String& separator) const;
    std::vector<String> componentsSeparatedByCharactersInSet(const CharacterSet& set) const;
    static String componentsJoinedByString(const std::vector<String>& parts, const String& separator);
    String stringByReplacingOccurrencesOfString_withString(const String& target, const String& replacement) const;
    String stringByReplacingOccurrencesOfString_withString_options_range(const String& target, const String& replacement,
                                                                         StringCompareOptions options, Range range) const;
    String stringByReplacingCharactersInRange_withString(Range range, const String& replacement) const;
    // Trims leading and trailing code units that appear in `units`.
    String stringByTrimmingCodeUnits(std::u16string_view units) const;
    String stringByTrimmingCharactersInSet(const CharacterSet& set) const;
    String stringByPaddingToLength_withString_startingAtIndex(Integer newLength, const String& pad, Integer padIndex) const;

    // --- case mapping, normalisation and folding over ICU (StringCase.cpp). A nil
    // locale means the root rules. Capitalising treats only white space and
    // line ends as word boundaries: "hello-world" becomes "Hello-world".
    String uppercaseString() const { return uppercaseStringWithLocale(nullptr); }
    String lowercaseString() const { return lowercaseStringWithLocale(nullptr); }
    String capitalizedString() const { return capitalizedStringWithLocale(nullptr); }
    String uppercaseStringWithLocale(const Locale* locale) const;
    String lowercaseStringWithLocale(const Locale* locale) const;
    String capitalizedStringWithLocale(const Locale* locale) const;
    String decomposedStringWithCanonicalMapping() const;      // NFD
    String precomposedStringWithCanonicalMapping() const;     // NFC
    String decomposedStringWithCompatibilityMapping() const;  // NFKD
    String precomposedStringWithCompatibilityMapping() const; // NFKC
    // Folds case, diacritics and width as the options say; the result is precomposed.
    String stringByFoldingWithOptions_locale(StringCompareOptions options, const Locale* locale) const;

    // --- lines, paragraphs, words and sentences (StringEnumeration.cpp).
    // Line ends: LF, CR, CRLF, U+0085, U+2028, U+2029; paragraph ends are the
    // same without U+2028. Ranges include their terminator.
    Range lineRangeForRange(Range range) const;
    Range paragraphRangeForRange(Range range) const;
    void getLineStart_end_contentsEnd_forRange(Integer* start, Integer* end, Integer* contentsEnd, Range range) const;
    void getParagraphStart_end_contentsEnd_forRange(Integer* start, Integer* end, Integer* contentsEnd, Range range) const;
    Range rangeOfComposedCharacterSequenceAtIndex(Integer index) const;
    // The block gets the substring (nil with SubstringNotRequired), its range and
    // the enclosing range (with separators); setting *stop ends the enumeration.
    using EnumerationBlock = std::function<void(const std::optional<String>& substring, Range substringRange,
                                                Range enclosingRange, bool* stop)>;
    void enumerateSubstringsInRange_options_usingBlock(Range range, StringEnumerationOptions options,
                                                       const EnumerationBlock& block) const;

    // --- string encodings (StringEncoding.cpp). Decoding is strict: nil on bytes
    // that are not valid in the encoding. Encoding without lossy conversion
    // gives nil when a character does not fit; with it, such characters become "?".
    static std::optional<String> stringWithData_encoding(const Data& data, StringEncoding encoding);
    std::optional<Data> dataUsingEncoding(StringEncoding encoding) const;
    std::optional<Data> dataUsingEncoding_allowLossyConversion(StringEncoding encoding, bool lossy) const;
    bool canBeConvertedToEncoding(StringEncoding encoding) const;

    // --- percent encoding (PercentEncoding.cpp). Nil on text that cannot be
    // encoded or on escapes that do not decode.
    std::optional<String> stringByAddingPercentEncodingWithAllowedCharacters(const CharacterSet& allowed) const;
    std::optional<String> stringByRemovingPercentEncoding() const;
    // The legacy forms: escapes everything but letters, digits and
    // "!#$&'()*+,-./:;=?@_~", in the given encoding.
    std::optional<String> stringByAddingPercentEscapesUsingEncoding(StringEncoding encoding) const;
    std::optional<String> stringByReplacingPercentEscapesUsingEncoding(StringEncoding encoding) const;

    // --- numeric values as the platform reads them (leading white space skipped, junk after the number ignored)
    int intValue() const;
    Integer integerValue() const;
    long long longLongValue() const { return integerValue(); }
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // YES for "Y", "y", "T", "t" or a digit 1-9 after optional white space, sign and zeros.
    bool boolValue() const;

    // --- paths: "/" separated, as the platform's path helpers
    String lastPathComponent() const;
    String pathExtension() const;
    String stringByAppendingPathComponent(const String& component) const;
    String stringByDeletingLastPathComponent() const;
    String stringByDeletingPathExtension() const;
    // Nil when the extension is not valid (contains "/" or the string has no name).
    std::optional<String> stringByAppendingPathExtension(const String& extension) const;
    std::vector<String> pathComponents() const;
    bool isAbsolutePath() const { return !units_.empty() && units_[0] == u'/'; }

protected:
    std::u16string units_;
};

class MutableString : public String {
public:
    using String::String;
    MutableString() = default;
    MutableString(const String& s) : String(s) {}
    // Takes the characters over (a long text made for the mutable one).
    MutableString(String&& s) : String(std::move(s)) {}

    std::u16string& mutableUTF16() { return units_; }
    void setString(const String& s) { units_ = s.utf16(); }
    void appendString(const String& s) { units_ += s.utf16(); }
    template <class... Args> void appendFormat(const String& format, const Args&... args);
    void insertString_atIndex(const String& s, Integer index);
    void deleteCharactersInRange(Range range);
    void replaceCharactersInRange_withString(Range range, const String& s);
    // Returns the number of replacements.
    Integer replaceOccurrencesOfString_withString_options_range(const String& target, const String& replacement,
                                                                StringCompareOptions options, Range range);
};

// Raises NSRangeException unless `range` lies inside [0, length].
void checkRange(Range range, Integer length, const char* operation);

}  // namespace ns

template <> struct std::hash<ns::String> {
    std::size_t operator()(const ns::String& s) const noexcept { return s.hash(); }
};
template <> struct std::hash<ns::MutableString> {
    std::size_t operator()(const ns::MutableString& s) const noexcept { return s.hash(); }
};
