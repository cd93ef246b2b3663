// How an English word sounds, reduced to a key: words spelt by ear ("foto",
// "wensday", "temproraly") share the key, or nearly, with the word meant,
// although their letters lie three edits or more from it.
//
// The reduction reads the word's letters left to right and writes one symbol
// per sound: letters that say the same ("ph" and "f", "c" before "e" and
// "s", "ck" and "k") become one symbol, silent letters ("kn", "wr", a final
// "e", "gh" before a consonant) none, a doubled letter one, and every run of
// vowels the single mark `cVowelMark`. The skeleton drops the marks after
// the first sound, so "temporarily" and "temproraly" meet there.
//
// Example:
//   svc::englishSound(U"photo");                      // U"FATA"
//   svc::soundSkeleton(svc::englishSound(U"photo"));  // U"FT"
#pragma once

#include <string>
#include <string_view>

namespace svc {

// The mark of a run of vowels in a sound key.
constexpr char32_t cVowelMark = U'A';

// The sound of a lower-case English word whose marks are dropped ("café" as
// "cafe"); letters beyond a–z are left out. Empty for a word without letters.
std::u32string englishSound(std::u32string_view word);

// The sound without its vowel marks, but for a first one (a word that begins
// with a vowel keeps that).
std::u32string soundSkeleton(std::u32string_view sound);

// The number of single-symbol edits (one put in, left out or replaced)
// between two sound keys.
size_t soundDistance(std::u32string_view a, std::u32string_view b);

// Whether the language's words get sound keys (English only).
bool hasSoundKeys(const std::string& language);

}  // namespace svc
