/*
 * Builds the word index and looks up candidates for a misspelled word in it. The constructor turns
 * a word list into one block of bytes, a head and its sections, and attach points the object's
 * fields into that block; an image from elsewhere enters through fromImage and the same attach, so
 * both kinds are read alike. Words are filed under hashes of their small letters, one-letter
 * deletions, folded form and sound, and a lookup derives the same forms from the typed key. Both
 * sides must therefore share lowercased, fold, sound and hashOf. Lookups give word numbers, which
 * word and key turn back into text.
 */
#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include "Platform/Services/TextChecker/SortedHashSearch.hpp"
#include "Platform/Services/TextChecker/SoundKey.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace svc {

// Decodes byte by byte and never fails: a byte that starts no whole sequence becomes U+FFFD and
// only that byte is passed over, so decoding picks up again at the very next one. A sequence cut
// off by the end of the text, a surrogate and a value above 0x10FFFF are treated the same way.
std::u32string utf32FromUTF8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three bytes to follow. "ü" is C3 BC: C3 leaves 3, and 3 << 6 with 0x3C from BC gives
        // 0xFC.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string utf8FromUTF32(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Maps letter by letter without regard to neighbours or language, so the result has as many code
// points as the text and positions in the two correspond.
std::u32string lowercased(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    return out;
}

char32_t uppercased(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }

namespace {

char32_t decomposedBase(char32_t c);

// The base letter of a precomposed letter with marks ("ü" → "u").
char32_t baseLetter(char32_t c) {
    // No code point below U+00C0 decomposes canonically, so plain letters skip the map. The others
    // are looked up in ICU once per thread and then remembered; a map for each thread needs no
    // lock.
    if (c < 0xC0) return c;
    thread_local std::unordered_map<char32_t, char32_t> known;
    auto it = known.find(c);
    if (it != known.end()) return it->second;
    char32_t base = decomposedBase(c);
    known.emplace(c, base);
    return base;
}

// The full canonical decomposition puts the base first and its marks after it, so the first code
// point is the answer even for a letter with two marks. A letter without a decomposition, such as
// "ø", comes back unchanged, as does any letter when ICU gives no normalizer.
char32_t decomposedBase(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposition;
    if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(c), decomposition)) return c;
    return static_cast<char32_t>(decomposition.char32At(0));
}

// Hashes whole code points, not UTF-8 bytes, and wraps modulo 2^64. The values are stored in the
// image, so a change here makes existing images unfindable unless cImageMagic changes too.
// Different strings may share a hash; the lookups do not compare letters, so a candidate is a
// proposal and no proof of nearness.
uint64_t hashOf(std::u32string_view s) {
    uint64_t h = 1469598103934665603ULL;
    for (char32_t c : s) h = (h ^ static_cast<uint64_t>(c)) * 1099511628211ULL;
    return h;
}

using HashEntry = SpellingWords::HashEntry;

const HashEntry* lowerBoundOfHash(const HashEntry* first, size_t count, uint64_t h) {
    return sortedHashLowerBound(first, count, h, [](const HashEntry& e) { return e.hash; });
}

// Files the word under its own hash and under that of each distinct string with one letter less.
// "hello" gives five entries: "hello", "ello", "hllo", "helo" and "hell", since either "l" leaves
// the same string.
void addDeletions(const std::u32string& key, uint32_t index, std::vector<HashEntry>& into) {
    into.push_back({hashOf(key), index, 0});
    std::u32string d;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0 && key[i] == key[i - 1]) continue;  // the same deletion twice
        d.assign(key, 0, i);
        d.append(key, i + 1);
        into.push_back({hashOf(d), index, 0});
    }
}

// Hash first, because the lookups search by hash and then walk over the run of equal ones. Index
// and variant break ties, so that the order, and with it the image, does not depend on how
// std::sort treats equal elements.
bool hashBefore(const HashEntry& a, const HashEntry& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    return a.index != b.index ? a.index < b.index : a.variant < b.variant;
}

