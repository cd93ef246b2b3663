// The sound code of the word databases: a four-character soundex variant
// whose digits, read as a number, are stored with every row and asked for
// corrections. The builder and the database reader both code through this
// class, and any change to it breaks the lookup of corrections in existing
// files.
//
// Example:
//   VLNSoundexCoder coder(u"en_US");
//   coder.getSoundexString_withLength_censusOption_debug(u"Robert", 4, false, false);  // "r163"
//   coder.getSoundex_debug(u"Robert", false);                                          // 163
#pragma once

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <optional>

class VLNSoundexCoder {
public:
    // Folds by the rules of the language ("de_DE").
    explicit VLNSoundexCoder(const ns::String& language);

    // The code, or nil for an empty word or one without letters. `length` is
    // the code length (at least 1); census mode always gives four characters.
    std::optional<ns::String> getSoundexString_withLength_censusOption_debug(const ns::String& word, std::int32_t length,
                                                                             bool census, bool debug) const;
    // The code's digits as a number; -1 when there is no code.
    std::int32_t getSoundex_withLength_censusOption_debug(const ns::String& word, std::int32_t length, bool census,
                                                          bool debug) const;
    // Length 4 without census: the coding stored in the databases.
    std::int32_t getSoundex_debug(const ns::String& word, bool debug) const {
        return getSoundex_withLength_censusOption_debug(word, 4, false, debug);
    }

    const ns::String& language() const { return language_; }
    const ns::CharacterSet& lowerCaseLetterSet() const { return lowerCaseLetterSet_; }
    const ns::CharacterSet& whiteSpaceSet() const { return whiteSpaceSet_; }

private:
    ns::String language_;
    ns::Locale locale_;
    ns::CharacterSet lowerCaseLetterSet_;
    ns::CharacterSet whiteSpaceSet_;
};

// The number a code's text stands for, read as the platform reads an integer
// from text: leading blanks, an optional sign, the digits up to the first
// other character; 0 without digits, clamped to 32 bits.
std::int32_t VLNSoundexNumberOfText(const ns::String& text);
