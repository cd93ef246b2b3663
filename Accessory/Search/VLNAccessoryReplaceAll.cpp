/*
 * Works out a replace-all as one edit: a single range of the old text and the pieces that take its
 * place. The plan is made on plain text and then turned into a styled or a plain string, so both
 * results come from the same pieces. A piece either points at old text to be kept or holds new
 * text and the place its style comes from. Hits must be in ascending order and must not overlap,
 * and a plan may only be built with the text it was made from, since its pieces hold indices into
 * it.
 */
#include "Accessory/Search/VLNAccessoryReplaceAll.hpp"

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <algorithm>

namespace VLNAccessoryReplaceAll {

CaseForm caseFormOfWord(const ns::String& word, const ns::String& replacement, const ns::Locale& locale) {
    if (word.length() == 0 || replacement.length() == 0) return CaseForm::AsItIs;
    // The order of the tests decides the ambiguous words. A single capital such as "A" equals both
    // its upper-case and its capitalized form and counts as Upper, so "dog" becomes "DOG". A word
    // without letters, such as "42", equals its lower-case form and counts as Lower.
    if (word == word.lowercaseStringWithLocale(&locale)) return CaseForm::Lower;
    if (word == word.uppercaseStringWithLocale(&locale)) return CaseForm::Upper;
    if (word == word.capitalizedStringWithLocale(&locale)) return CaseForm::Capitalized;
    return CaseForm::AsItIs;
}

ns::String replacementInForm(const ns::String& replacement, CaseForm form, const ns::Locale& locale) {
    switch (form) {
    case CaseForm::Lower: return replacement.lowercaseStringWithLocale(&locale);
    case CaseForm::Upper: return replacement.uppercaseStringWithLocale(&locale);
    case CaseForm::Capitalized: return replacement.capitalizedStringWithLocale(&locale);
    case CaseForm::AsItIs: break;
    }
    return replacement;
}

ns::String keepingCapitalization(const ns::String& word, const ns::String& replacement, const ns::Locale& locale) {
    // "Cat" replaced by "dog" is found to be Capitalized and gives "Dog"; a mixed word such as
    // "cAt" leaves the replacement as it was typed.
    return replacementInForm(replacement, caseFormOfWord(word, replacement, locale), locale);
}

namespace {

// Runs of old text that are still there right of the place being worked on,
// leftmost last, so that the two characters after a deletion are at hand.
class SurvivingRuns {
public:
    void pushLeft(ns::Range run) {
        // Runs must arrive from right to left. Empty ones are skipped, so every stored run has at
        // least one character, which at() and drop() rely on when they look no further than two
        // runs.
        if (run.length > 0) runs_.push_back(run);
    }
    // The old text's index of the n-th surviving character (0 or 1), or -1.
    ns::Integer at(size_t n) const {
        if (runs_.empty()) return -1;
        const ns::Range& first = runs_.back();
        if (n < static_cast<size_t>(first.length)) return first.location + static_cast<ns::Integer>(n);
        if (runs_.size() < 2) return -1;
        const ns::Range& second = runs_[runs_.size() - 2];
        // This is reached with n = 1 and a first run of one character, so the sum is the start of
        // the second run.
        return second.location + static_cast<ns::Integer>(n) - first.length;
    }
    // Drops the n-th surviving character (0 or 1).
    void drop(size_t n) {
        // The character must exist, so at(n) has to be 0 or more before this is called.
        ns::Range& first = runs_.back();
        // In these cases the character stands at the front of a run, so moving that run's start by
        // one is enough.
        if (n == 0 || first.length == 1) {
            ns::Range& from = n == 0 ? first : runs_[runs_.size() - 2];
            ++from.location;
            --from.length;
            // An emptied run leaves the list; the leftmost is always the last.
            if (from.length == 0) runs_.erase(runs_.begin() + (&from - runs_.data()));
            return;
        }
        // The second character of a longer run goes, which splits the run: dropping 1 from {10, 5}
        // leaves {10, 1} and {12, 3}. The head is pushed last because the leftmost run has to be
        // at the end.
        const ns::Range head{first.location, 1};
        first = {first.location + 2, first.length - 2};
        if (first.length == 0) runs_.pop_back();
        runs_.push_back(head);
    }
    const std::vector<ns::Range>& leftmostLast() const { return runs_; }

private:
    std::vector<ns::Range> runs_;
};

Plan planDeletion(const ns::String& text, const std::vector<ns::Range>& hits) {
    const ns::Integer length = text.length();
    SurvivingRuns right;
    ns::Integer touchedEnd = hits.back().max();
    ns::Integer nextStart = length;
    // Going from right to left, the text after each hit is already in its final state when the
    // blanks around that hit are judged, so blanks removed earlier are not counted again.
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
        right.pushLeft({hit->max(), nextStart - hit->max()});
        nextStart = hit->location;
        // The two characters from one before the deletion point (from the
        // point itself at the text's start).
        const ns::Integer p = hit->location;
        const ns::Integer first = p > 0 ? p - 1 : right.at(0);
        const ns::Integer second = p > 0 ? right.at(0) : right.at(1);
        // With fewer than two characters around the deletion point there is no pair to reduce.
        if (first < 0 || second < 0) continue;
        const char16_t a = text.characterAtIndex(first);
        const char16_t b = text.characterAtIndex(second);
        // Deleting "cat" from "a cat b" leaves the blanks at 1 and 5 side by side. The one at 5
        // goes, touchedEnd grows from 5 to 6, and the result is "a b". A line break before the
        // blank counts as well, so a line does not begin with a leftover blank.
        if ((a == u' ' || a == u'\n') && b == u' ') {
            // Either blank of a pair may go; the later one does, so that the
            // characters before the hit stay untouched.
            touchedEnd = std::max(touchedEnd, second + 1);
            right.drop(p > 0 ? 0 : 1);
        }
    }
    Plan out;
    // The range can reach past the last hit, because a blank removed after it belongs to the edit
    // too.
    out.range = {hits.front().location, touchedEnd - hits.front().location};
    // Surviving text inside the range has to be put back, cut off at touchedEnd. Deleting "cat"
    // from "cat  b" gives the range {0, 5} and the single piece {3, 1}, one blank.
    const auto& runs = right.leftmostLast();
    for (auto run = runs.rbegin(); run != runs.rend() && run->location < touchedEnd; ++run)
        out.pieces.push_back({{run->location, std::min(run->max(), touchedEnd) - run->location}, {}, 0});
    return out;
}

}  // namespace