// Skeletons of this many symbols are also met one symbol off (by those one
// symbol shorter, of this many or more, among them): shorter ones would meet
// a good part of the language.
constexpr size_t cSoundNeighbours = 4;

// A word's sound skeleton (variant 0) and, when it is long enough to have
// neighbours, its one-symbol deletions (variant 1).
void addSounds(const std::u32string& skeleton, uint32_t index, std::vector<HashEntry>& into) {
    if (skeleton.empty()) return;
    into.push_back({hashOf(skeleton), index, 0});
    // A skeleton of three symbols gets its own entry alone, while one of four is also filed under
    // strings of three. candidatesBySound relies on this limit when it decides which variants to
    // ask for.
    if (skeleton.size() < cSoundNeighbours) return;
    std::u32string d;
    for (size_t i = 0; i < skeleton.size(); ++i) {
        if (i > 0 && skeleton[i] == skeleton[i - 1]) continue;
        d.assign(skeleton, 0, i);
        d.append(skeleton, i + 1);
        into.push_back({hashOf(d), index, 1});
    }
}

// The head of an index image; the sections follow it in this order, each
// starting on 8 bytes: word offsets (count + 1), word bytes, key offsets
// (count + 1), key letters, key order (count), deletion hashes, fold hashes,
// alphabet, everyday words' key hashes (sorted), sound hashes.
struct ImageHead {
    uint32_t magic;
    uint32_t flags;  // cGerman, cSounds
    uint32_t count;
    uint32_t wordBytes;
    uint32_t keyLetters;
    uint32_t deletions;
    uint32_t folds;
    uint32_t alphabet;
    uint32_t everyday;
    uint32_t sounds;
};

constexpr uint32_t cGerman = 1, cSounds = 2;

// A new layout or a new way of making the keys gets a new magic: an index
// file of an older one is then built again.
constexpr uint32_t cImageMagic = 0x33495753;  // "SWI3"
constexpr size_t cSections = 10;

// Rounds up to the next multiple of 8: 40 stays 40, 41 becomes 48.
size_t aligned(size_t n) { return (n + 7) & ~size_t(7); }

// The byte offsets of the sections after the head, and the image's size.
std::array<size_t, cSections + 1> sectionOffsets(const ImageHead& h) {
    // The order here is the layout: the constructor, checksOfImage and attach all address sections
    // by these positions. For "a", "cat" and "dog" the head takes 40 bytes, the four word offsets
    // lie at 40 to 56, the seven word bytes at 56 to 63, and the key offsets start at 64. The last
    // value returned is the size of the whole image, which readers compare with the size they were
    // given.
    const size_t sizes[cSections] = {(size_t(h.count) + 1) * 4,           h.wordBytes,
                                     (size_t(h.count) + 1) * 4,           size_t(h.keyLetters) * 4,
                                     size_t(h.count) * 4,                 size_t(h.deletions) * sizeof(HashEntry),
                                     size_t(h.folds) * sizeof(HashEntry), size_t(h.alphabet) * 4,
                                     size_t(h.everyday) * 8,              size_t(h.sounds) * sizeof(HashEntry)};
    std::array<size_t, cSections + 1> at{};
    at[0] = aligned(sizeof(ImageHead));
    for (size_t i = 0; i < cSections; ++i) at[i + 1] = aligned(at[i] + sizes[i]);
    return at;
}

// A start at 0, an end at the total and no step down together keep every offset within the section
// it points into. Equal neighbours are allowed and stand for an empty entry. There are count + 1
// offsets, so reading offsets[count] is within bounds.
bool offsetsRise(const uint32_t* offsets, uint32_t count, uint32_t total) {
    if (offsets[0] != 0 || offsets[count] != total) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (offsets[i] > offsets[i + 1]) return false;
    return true;
}

