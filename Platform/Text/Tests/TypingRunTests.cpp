// A storage keeps what is typed beside its text until the whole text is
// asked for. Each script below edits a laid-out storage and a plain
// attributed string alike; after every step both hold the same characters
// and attributes, whichever reader asks, and the storage's layout equals a
// fresh layout of the plain text.
#include "Platform/Text/TextStorage.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

namespace {

using ns::MakeRange;

// Built at the first call, so no font is made during static initialization. The storage and the
// plain string start from this same dictionary.
const ns::Dictionary& plainAttributes() {
    static const ns::Dictionary attributes{{ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(10))}};
    return attributes;
}

// Twice the plain size, so applying it changes line heights and wrapping, and a layout that failed
// to follow would differ from the fresh one.
const ns::Id& largeFont() {
    static const ns::Id font(ui::Font::systemFontOfSize(20));
    return font;
}

using Lines = std::vector<std::pair<ns::Range, ns::Rect>>;

// Flattens a layout into values that can be compared: glyph range and rectangle for each line. The
// extra line fragment is added last under NotFound, which keeps it apart from the real lines.
Lines linesOf(ui::LayoutManager& manager) {
    Lines lines;
    manager.enumerateLineFragmentsForGlyphRange_usingBlock(
        MakeRange(0, manager.numberOfGlyphs()),
        [&](ns::Rect rect, ns::Rect, ui::TextContainer&, ns::Range range, bool&) { lines.emplace_back(range, rect); });
    lines.emplace_back(MakeRange(ns::NotFound, 0), manager.extraLineFragmentRect());
    return lines;
}

// One step of a script. Positions are clamped into the text.
enum class Op {
    Type,         // `units` at the caret, which moves behind them
    Backspace,    // the unit before the caret
    MoveCaret,    // to `at`
    Replace,      // `count` units at `at` by `units`
    Bold,         // the larger font over `count` units at `at`
    ReadWhole,    // the storage's whole string
    Copy,         // the storage copied into a plain attributed string
    Undo,         // the last Type, Backspace or Replace taken back
};

// Fields an operation does not use are ignored: Type and Backspace work at the caret and read
// neither `at` nor `count`.
struct Step {
    Op op;
    ns::Integer at = 0;
    ns::Integer count = 0;
    std::u16string units;
};

// Applies the same edits to a laid-out storage and to plain_, the reference. Lengths, clamping and
// the text kept for undo are taken from plain_, so the bookkeeping itself does not ask the storage
// for its text and disturb the typed units under test.
class TypingSession {
public:
    explicit TypingSession(const std::u16string& text)
        : storage_(std::make_shared<ui::TextStorage>(ns::String(text), plainAttributes())),
          plain_(ns::String(text), plainAttributes()) {
        manager_->addTextContainer(container_);
        storage_->addLayoutManager(manager_);
        // Laid out before the first step, so the edits have an existing layout to update. The
        // caret starts in the middle: 69 / 2 = 34 for kText, just before "wrap.".
        manager_->ensureLayoutForTextContainer(*container_);
        caret_ = static_cast<ns::Integer>(text.size()) / 2;
    }

