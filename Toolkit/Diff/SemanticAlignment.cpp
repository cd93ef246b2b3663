// Moving a lone change to the most natural place among those that spell the
// same texts: "The cat| sat" rather than "The ca|t sat" for an inserted "t ".
#include "Toolkit/Diff/RunNormalisation.hpp"
#include "Toolkit/Diff/SemanticCleanup.hpp"

namespace NYXTextDiff {

namespace {

constexpr int kNone = -1;

bool isLineBreak(int unit) { return unit == u'\n' || unit == u'\r'; }

bool isSpace(int unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\v' || unit == u'\f' || unit == 0xA0 || unit == 0x3000 ||
           (unit >= 0x2000 && unit <= 0x200A) || isLineBreak(unit);
}

// Letters and digits of any script; the general punctuation, symbol and CJK
// punctuation blocks are not.
bool isWordUnit(int unit) {
    if (unit < 0x80) return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    if (unit < 0xC0) return false;
    if ((unit >= 0x2000 && unit <= 0x2BFF) || (unit >= 0x3000 && unit <= 0x303F) || (unit >= 0xFE30 && unit <= 0xFE4F))
        return false;
    return !isSpace(unit);
}

// How natural a cut between these units is: text edges and blank lines best,
// then line breaks, sentence ends, spaces, punctuation, and inside a word worst.
int cutScore(int twoBefore, int before, int after, int twoAfter) {
    if (before == kNone || after == kNone) return 6;
    if ((before == u'\n' && twoBefore == u'\n') || (after == u'\n' && twoAfter == u'\n')) return 5;
    if (isLineBreak(before) || isLineBreak(after)) return 4;
    if ((before == u'.' || before == u'!' || before == u'?') && isSpace(after)) return 3;
    if (isSpace(before) || isSpace(after)) return 2;
    if (!isWordUnit(before) || !isWordUnit(after)) return 1;
    return 0;
}

bool cutKeepsPair(int before, int after) {
    return before == kNone || after == kNone || !splitsPair(static_cast<char16_t>(before), static_cast<char16_t>(after));
}

// The text `before + change + after`, read by position; kNone outside it.
struct Joined {
    const std::u16string& before;
    const std::u16string& change;
    const std::u16string& after;

    std::size_t size() const { return before.size() + change.size() + after.size(); }
    int at(std::ptrdiff_t position) const {
        if (position < 0) return kNone;
        auto index = static_cast<std::size_t>(position);
        if (index < before.size()) return before[index];
        index -= before.size();
        if (index < change.size()) return change[index];
        index -= change.size();
        return index < after.size() ? after[index] : kNone;
    }
    // The other text, `before + after`.
    int withoutChange(std::ptrdiff_t position) const {
        if (position < 0) return kNone;
        const auto index = static_cast<std::size_t>(position);
        if (index < before.size()) return before[index];
        return index - before.size() < after.size() ? after[index - before.size()] : kNone;
    }
};

}  // namespace

void alignLoneChanges(Runs& runs) {
    for (std::size_t index = 1; index + 1 < runs.size(); ++index) {
        if (runs[index].operation == Operation::Equal || runs[index - 1].operation != Operation::Equal ||
            runs[index + 1].operation != Operation::Equal)
            continue;
        const Joined text{runs[index - 1].text, runs[index].text, runs[index + 1].text};
        const auto length = static_cast<std::ptrdiff_t>(text.change.size());
        const auto total = static_cast<std::ptrdiff_t>(text.size());
        const auto original = static_cast<std::ptrdiff_t>(text.before.size());
        // The change may start anywhere the unit it gives up equals the one it takes on.
        std::ptrdiff_t start = original;
        while (start > 0 && text.at(start - 1) == text.at(start - 1 + length)) --start;
        std::ptrdiff_t best = original;
        int bestScore = kNone;
        for (;;) {
            const std::ptrdiff_t end = start + length;
            if (cutKeepsPair(text.at(start - 1), text.at(start)) && cutKeepsPair(text.at(end - 1), text.at(end)) &&
                cutKeepsPair(text.withoutChange(start - 1), text.withoutChange(start))) {
                const int score = cutScore(text.at(start - 2), text.at(start - 1), text.at(start), text.at(start + 1)) +
                                  cutScore(text.at(end - 2), text.at(end - 1), text.at(end), text.at(end + 1));
                // Later places win ties, so a change follows the text it extends.
                if (score >= bestScore) best = start, bestScore = score;
            }
            if (end < total && text.at(start) == text.at(end)) ++start;
            else break;
        }
        if (best == original) continue;
        std::u16string joined = text.before + text.change + text.after;
        const auto cut = static_cast<std::size_t>(best);
        runs[index - 1].text = joined.substr(0, cut);
        runs[index].text = joined.substr(cut, text.change.size());
        runs[index + 1].text = joined.substr(cut + text.change.size());
    }
    normaliseRuns(runs);
}

}  // namespace NYXTextDiff
