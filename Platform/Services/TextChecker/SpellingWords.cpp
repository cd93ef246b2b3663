#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace svc {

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
    if (c < 0xC0) return c;
    thread_local std::unordered_map<char32_t, char32_t> known;
    auto it = known.find(c);
    if (it != known.end()) return it->second;
    char32_t base = decomposedBase(c);
    known.emplace(c, base);
    return base;
}

char32_t decomposedBase(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposition;
    if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(c), decomposition)) return c;
    return static_cast<char32_t>(decomposition.char32At(0));
}

uint64_t hashOf(const std::u32string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (char32_t c : s) h = (h ^ static_cast<uint64_t>(c)) * 1099511628211ULL;
    return h;
}

void addDeletions(const std::u32string& key, uint32_t index, std::vector<std::pair<uint64_t, uint32_t>>& into) {
    into.emplace_back(hashOf(key), index);
    std::u32string d;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0 && key[i] == key[i - 1]) continue;  // the same deletion twice
        d.assign(key, 0, i);
        d.append(key, i + 1);
        into.emplace_back(hashOf(d), index);
    }
}

}  // namespace

bool SpellingWords::sameLetter(char32_t a, char32_t b) { return baseLetter(a) == baseLetter(b); }

std::u32string SpellingWords::fold(const std::u32string& key) const {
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
        for (size_t i = 0; i < out.size(); ++i) {
            plain.push_back(out[i]);
            if (i + 1 < out.size() && out[i + 1] == U'e' && (out[i] == U'a' || out[i] == U'o' || out[i] == U'u')) ++i;
        }
        return plain;
    }
    return out;
}

SpellingWords::SpellingWords(std::vector<std::string> words, const std::string& language)
    : words_(std::move(words)), german_(language.rfind("de", 0) == 0) {
    keys_.reserve(words_.size());
    std::map<char32_t, size_t> letters;
    for (uint32_t i = 0; i < words_.size(); ++i) {
        keys_.push_back(lowercased(utf32FromUTF8(words_[i])));
        const std::u32string& k = keys_.back();
        for (char32_t c : k) ++letters[c];
        addDeletions(k, i, byDeletion_);
        byFold_.emplace_back(hashOf(fold(k)), i);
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
            if (spelled != k) byFold_.emplace_back(hashOf(spelled), i);
        }
    }
    std::sort(byDeletion_.begin(), byDeletion_.end());
    std::sort(byFold_.begin(), byFold_.end());
    sorted_.resize(words_.size());
    for (uint32_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
    std::sort(sorted_.begin(), sorted_.end(), [&](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
    std::vector<std::pair<size_t, char32_t>> byCount;
    for (auto [c, n] : letters)
        if (u_isalpha(static_cast<UChar32>(c)) || c == U'\'' || c == U'-') byCount.emplace_back(n, c);
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    for (size_t i = 0; i < byCount.size() && i < 48; ++i) alphabet_.push_back(byCount[i].second);
}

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

std::vector<uint32_t> SpellingWords::wordsWithPrefix(const std::u32string& prefix) const {
    auto first = std::lower_bound(sorted_.begin(), sorted_.end(), prefix,
                                  [&](uint32_t i, const std::u32string& p) { return keys_[i] < p; });
    std::vector<uint32_t> found;
    for (auto it = first; it != sorted_.end() && keys_[*it].compare(0, prefix.size(), prefix) == 0; ++it)
        found.push_back(*it);
    return found;
}

void SpellingWords::find(const HashIndex& index, const std::u32string& variant, std::vector<uint32_t>& into) {
    uint64_t h = hashOf(variant);
    auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(h, uint32_t(0)));
    for (; it != index.end() && it->first == h; ++it) into.push_back(it->second);
}

std::vector<uint32_t> SpellingWords::candidatesNear(const std::u32string& key) const {
    std::vector<uint32_t> found;
    find(byFold_, fold(key), found);
    find(byFold_, key, found);
    std::unordered_set<std::u32string> deletions{key};
    for (size_t i = 0; i < key.size(); ++i) {
        std::u32string d = key;
        d.erase(i, 1);
        deletions.insert(d);
    }
    if (key.size() <= 24) {
        std::vector<std::u32string> once(deletions.begin(), deletions.end());
        for (const auto& d1 : once)
            for (size_t i = 0; i < d1.size(); ++i) {
                std::u32string d = d1;
                d.erase(i, 1);
                deletions.insert(d);
            }
    }
    for (const auto& d : deletions) find(byDeletion_, d, found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace svc