    void run(const Step& step) {
        const ns::Integer length = plain_.length();
        const ns::Integer at = std::clamp<ns::Integer>(step.at, 0, length);
        // Clamped against what is left behind `at`. A Replace of 1000 units at 0 takes all 69 of
        // kText; at 1000 it becomes an insertion at the end.
        const ns::Integer count = std::clamp<ns::Integer>(step.count, 0, length - at);
        switch (step.op) {
        case Op::Type:
            replace(MakeRange(caret_, 0), step.units);
            caret_ += static_cast<ns::Integer>(step.units.size());
            break;
        case Op::Backspace:
            // Nothing lies before the caret at 0, so the text stays as it is and no undo entry is
            // made.
            if (caret_ == 0) break;
            // Removes one UTF-16 unit, not one visible character, so it can leave half of a
            // surrogate pair or of a \r\n.
            replace(MakeRange(caret_ - 1, 1), u"");
            --caret_;
            break;
        case Op::MoveCaret: caret_ = at; break;
        case Op::Replace:
            replace(MakeRange(at, count), step.units);
            caret_ = at + static_cast<ns::Integer>(step.units.size());
            break;
        case Op::Bold:
            // Not recorded for undo. It changes no length, so the ranges of earlier undo entries
            // still fit.
            storage_->addAttribute_value_range(ns::FontAttributeName, largeFont(), MakeRange(at, count));
            plain_.addAttribute_value_range(ns::FontAttributeName, largeFont(), MakeRange(at, count));
            break;
        case Op::ReadWhole: EXPECT_EQ(storage_->string(), plain_.string()); break;
        case Op::Copy: {
            const ns::AttributedString copy(*storage_);
            EXPECT_TRUE(copy.isEqualToAttributedString(plain_));
            break;
        }
        case Op::Undo:
            if (undo_.empty()) break;
            // The first part of an entry is where the new units lie, the second what stood there
            // before. Entries are taken back newest first, so each range meets the text length it
            // was recorded for. The undo itself is not recorded.
            storage_->replaceCharactersInRange_withAttributedString(undo_.back().first, undo_.back().second);
            plain_.replaceCharactersInRange_withAttributedString(undo_.back().first, undo_.back().second);
            caret_ = std::min(undo_.back().first.location + undo_.back().second.length(), plain_.length());
            undo_.pop_back();
            break;
        }
        caret_ = std::clamp<ns::Integer>(caret_, 0, plain_.length());
        // The layout is asked for at the caret, as the editor does after each keystroke.
        manager_->lineFragmentRectForGlyphAtIndex_effectiveRange(std::max<ns::Integer>(0, caret_ - 1), nullptr);
        manager_->usedRectForTextContainer(*container_);
    }

    // Compares through the readers that leave typed units aside, then the
    // layout, then (which applies them) the whole text and attributes.
    void check(std::mt19937& random) {
        // Uses ASSERT, which returns from this function alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. It also draws from the caller's generator, up to eight numbers
        // a call, which shifts whatever the caller draws next.
        const ns::Integer length = plain_.length();
        ASSERT_EQ(storage_->length(), length);
        const auto& expected = plain_.string().utf16();
        for (int k = 0; k < 4 && length > 0; ++k) {
            const ns::Integer start = static_cast<ns::Integer>(random() % static_cast<unsigned>(length));
            // Windows are 0 to 39 units long and cut at the end of the text, so empty ones are
            // tried as well.
            const ns::Integer size = std::min<ns::Integer>(length - start, static_cast<ns::Integer>(random() % 40));
            std::u16string scratch;
            ASSERT_EQ(storage_->charactersInRange(MakeRange(start, size), scratch), expected.substr(start, size));
            ASSERT_EQ(storage_->characterAtIndex(start), expected[static_cast<size_t>(start)]);
        }
        // The middle third, {23, 23} for the initial text, which surrounds the starting caret and
        // so tends to mix stored and typed units.
        const auto substring = storage_->attributedSubstringFromRange(MakeRange(length / 3, length / 3));
        ASSERT_TRUE(substring.isEqualToAttributedString(plain_.attributedSubstringFromRange(MakeRange(length / 3, length / 3))));
        const Lines lines = linesOf(*manager_);
        // Laid out from nothing in a container of the same size. Equality shows that updating the
        // layout step by step lost or misplaced no line.
        auto fresh = std::make_shared<ui::TextStorage>(plain_);
        auto freshManager = std::make_shared<ui::LayoutManager>();
        freshManager->addTextContainer(std::make_shared<ui::TextContainer>(container_->size()));
        fresh->addLayoutManager(freshManager);
        ASSERT_EQ(lines, linesOf(*freshManager));
        // Must stay behind the checks above: reading the whole string applies the typed units,
        // after which the other readers would no longer be tested against a pending run.
        ASSERT_EQ(storage_->string(), plain_.string());
        ASSERT_TRUE(storage_->isEqualToAttributedString(plain_));
    }