// Whether every offset and word index of the sections stays inside the image.
bool contentFits(const ImageHead& head, const uint32_t* words, const uint32_t* keyOffsets, const uint32_t* sorted,
                 const HashEntry* byDeletion, const HashEntry* byFold, const HashEntry* bySound) {
    // Only sections that hold offsets or word numbers can lead a read astray. The word bytes, key
    // letters, alphabet and everyday hashes are plain values and are not looked at.
    if (!offsetsRise(words, head.count, head.wordBytes) || !offsetsRise(keyOffsets, head.count, head.keyLetters))
        return false;
    const auto inside = [&](uint32_t index) { return index < head.count; };
    const auto entryInside = [&](const HashEntry& e) { return inside(e.index); };
    return std::all_of(sorted, sorted + head.count, inside) &&
           std::all_of(byDeletion, byDeletion + head.deletions, entryInside) &&
           std::all_of(byFold, byFold + head.folds, entryInside) &&
           std::all_of(bySound, bySound + head.sounds, entryInside);
}

}  // namespace

// Compares without marks but with case: "é" and "e" are the same letter, "E" and "e" are not.
bool SpellingWords::sameLetter(char32_t a, char32_t b) { return baseLetter(a) == baseLetter(b); }

// Expects small letters, since only the small ligatures and "ß" are spelled out. The typed key and
// the indexed words pass through the same steps, so a German "ue" that never was an umlaut loses
// its "e" on both sides and the two still meet.
std::u32string SpellingWords::fold(std::u32string_view key) const {
    std::u32string out;
    out.reserve(key.size() + 2);
    for (size_t i = 0; i < key.size(); ++i) {
        char32_t c = key[i];
        switch (c) {
        case U'æ': out += U"ae"; continue;
        case U'œ': out += U"oe"; continue;
        case U'ß': out += U"ss"; continue;
        default: break;
        }
        out.push_back(baseLetter(c));
    }
    if (german_) {
        // "Mueller" and "Müller" meet at "muller".
        std::u32string plain;
        // Works on the letters already folded, where "ü" has become "u". In "mueller" the "u" is
        // kept and the "e" after it skipped, giving "muller"; "treue" becomes "treu" in the same
        // way.
        for (size_t i = 0; i < out.size(); ++i) {
            plain.push_back(out[i]);
            if (i + 1 < out.size() && out[i + 1] == U'e' && (out[i] == U'a' || out[i] == U'o' || out[i] == U'u')) ++i;
        }
        return plain;
    }
    return out;
}