Plan plan(const ns::String& text, const std::vector<ns::Range>& hits, const ns::String& replacement,
          const ns::Locale* keepCase) {
    // This return also protects the calls of front() and back() further on, which need at least
    // one hit.
    if (hits.empty()) return {};
    if (replacement.length() == 0) return planDeletion(text, hits);
    Plan out;
    // For "a cat, a Cat" with "dog" and case kept, the hits {2, 3} and {9, 3} give the range {2,
    // 10} and the pieces "dog", the old text {5, 4} and "Dog".
    out.range = {hits.front().location, hits.back().max() - hits.front().location};
    ns::Integer cursor = hits.front().location;
    for (const ns::Range& hit : hits) {
        // Hits that touch each other have no text between them and add no piece here.
        if (hit.location > cursor) out.pieces.push_back({{cursor, hit.location - cursor}, {}, 0});
        ns::String inserted =
            keepCase ? keepingCapitalization(text.substringWithRange(hit), replacement, *keepCase) : replacement;
        // The range none() marks the piece as new text, which is how build and buildString tell
        // the two kinds apart.
        out.pieces.push_back({ns::Range::none(), std::move(inserted), hit.location});
        cursor = hit.max();
    }
    return out;
}

ns::AttributedString build(const Plan& plan, const ns::AttributedString& old) {
    ns::MutableAttributedString out{ns::String()};
    for (const Piece& piece : plan.pieces) {
        if (!piece.source.isNotFound()) {
            out.appendAttributedString(old.attributedSubstringFromRange(piece.source));
        } else {
            // New text takes the style of the first replaced character, as a
            // typed replacement would.
            const ns::Integer at = std::min(piece.styleAt, std::max<ns::Integer>(0, old.length() - 1));
            // An empty old text has no character to take a style from, so the new text gets no
            // attributes; otherwise the index is held to the last character.
            ns::Dictionary attributes = old.length() > 0 ? old.attributesAtIndex_effectiveRange(at, nullptr) : ns::Dictionary{};
            out.appendAttributedString(ns::AttributedString(piece.text, attributes));
        }
    }
    return out;
}

// Follows the same pieces as build without styles. The result replaces the plan's range only and
// is not the whole text.
ns::String buildString(const Plan& plan, const ns::String& old) {
    std::u16string out;
    for (const Piece& piece : plan.pieces) {
        if (!piece.source.isNotFound())
            out.append(old.view().substr(static_cast<size_t>(piece.source.location), static_cast<size_t>(piece.source.length)));
        else
            out.append(piece.text.view());
    }
    return ns::String(std::move(out));
}

}  // namespace VLNAccessoryReplaceAll