    ui::TextStorage& storage() { return *storage_; }

private:
    void replace(ns::Range range, const std::u16string& units) {
        // Taken before the edit, while plain_ still holds the old characters. Replacing {30, 20}
        // by "R" records {30, 1} with the 20 old units, which is just what undo has to swap back.
        undo_.emplace_back(MakeRange(range.location, static_cast<ns::Integer>(units.size())), plain_.attributedSubstringFromRange(range));
        storage_->replaceCharactersInRange_withString(range, ns::String(units));
        plain_.replaceCharactersInRange_withString(range, ns::String(units));
    }

    std::shared_ptr<ui::TextStorage> storage_;
    ns::MutableAttributedString plain_;
    std::shared_ptr<ui::LayoutManager> manager_ = std::make_shared<ui::LayoutManager>();
    // Narrow, so that the first paragraph wraps: the default padding of 5 at both ends leaves 120
    // for text. The height is far more than these texts need.
    std::shared_ptr<ui::TextContainer> container_ = std::make_shared<ui::TextContainer>(ns::Size{130, 1e6});
    std::vector<std::pair<ns::Range, ns::AttributedString>> undo_;
    ns::Integer caret_ = 0;
};

Step step(Op op, ns::Integer at = 0, ns::Integer count = 0, std::u16string units = {}) { return {op, at, count, std::move(units)}; }