SpellingWords::SpellingWords(std::vector<std::string> words, const std::string& language,
                             const std::vector<std::string>& everydayWords) {
    // Both flags have to be set before the loop, because fold and sound read them. They also go
    // into the head, so that a mapped index folds typed words the way it was built.
    german_ = language.rfind("de", 0) == 0;
    sounds_ = hasSoundKeys(language);
    std::vector<std::u32string> keys;
    keys.reserve(words.size());
    std::vector<HashEntry> byDeletion, byFold, bySound;
    std::map<char32_t, size_t> letters;
    for (uint32_t i = 0; i < words.size(); ++i) {
        keys.push_back(lowercased(utf32FromUTF8(words[i])));
        const std::u32string& k = keys.back();
        for (char32_t c : k) ++letters[c];
        addDeletions(k, i, byDeletion);
        byFold.push_back({hashOf(fold(k)), i, 0});
        if (sounds_) addSounds(soundSkeleton(sound(k)), i, bySound);
        if (german_) {
            // Umlauts also as their spelled-out vowels ("ü" as "ue").
            std::u32string spelled;
            for (char32_t c : k) {
                if (c == U'ä' || c == U'ö' || c == U'ü') {
                    spelled.push_back(c == U'ä' ? U'a' : c == U'ö' ? U'o' : U'u');
                    spelled.push_back(U'e');
                } else {
                    spelled.push_back(c);
                }
            }
            // candidatesNear looks among the folds for the typed key as it stands too, and that
            // lookup meets this entry: "mueller" finds "müller" by its exact spelled-out form. A
            // word without umlauts would only repeat its key, so it gets none.
            if (spelled != k) byFold.push_back({hashOf(spelled), i, 0});
        }
    }
    std::sort(byDeletion.begin(), byDeletion.end(), hashBefore);
    std::sort(byFold.begin(), byFold.end(), hashBefore);
    std::sort(bySound.begin(), bySound.end(), hashBefore);
    std::vector<uint32_t> sorted(words.size());
    // The words keep their numbers, which every section uses; only this list of numbers is put in
    // key order, by code point. wordsWithPrefix searches with the same comparison and depends on
    // it.
    for (uint32_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<std::pair<size_t, char32_t>> byCount;
    for (auto [c, n] : letters)
        if (u_isalpha(static_cast<UChar32>(c)) || c == U'\'' || c == U'-') byCount.emplace_back(n, c);
    // Most frequent letters first, so the cut at 48 drops the rarest. Among equally frequent ones
    // the higher code point comes first.
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    std::u32string alphabet;
    for (size_t i = 0; i < byCount.size() && i < 48; ++i) alphabet.push_back(byCount[i].second);

    std::vector<uint64_t> everyday;
    everyday.reserve(everydayWords.size());
    for (const auto& w : everydayWords) everyday.push_back(hashOf(lowercased(utf32FromUTF8(w))));
    std::sort(everyday.begin(), everyday.end());
    everyday.erase(std::unique(everyday.begin(), everyday.end()), everyday.end());

    ImageHead head{cImageMagic,
                   (german_ ? cGerman : 0u) | (sounds_ ? cSounds : 0u),
                   static_cast<uint32_t>(words.size()),
                   0,
                   0,
                   static_cast<uint32_t>(byDeletion.size()),
                   static_cast<uint32_t>(byFold.size()),
                   static_cast<uint32_t>(alphabet.size()),
                   static_cast<uint32_t>(everyday.size()),
                   static_cast<uint32_t>(bySound.size())};
    // The head's wordBytes and keyLetters start at 0 and serve as running totals here, so this
    // loop must finish before sectionOffsets reads them. For "a" and "cat" the word offsets become
    // 0, 1, 4; the extra one at the end gives the last word its length.
    std::vector<uint32_t> wordOffsets{0}, keyOffsets{0};
    for (uint32_t i = 0; i < words.size(); ++i) {
        head.wordBytes += static_cast<uint32_t>(words[i].size());
        head.keyLetters += static_cast<uint32_t>(keys[i].size());
        wordOffsets.push_back(head.wordBytes);
        keyOffsets.push_back(head.keyLetters);
    }
    const auto at = sectionOffsets(head);
    // 8-byte words keep every section aligned for the reads through pointers.
    auto buffer = std::make_shared<std::vector<uint64_t>>(at[cSections] / 8);
    char* base = reinterpret_cast<char*>(buffer->data());
    std::memcpy(base, &head, sizeof head);
    // An empty section has no storage behind it, and copying from a null
    // pointer is undefined even for no bytes: a language without everyday
    // words or sound keys has such sections.
    auto put = [](char* to, const auto& values) {
        if (!values.empty()) std::memcpy(to, values.data(), values.size() * sizeof(values[0]));
    };
    put(base + at[0], wordOffsets);
    for (uint32_t i = 0; i < words.size(); ++i) put(base + at[1] + wordOffsets[i], words[i]);
    put(base + at[2], keyOffsets);
    for (uint32_t i = 0; i < keys.size(); ++i) put(base + at[3] + size_t(keyOffsets[i]) * 4, keys[i]);
    put(base + at[4], sorted);
    put(base + at[5], byDeletion);
    put(base + at[6], byFold);
    put(base + at[7], alphabet);
    put(base + at[8], everyday);
    put(base + at[9], bySound);
    // The fields that attach sets are bare pointers into the buffer, so it has to live as long as
    // they are used. Holding it through the same owner_ that keeps a mapping alive lets the rest
    // of the class ignore where the bytes come from.
    owner_ = buffer;
    attach({base, at[cSections]}, true);
}

// `owner` must keep the bytes of `image` alive; it is taken over only once attach has accepted
// them, and a refused image gives nullptr. `checkContent` may be false when the sections were
// already checked through checksOfImage, as SpellingIndexFile does while it reads the file.
std::unique_ptr<SpellingWords> SpellingWords::fromImage(std::shared_ptr<const void> owner, std::string_view image,
                                                        bool checkContent) {
    auto words = std::make_unique<SpellingWords>();
    if (!words->attach(image, checkContent)) return nullptr;
    words->owner_ = std::move(owner);
    return words;
}

bool SpellingWords::checksOfImage(std::string_view imageStart, size_t imageSize, ImageSectionChecks& checks) {
    ImageHead head;
    if (imageStart.size() < sizeof head) return false;
    std::memcpy(&head, imageStart.data(), sizeof head);
    // With this count, the count + 1 offsets could no longer be numbered in 32 bits.
    if (head.magic != cImageMagic || head.count == UINT32_MAX) return false;
    const auto at = sectionOffsets(head);
    if (at[cSections] != imageSize) return false;
    // As contentFits: offsets rise from 0 to their total, indexes name words.
    auto rising = [](uint32_t count, uint32_t total) {
        // Takes the offsets one at a time and in order, carrying the position and the previous
        // value between calls. With count 2 and total 6, the values 0, 3, 6 pass and 0, 3, 5 fail
        // at the last. With count 0 the single offset must be 0 and equal the total.
        return ImageSectionChecks::each<uint32_t>([count, total, i = uint32_t(0), last = uint32_t(0)](uint32_t v) mutable {
            const bool fits = i == 0 ? v == 0 : v >= last;
            last = v;
            return fits && (i++ < count || v == total);
        });
    };
    const uint32_t count = head.count;
    const auto inside = [count](uint32_t index) { return index < count; };
    const auto entryInside = [count](const HashEntry& e) { return e.index < count; };
    checks.add(at[0], 4, size_t(count) + 1, rising(count, head.wordBytes));
    checks.add(at[2], 4, size_t(count) + 1, rising(count, head.keyLetters));
    checks.add(at[4], 4, count, ImageSectionChecks::each<uint32_t>(inside));
    checks.add(at[5], sizeof(HashEntry), head.deletions, ImageSectionChecks::each<HashEntry>(entryInside));
    checks.add(at[6], sizeof(HashEntry), head.folds, ImageSectionChecks::each<HashEntry>(entryInside));
    checks.add(at[9], sizeof(HashEntry), head.sounds, ImageSectionChecks::each<HashEntry>(entryInside));
    return true;
}

// Sets no field until every check has passed, so a refused image leaves the object as it was. The
// image must start on 8 bytes, because its sections are read in place through typed pointers.
bool SpellingWords::attach(std::string_view image, bool checkContent) {
    ImageHead head;
    if (image.size() < sizeof head || reinterpret_cast<uintptr_t>(image.data()) % 8 != 0) return false;
    std::memcpy(&head, image.data(), sizeof head);
    if (head.magic != cImageMagic || head.count == UINT32_MAX) return false;
    const auto at = sectionOffsets(head);
    if (at[cSections] != image.size()) return false;
    const char* base = image.data();
    auto words = reinterpret_cast<const uint32_t*>(base + at[0]);
    auto keyOffsets = reinterpret_cast<const uint32_t*>(base + at[2]);
    auto sorted = reinterpret_cast<const uint32_t*>(base + at[4]);
    auto byDeletion = reinterpret_cast<const HashEntry*>(base + at[5]);
    auto byFold = reinterpret_cast<const HashEntry*>(base + at[6]);
    auto bySound = reinterpret_cast<const HashEntry*>(base + at[9]);
    // A damaged file must not lead a read outside the image.
    if (checkContent && !contentFits(head, words, keyOffsets, sorted, byDeletion, byFold, bySound)) return false;
    image_ = image;
    german_ = (head.flags & cGerman) != 0;
    sounds_ = (head.flags & cSounds) != 0;
    count_ = head.count;
    wordOffsets_ = words;
    wordBytes_ = base + at[1];
    keyOffsets_ = keyOffsets;
    keys_ = reinterpret_cast<const char32_t*>(base + at[3]);
    sorted_ = sorted;
    byDeletion_ = byDeletion;
    deletionCount_ = head.deletions;
    byFold_ = byFold;
    foldCount_ = head.folds;
    alphabet_ = reinterpret_cast<const char32_t*>(base + at[7]);
    alphabetCount_ = head.alphabet;
    everyday_ = reinterpret_cast<const uint64_t*>(base + at[8]);
    everydayCount_ = head.everyday;
    bySound_ = bySound;
    soundCount_ = head.sounds;
    return true;
}

// Gives the word as it was listed, capitals included, whereas key gives its small letters. Neither
// checks `index`, which must be below the count; the numbers that the lookups return are.
std::string SpellingWords::word(uint32_t index) const {
    return std::string(wordBytes_ + wordOffsets_[index], wordOffsets_[index + 1] - wordOffsets_[index]);
}

// The view points into the image and is valid only as long as the image's storage.
std::u32string_view SpellingWords::key(uint32_t index) const {
    return {keys_ + keyOffsets_[index], keyOffsets_[index + 1] - keyOffsets_[index]};
}

bool SpellingWords::isEverydayWord(std::u32string_view key) const {
    const uint64_t h = hashOf(key);
    const uint64_t* at = sortedHashLowerBound(everyday_, everydayCount_, h, [](uint64_t e) { return e; });
    return at != everyday_ + everydayCount_ && *at == h;
}

// Takes the part of each line before its affix flags or other fields: "work/ADGS" gives "work",
// while "km\/h/S" gives "km/h", as an escaped slash belongs to the word. The bytes are copied
// unconverted, and the constructor reads them as UTF-8. A file that cannot be opened gives an
// empty list.
std::vector<std::string> SpellingWords::readDicWords(const std::string& dicPath) {
    std::vector<std::string> words;
    std::ifstream in(dicPath, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            continue;  // the word count
        }
        if (line.empty() || line[0] == '#' || line[0] == '\t' || line[0] == ' ') continue;
        std::string word;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (c == '\\' && i + 1 < line.size() && line[i + 1] == '/') {
                word.push_back('/');
                ++i;
                continue;
            }
            if (c == '/' || c == '\t' || c == ' ' || c == '\r') break;
            word.push_back(c);
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

// Unlike readDicWords, counts the first line as a word and keeps each line whole, with its slashes
// and blanks. An empty path or a file that cannot be opened gives an empty list.
std::vector<std::string> SpellingWords::readWordList(const std::string& path) {
    std::vector<std::string> words;
    if (path.empty()) return words;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) words.push_back(std::move(line));
    }
    return words;
}

