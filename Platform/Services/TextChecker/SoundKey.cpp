#include "Platform/Services/TextChecker/SoundKey.hpp"

#include <algorithm>
#include <vector>

namespace svc {

namespace {

bool isVowelLetter(char32_t c) { return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u'; }

// "e", "i" and "y" soften a "c" or "g" before them.
bool isSoftening(char32_t c) { return c == U'e' || c == U'i' || c == U'y'; }

// The letters a–z of the word, a doubled letter once; "cc" stays, since
// before "e" or "i" it says two sounds ("accent").
std::u32string plainLetters(std::u32string_view word) {
    std::u32string letters;
    letters.reserve(word.size());
    for (char32_t c : word) {
        if (c < U'a' || c > U'z') continue;
        if (!letters.empty() && letters.back() == c && c != U'c') continue;
        letters.push_back(c);
    }
    return letters;
}

// Reads the letters left to right; each step writes the sound at `at` and
// moves past the letters that made it.
class SoundReader {
public:
    explicit SoundReader(std::u32string letters) : s_(std::move(letters)) {}

    std::u32string read() {
        skipSilentStart();
        while (at_ < s_.size()) readOne();
        return std::move(out_);
    }

private:
    char32_t letter(size_t i) const { return i < s_.size() ? s_[i] : 0; }
    char32_t next(size_t ahead = 1) const { return letter(at_ + ahead); }
    bool startsWith(std::u32string_view p) const { return std::u32string_view(s_).substr(0, p.size()) == p; }
    // One symbol per sound: the same sound twice in a row is heard once.
    void write(char32_t symbol) {
        if (out_.empty() || out_.back() != symbol) out_.push_back(symbol);
    }
    // "-tion", "-sion", "-cial", "-tian": the consonant says "sh".
    bool beforeSoftEnding() const { return next() == U'i' && (next(2) == U'o' || next(2) == U'a'); }

    void skipSilentStart() {
        // "knot", "gnome", "pneumonia", "write", "psalm": the first letter is not heard.
        static constexpr std::u32string_view silent[] = {U"kn", U"gn", U"pn", U"wr", U"ps"};
        for (auto p : silent)
            if (startsWith(p)) {
                at_ = 1;
                return;
            }
        if (startsWith(U"x")) {  // "xylophone"
            write(U'S');
            at_ = 1;
        } else if (startsWith(U"wh")) {  // "what", "when"
            write(U'W');
            at_ = 2;
        }
    }

    void readOne() {
        const char32_t c = s_[at_];
        size_t used = 1;
        switch (c) {
        case U'a':
        case U'e':
        case U'i':
        case U'o':
        case U'u':
            // A final "e" after a consonant is silent ("make", "mak").
            if (!(c == U'e' && at_ + 1 == s_.size() && at_ >= 2 && !isVowelLetter(letter(at_ - 1)) &&
                  hasVowelBefore(at_ - 1)))
                write(cVowelMark);
            break;
        case U'y': write(isVowelLetter(next()) ? U'Y' : cVowelMark); break;
        case U'b':
            if (!(at_ > 0 && letter(at_ - 1) == U'm' && at_ + 1 == s_.size())) write(U'B');  // "lamb"
            break;
        case U'c': used = readC(); break;
        case U'd':
            if (next() == U'g' && isSoftening(next(2))) {  // "edge", "judgment"
                write(U'J');
                used = 2;
            } else {
                write(U'T');
            }
            break;
        case U'f':
        case U'v': write(U'F'); break;
        case U'g': used = readG(); break;
        case U'h':
            // Heard only before a vowel ("ahead"); "oh", "john" keep it silent.
            if (isVowelLetter(next())) write(U'H');
            break;
        case U'j': write(U'J'); break;
        case U'k':
        case U'q':
            write(U'K');
            if (c == U'q' && next() == U'u') {  // "quick" as "kwik"
                write(U'W');
                used = 2;
            }
            break;
        case U'l': write(U'L'); break;
        case U'm': write(U'M'); break;
        case U'n': write(U'N'); break;
        case U'p':
            if (next() == U'h') {
                write(U'F');
                used = 2;
            } else {
                write(U'P');
            }
            break;
        case U'r': write(U'R'); break;
        case U's': used = readS(); break;
        case U't': used = readT(); break;
        case U'w':
            if (isVowelLetter(next())) write(U'W');  // "saw", "bowl": part of the vowel
            break;
        case U'x':
            write(U'K');
            write(U'S');
            break;
        case U'z': write(U'S'); break;
        default: break;
        }
        at_ += used;
    }

    bool hasVowelBefore(size_t end) const {
        for (size_t i = 0; i < end; ++i)
            if (isVowelLetter(s_[i]) || s_[i] == U'y') return true;
        return false;
    }

    size_t readC() {
        if (next() == U'h') {
            // "school", "chrome", "christmas" say "k"; "church" says "ch".
            const bool hard = (at_ > 0 && letter(at_ - 1) == U's') || next(2) == U'r';
            write(hard ? U'K' : U'X');
            return 2;
        }
        if (beforeSoftEnding()) {
            write(U'X');  // "special", "precious"
            return 1;
        }
        if (isSoftening(next())) {
            // "scene": the "s" said it already.
            if (!(at_ > 0 && letter(at_ - 1) == U's')) write(U'S');
            return 1;
        }
        write(U'K');
        return next() == U'k' ? 2 : 1;  // "back"
    }

    size_t readG() {
        if (next() == U'h') {
            // "ghost" says "g"; "night", "though" say nothing.
            if (at_ == 0 || isVowelLetter(next(2))) write(U'K');
            return 2;
        }
        if (next() == U'n') {
            // "sign", "signs", "signed": silent before a final "n".
            const char32_t after = next(2);
            if (after == 0 || (after == U's' && next(3) == 0) || (after == U'e' && next(3) == U'd' && next(4) == 0))
                return 1;
        }
        write(isSoftening(next()) ? U'J' : U'K');
        return 1;
    }

    size_t readS() {
        if (next() == U'h') {
            write(U'X');
            return 2;
        }
        if (next() == U'c' && next(2) == U'h') {  // "school"
            write(U'S');
            write(U'K');
            return 3;
        }
        write(beforeSoftEnding() ? U'X' : U'S');  // "mission", "asia"
        return 1;
    }

    size_t readT() {
        if (next() == U'h') {
            write(U'0');  // "th"
            return 2;
        }
        if (next() == U'c' && next(2) == U'h') return 1;  // "match": the "ch" says it
        write(beforeSoftEnding() ? U'X' : U'T');           // "nation", "partial"
        return 1;
    }

    std::u32string s_;
    size_t at_ = 0;
    std::u32string out_;
};

}  // namespace

std::u32string englishSound(std::u32string_view word) { return SoundReader(plainLetters(word)).read(); }

std::u32string soundSkeleton(std::u32string_view sound) {
    std::u32string skeleton;
    skeleton.reserve(sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        if (i == 0 || sound[i] != cVowelMark) skeleton.push_back(sound[i]);
    return skeleton;
}

size_t soundDistance(std::u32string_view a, std::u32string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool hasSoundKeys(const std::string& language) { return language.rfind("en", 0) == 0; }

}  // namespace svc