// One step per UTF-16 unit, so \r\n arrives as two edits with a lone \r in between, and an emoji
// as two surrogate halves.
std::vector<Step> typed(const std::u16string& units) {
    std::vector<Step> steps;
    for (char16_t unit : units) steps.push_back(step(Op::Type, 0, 0, std::u16string(1, unit)));
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 69 units with a paragraph long enough to wrap, both \n and \r\n, an empty paragraph, and no line
// break at the end.
const std::u16string kText = u"First paragraph of some length to wrap.\nSecond one\r\nthird\n\nlast words";

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Positions count on the caret starting at 34. Four backspaces after "xy" remove both letters and
// two older units, taking the caret from 36 to 32. "12345" fills 34 to 39, so replacing {30, 20}
// swallows it together with text on both sides. In the undo script the first undo brings back the
// c and the other three take away c, b and a.
const Script kScripts[] = {
    {"typing a paragraph break and backspacing over it",
     typed(u"abc def\n") + std::vector<Step>{step(Op::Backspace), step(Op::Backspace)} + typed(u"\r\nx")},
    {"backspacing past the start of what was typed", typed(u"xy") + std::vector<Step>(4, step(Op::Backspace)) + typed(u"z")},
    {"typing in two places",
     typed(u"one ") + std::vector<Step>{step(Op::MoveCaret, 3)} + typed(u"two ") + std::vector<Step>{step(Op::MoveCaret, 1000)} + typed(u"\n3")},
    {"a surrogate pair typed in halves", typed(u"a\xD83D") + typed(u"\xDE00 b")},
    {"the whole text read midway and typing on", typed(u"ab") + std::vector<Step>{step(Op::ReadWhole), step(Op::Copy)} + typed(u"cd")},
    {"attributes over typed units", typed(u"bold me") + std::vector<Step>{step(Op::Bold, 30, 12)} + typed(u"more")},
    {"a replacement reaching into the typed units", typed(u"12345") + std::vector<Step>{step(Op::Replace, 30, 20, u"R")} + typed(u"!")},
    {"undo of typing and backspacing",
     typed(u"abc") + std::vector<Step>{step(Op::Backspace), step(Op::Undo), step(Op::Undo), step(Op::Undo), step(Op::Undo)} + typed(u"q")},
    {"everything deleted and typed again", std::vector<Step>{step(Op::Replace, 0, 1000, u"")} + typed(u"new\ntext")},
    {"a run longer than is kept aside", typed(std::u16string(1030, u'w'))},
};

TEST(TypingRun, ScriptedEditsMatchAPlainAttributedString) {
    for (const auto& script : kScripts) {
        SCOPED_TRACE(script.name);
        TypingSession session(kText);
        std::mt19937 random(3);
        for (size_t k = 0; k < script.steps.size(); ++k) {
            SCOPED_TRACE(k);
            session.run(script.steps[k]);
            // Long scripts are checked now and then, and at their end.
            if (script.steps.size() < 100 || k % 97 == 0 || k + 1 == script.steps.size()) {
                ASSERT_NO_FATAL_FAILURE(session.check(random));
            }
        }
    }
}

TEST(TypingRun, RandomEditsMatchAPlainAttributedString) {
    // \r and \n are separate pieces, so pairs form and break by chance. The accent joins whatever
    // precedes it, and the emoji takes two units that a backspace can split.
    const std::u16string pieces[] = {u"a", u"b", u" ", u"\n", u"\r", u"\t", u"\u0301", u"\U0001F600", u"\u2028", u"word "};
    // A fixed seed, so a failing step comes up again when the same build is rerun. The checks draw
    // from this generator too, so changing how often they run changes the edits that follow.
    std::mt19937 random(11);
    TypingSession session(kText);
    for (int k = 0; k < 600; ++k) {
        SCOPED_TRACE(k);
        const auto roll = random() % 100;
        // Reaches beyond the 69 units the text starts with, so clamping to the end is exercised as
        // well.
        const ns::Integer at = static_cast<ns::Integer>(random() % 120);
        Step next = step(Op::Type, at, static_cast<ns::Integer>(random() % 5), pieces[random() % std::size(pieces)]);
        // Mostly typing and backspacing, as a person types.
        if (roll < 55) next.op = Op::Type;
        else if (roll < 75) next.op = Op::Backspace;
        else if (roll < 82) next.op = Op::MoveCaret;
        else if (roll < 88) next.op = Op::Replace;
        else if (roll < 92) next.op = Op::Bold;
        else if (roll < 95) next.op = Op::Undo;
        else if (roll < 97) next.op = Op::ReadWhole;
        else next.op = Op::Copy;
        session.run(next);
        // Spaced out because a check ends by applying the typed units; checking after every step
        // would keep a run from growing past one edit.
        if (k % 7 == 0) {
            ASSERT_NO_FATAL_FAILURE(session.check(random));
        }
    }
}

// The readers that look at part of the text must give the same answer as a plain string holding
// all of it, at every unit, including the second halves of surrogate pairs.
TEST(TypingRun, WindowedReadersAnswerAsTheWholeString) {
    // Texts whose answers depend on units far from the place asked: runs of
    // flags (paired from the run's start), long runs of combining marks,
    // long paragraphs and line ends of two units.
    const std::u16string flags = [] {
        std::u16string text = u"x";
        // An odd number of flag letters, so the last has no partner. Which letters pair up depends
        // on counting from the start of the run, up to 200 units back.
        for (int k = 0; k < 101; ++k) text += u"\U0001F1E6";
        return text + u"y";
    }();
    const std::u16string texts[] = {
        flags,
        u"a" + std::u16string(150, u'\u0301') + u"b\U0001F469\u200D\U0001F4BB c",
        std::u16string(300, u'p') + u"\r\n" + std::u16string(70, u'q') + u"\r" + u"\n\u2029\u2028z\r",
    };
    for (const auto& text : texts) {
        // The middle third is typed, so the readers see through a typing run.
        const size_t from = text.size() / 3;
        const size_t to = 2 * text.size() / 3;
        // Starts with the first and last thirds joined. The flag text has 204 units, so units 68
        // to 135 are typed, and both cuts fall inside a surrogate pair.
        ui::TextStorage storage(ns::String(text.substr(0, from) + text.substr(to)), plainAttributes());
        // Each unit goes in at its final index, so the insertions follow one another and the
        // storage ends up equal to `text`.
        for (size_t k = from; k < to; ++k)
            storage.replaceCharactersInRange_withString(MakeRange(static_cast<ns::Integer>(k), 0), ns::String(text.substr(k, 1)));
        const ns::String whole(text);
        for (ns::Integer i = 0; i < whole.length(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(storage.rangeOfComposedCharacterSequenceAtIndex(i), whole.rangeOfComposedCharacterSequenceAtIndex(i));
            ASSERT_EQ(storage.paragraphRangeForRange(MakeRange(i, 0)), whole.paragraphRangeForRange(MakeRange(i, 0)));
            // A range ending at i and starting halfway there, {4, 5} for i = 9, so that longer
            // ranges cross several paragraphs and both edges of the typed part.
            ASSERT_EQ(storage.paragraphRangeForRange(MakeRange(i / 2, i - i / 2)), whole.paragraphRangeForRange(MakeRange(i / 2, i - i / 2)));
        }
        ASSERT_EQ(storage.string(), whole);
    }
}

TEST(TypingRun, ReadersOnOtherThreadsSeeTheTypedTextWhileOneAppliesIt) {
    for (int round = 0; round < 20; ++round) {
        // A new storage every round, because the first whole read applies the typed units and
        // leaves nothing for the readers to race over.
        ui::TextStorage storage(ns::String(kText), plainAttributes());
        for (char16_t unit : std::u16string(u"typed here")) {
            // The position is 5 plus the number of units typed so far, so it runs 5, 6, 7 and the
            // word stays in one piece.
            storage.replaceCharactersInRange_withString(MakeRange(5 + storage.length() - static_cast<ns::Integer>(kText.size()), 0),
                                                        ns::String(std::u16string(1, unit)));
        }
        const std::u16string expected = kText.substr(0, 5) + u"typed here" + kText.substr(5);
        // Sized before the threads start, so it does not reallocate, and each thread writes its
        // own element without a lock.
        std::vector<std::u16string> seen(4);
        std::vector<std::thread> readers;
        for (size_t t = 0; t < seen.size(); ++t) {
            // `t` is captured by value since the loop goes on changing it. The rest is captured by
            // reference and outlives the threads, which are joined below.
            readers.emplace_back([&, t] {
                if (t % 2 == 0) {
                    // Even threads ask for the whole string, which applies the typed units; odd
                    // ones read through the range reader at the same time.
                    seen[t] = storage.string().utf16();
                } else {
                    std::u16string scratch;
                    seen[t] = std::u16string(storage.charactersInRange(MakeRange(0, storage.length()), scratch));
                }
            });
        }
        // All are joined before the first ASSERT, as returning early with a thread still joinable
        // would end the program.
        for (auto& reader : readers) reader.join();
        for (const auto& text : seen) ASSERT_EQ(text, expected);
    }
}

// With the typed d the length is 4, so index 4 and a range ending at 5 raise. {2, 2} ends exactly
// at the length and is allowed; it spans the stored c and the typed d.
TEST(TypingRun, RangeReadersRaiseOutsideTheText) {
    ui::TextStorage storage(u"abc");
    storage.replaceCharactersInRange_withString(MakeRange(3, 0), u"d");
    std::u16string scratch;
    EXPECT_THROW(storage.characterAtIndex(4), ns::Exception);
    EXPECT_THROW(storage.charactersInRange(MakeRange(2, 3), scratch), ns::Exception);
    EXPECT_EQ(storage.charactersInRange(MakeRange(2, 2), scratch), u"cd");
}

}  // namespace