// Keys that share a prefix stand together in sorted_, starting at the first key not less than the
// prefix: for "car" the walk takes "car", "card" and "care" and stops at "cat". The prefix must be
// in small letters, and an empty one gives every word.
std::vector<uint32_t> SpellingWords::wordsWithPrefix(std::u32string_view prefix) const {
    auto first = std::lower_bound(sorted_, sorted_ + count_, prefix,
                                  [&](uint32_t i, std::u32string_view p) { return key(i) < p; });
    std::vector<uint32_t> found;
    for (auto it = first; it != sorted_ + count_ && key(*it).substr(0, prefix.size()) == prefix; ++it)
        found.push_back(*it);
    return found;
}

// Appends without looking for repeats, so a word can come in several times over several calls;
// callers sort and remove duplicates at the end.
void SpellingWords::find(const HashEntry* index, size_t count, const std::u32string& variant,
                         std::vector<uint32_t>& into) {
    const uint64_t h = hashOf(variant);
    for (auto it = lowerBoundOfHash(index, count, h); it != index + count && it->hash == h; ++it)
        into.push_back(it->index);
}

std::u32string SpellingWords::sound(std::u32string_view key) const {
    return sounds_ ? englishSound(fold(key)) : std::u32string();
}

// A word's own skeleton and its deletions share one list, and the variant tells them apart.
// Without this test, a deletion would pass for a word that sounds exactly so.
void SpellingWords::findSound(std::u32string_view skeleton, uint32_t variant, std::vector<uint32_t>& into) const {
    const uint64_t h = hashOf(skeleton);
    for (auto it = lowerBoundOfHash(bySound_, soundCount_, h); it != bySound_ + soundCount_ && it->hash == h; ++it)
        if (it->variant == variant) into.push_back(it->index);
}

std::vector<uint32_t> SpellingWords::candidatesBySound(std::u32string_view key) const {
    std::vector<uint32_t> found;
    if (!sounds_) return found;
    const std::u32string skeleton = soundSkeleton(sound(key));
    if (skeleton.empty()) return found;
    findSound(skeleton, 0, found);
    // A sound left out: the word's skeleton without one of its symbols.
    if (skeleton.size() + 1 >= cSoundNeighbours) findSound(skeleton, 1, found);
    if (skeleton.size() >= cSoundNeighbours) {
        std::unordered_set<std::u32string> deletions;
        for (size_t i = 0; i < skeleton.size(); ++i) {
            std::u32string d = skeleton;
            d.erase(i, 1);
            deletions.insert(std::move(d));
        }
        // A sound put in (the typed skeleton without one symbol is the
        // word's), or one replaced (both without one).
        for (const auto& d : deletions) {
            // For typed "ABCD" the deletion "ABD" meets a word whose whole skeleton is "ABD" in
            // variant 0, and one with "ABXD" in variant 1, as both lose their third symbol.
            findSound(d, 0, found);
            findSound(d, 1, found);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The index holds each word less at most one letter, and the typed key is tried less up to two; a
// word is found where the two meet. "teh" and "the" both give "te" without their "h", and "tehx"
// gets there by losing "h" and "x". A key of one letter or none also tries the empty string, under
// which all one-letter words are filed.
std::vector<uint32_t> SpellingWords::candidatesNear(const std::u32string& key) const {
    std::vector<uint32_t> found;
    find(byFold_, foldCount_, fold(key), found);
    find(byFold_, foldCount_, key, found);
    std::unordered_set<std::u32string> deletions{key};
    for (size_t i = 0; i < key.size(); ++i) {
        std::u32string d = key;
        d.erase(i, 1);
        deletions.insert(d);
    }
    // Pairs of deletions grow with the square of the length: 24 letters give at most 1 + 24 + 276
    // = 301 strings to look up. A longer key makes do with single deletions, at most 31 strings
    // for 30 letters.
    if (key.size() <= 24) {
        // Copied first, because inserting into the set while walking over it could rehash it and
        // invalidate the iterators.
        std::vector<std::u32string> once(deletions.begin(), deletions.end());
        for (const auto& d1 : once)
            for (size_t i = 0; i < d1.size(); ++i) {
                std::u32string d = d1;
                d.erase(i, 1);
                deletions.insert(d);
            }
    }
    for (const auto& d : deletions) find(byDeletion_, deletionCount_, d, found);
    // The result is in order of word number and says nothing of how near a word is; ranking is
    // left to the caller.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace svc
