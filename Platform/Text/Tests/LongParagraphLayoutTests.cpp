// An edit inside a paragraph is laid out again from a line before it until
// the new lines meet the old ones; whatever the edit, the layout must be the
// one a fresh layout of the same text gives. The scripts aim at the places
// where meeting the old lines could go wrong (a line's first word that fits
// on the line before now, a word cut for being too long, break opportunities
// that depend on their neighbours, a paragraph split or joined, fonts and
// paragraph styles changed inside), the random edits at what they missed.
// A long paragraph is read in pieces; its lines must be those of the whole
// paragraph laid out at once.
// At 10 pt a glyph is 6 pt wide, a space 3 pt; 130 pt hold 20 glyphs a line.
#include "Platform/Text/LayoutManager.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/GlyphStorage.hpp"
#include "Platform/Text/ParagraphLayout.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using ns::MakeRange;

struct Line {
    ns::Range range;
    ns::Rect rect;
    ns::Rect usedRect;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << ns::StringFromRange(line.range).UTF8String() << " " << ns::StringFromRect(line.rect).UTF8String() << " "
               << ns::StringFromRect(line.usedRect).UTF8String();
}

std::vector<Line> linesOf(ui::LayoutManager& manager) {
    std::vector<Line> lines;
    manager.enumerateLineFragmentsForGlyphRange_usingBlock(
        MakeRange(0, manager.numberOfGlyphs()),
        [&](ns::Rect rect, ns::Rect used, ui::TextContainer&, ns::Range range, bool&) { lines.push_back({range, rect, used}); });
    lines.push_back({MakeRange(ns::NotFound, 0), manager.extraLineFragmentRect(), manager.extraLineFragmentUsedRect()});
    return lines;
}

ns::Dictionary fontOfSize(double size) { return {{ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(size))}}; }

// A storage laid out in a narrow container, edited as the editor does: an
// edit, then the layout asked for at the caret.
class EditedLayout {
public:
    explicit EditedLayout(const std::u16string& text)
        : storage_(std::make_shared<ui::TextStorage>(ns::String(text), fontOfSize(10))) {
        manager_->addTextContainer(container_);
        storage_->addLayoutManager(manager_);
        manager_->ensureLayoutForTextContainer(*container_);
    }

    ns::Integer length() const { return storage_->length(); }

    void replace(ns::Integer at, ns::Integer count, const std::u16string& units) {
        at = std::clamp<ns::Integer>(at, 0, length());
        count = std::clamp<ns::Integer>(count, 0, length() - at);
        storage_->replaceCharactersInRange_withString(MakeRange(at, count), ns::String(units));
        askAt(at + static_cast<ns::Integer>(units.size()));
    }

    void addAttribute(const ns::String& name, const ns::Id& value, ns::Range range) {
        storage_->addAttribute_value_range(name, value, range);
        askAt(range.max());
    }

    // The start of the line holding `glyph`.
    ns::Integer lineStartAt(ns::Integer glyph) {
        ns::Range line;
        manager_->lineFragmentRectForGlyphAtIndex_effectiveRange(glyph, &line);
        return line.location;
    }

    void expectAsFreshLayout() {
        auto fresh = std::make_shared<ui::TextStorage>(ns::AttributedString(*storage_));
        auto freshManager = std::make_shared<ui::LayoutManager>();
        freshManager->addTextContainer(std::make_shared<ui::TextContainer>(container_->size()));
        fresh->addLayoutManager(freshManager);
        ASSERT_EQ(linesOf(*manager_), linesOf(*freshManager));
    }

private:
    void askAt(ns::Integer caret) {
        manager_->lineFragmentRectForGlyphAtIndex_effectiveRange(std::max<ns::Integer>(0, caret - 1), nullptr);
        manager_->usedRectForTextContainer(*container_);
    }

    std::shared_ptr<ui::TextStorage> storage_;
    std::shared_ptr<ui::LayoutManager> manager_ = std::make_shared<ui::LayoutManager>();
    std::shared_ptr<ui::TextContainer> container_ = std::make_shared<ui::TextContainer>(ns::Size{130, 1e7});
};

// Some 12,000 units of words in one paragraph, with a short paragraph either
// side: layout reads a paragraph that long in pieces.
std::u16string longParagraph() {
    const std::u16string words[] = {u"a", u"word", u"of", u"several", u"lengths", u"goes", u"on", u"and", u"on"};
    std::u16string text = u"Before.\n";
    for (int i = 0; text.size() < 12000; ++i) text += words[i % 9] + (i % 13 == 12 ? u",  " : u" ");
    return text + u"end.\nAfter.";
}

constexpr ns::Integer kMiddle = 6000;

struct Edit {
    // Where, relative to the middle, or a line start when `atLineStart`.
    ns::Integer offset;
    ns::Integer count;
    std::u16string units;
    bool atLineStart = false;
};

struct Script {
    const char* name;
    std::vector<Edit> edits;
};

const Script kScripts[] = {
    {"typing letters and spaces inside a word", {{0, 0, u"x"}, {1, 0, u"y"}, {2, 0, u" "}, {3, 0, u"zz"}}},
    {"backspacing over a line's first unit", {{0, 1, u"", true}, {0, 1, u"", true}, {0, 1, u"", true}}},
    {"a space at a line's start", {{0, 0, u" ", true}, {1, 0, u"   ", true}}},
    {"a line's text deleted", {{0, 20, u"", true}, {0, 45, u"", true}}},
    {"a word too long for a line, then edited inside",
     {{0, 0, u"averyveryveryverylongwordwithoutanybreakatallinsideitforsure"}, {25, 0, u"q"}, {30, 3, u""}, {40, 0, u" "}}},
    {"a paragraph split and joined again", {{0, 0, u"\n"}, {1, 0, u"typed"}, {0, 1, u""}, {0, 0, u"\r\n"}, {0, 2, u""}}},
    {"a line separator and tabs", {{0, 0, u"\u2028"}, {5, 0, u"\t"}, {6, 0, u"\t\t"}, {0, 1, u""}}},
    {"numbers and their signs", {{0, 0, u"$ (12) 3.5% 1,000"}, {2, 0, u"4"}, {1, 1, u""}}},
    {"combining marks", {{0, 0, u"e\u0301\u0301"}, {1, 0, u"\u0308"}, {0, 1, u""}}},
    {"regional indicators, one added inside a run",
     {{0, 0, u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"}, {2, 0, u"\U0001F1EE"}, {2, 2, u""}}},
    {"Thai, edited inside", {{0, 0, u"ภาษาไทยเป็นภาษาที่ไม่มีช่องว่างระหว่างคำในประโยคภาษาไทย"}, {10, 0, u"ก"}, {20, 2, u""}}},
    {"ideographs and their punctuation", {{0, 0, u"漢字かな交じり文。「引用」です、はい。"}, {3, 0, u"の"}, {7, 1, u""}}},
    {"an opening bracket before many spaces", {{0, 0, u"(          x"}, {1, 0, u" "}, {0, 1, u""}}},
    {"a replacement across lines", {{-60, 130, u"short"}, {0, 0, u"and a longer replacement of several lines of words"}}},
    {"the paragraph's first and last units", {{-5992, 0, u"Z"}, {-5992, 1, u""}, {6002, 0, u"!"}}},
};

TEST(LongParagraphLayout, ScriptedEditsLayOutAsAFreshLayout) {
    for (const auto& script : kScripts) {
        SCOPED_TRACE(script.name);
        EditedLayout layout(longParagraph());
        for (size_t k = 0; k < script.edits.size(); ++k) {
            SCOPED_TRACE("edit " + std::to_string(k));
            const Edit& edit = script.edits[k];
            const ns::Integer at = edit.atLineStart ? layout.lineStartAt(kMiddle) : kMiddle + edit.offset;
            layout.replace(at, edit.count, edit.units);
            layout.expectAsFreshLayout();
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(LongParagraphLayout, FontsAndParagraphStylesChangedInsideLayOutAsAFreshLayout) {
    EditedLayout layout(longParagraph());
    layout.addAttribute(ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(20)), MakeRange(kMiddle, 7));
    layout.expectAsFreshLayout();
    layout.addAttribute(ns::FontAttributeName, ns::Id(ui::Font::systemFontOfSize(5)), MakeRange(kMiddle - 40, 3));
    layout.expectAsFreshLayout();
    auto indented = std::make_shared<ui::MutableParagraphStyle>();
    indented->setHeadIndent(12);
    indented->setParagraphSpacing(4);
    // From inside the paragraph: the paragraph keeps the style of its first character.
    layout.addAttribute(ns::ParagraphStyleAttributeName, ns::Id(std::static_pointer_cast<const ui::ParagraphStyle>(indented)),
                        MakeRange(kMiddle, 200));
    layout.expectAsFreshLayout();
    layout.addAttribute(ns::ParagraphStyleAttributeName, ns::Id(std::static_pointer_cast<const ui::ParagraphStyle>(indented)),
                        MakeRange(8, 12000));
    layout.expectAsFreshLayout();
    layout.replace(kMiddle, 0, u"typed after the style changed ");
    layout.expectAsFreshLayout();
}

TEST(LongParagraphLayout, RandomEditsLayOutAsAFreshLayout) {
    const std::u16string pieces[] = {u"a", u"bc", u"def", u" ", u"  ", u"-", u"\t", u"1", u"$", u"(", u")", u"\"",
                                     u"e\u0301", u"\U0001F1E9", u"\U0001F1E9\U0001F1EA", u"ภา", u"漢", u"。", u"\u00AD",
                                     u"\u2028", u"\n", u"withoutanybreakopportunityatall"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        EditedLayout layout(longParagraph());
        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const ns::Integer at = static_cast<ns::Integer>(random() % static_cast<unsigned>(layout.length() + 1));
            const ns::Integer count = random() % 3 == 0 ? static_cast<ns::Integer>(random() % 12) : 0;
            std::u16string units;
            for (unsigned n = random() % 4; n > 0; --n) units += pieces[random() % std::size(pieces)];
            layout.replace(at, count, units);
            layout.expectAsFreshLayout();
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(LongParagraphLayout, AParagraphReadInPiecesLaysOutAsTheWholeParagraph) {
    auto repeated = [](const std::u16string& piece) {
        std::u16string text;
        while (text.size() < 20000) text += piece;
        return text;
    };
    const struct {
        const char* name;
        std::u16string paragraph;
    } cases[] = {
        {"prose", repeated(u"Words of a sentence, and another one; ")},
        {"long runs of spaces", repeated(u"(" + std::u16string(300, u' ') + u"x " + std::u16string(900, u' ') + u"y\t")},
        {"numbers and signs", repeated(u"$(1,234.5)% -12 ")},
        {"words too long for a line", repeated(u"averyveryverylongwordwithoutabreakinsideitatall-and-on ")},
        {"marks after letters", repeated(u"e\u0301\u0301\u0301 a\u0308 ")},
        {"flags", repeated(u"\U0001F1E9\U0001F1EA\U0001F1EB")},
        {"ideographs and Thai", repeated(u"漢字かな交じり文。「引用」ภาษาไทยเป็นภาษา ")},
        // More lines than layout hands on at once, all inside one word.
        {"one word of thousands of lines", std::u16string(25 * ui::ParagraphLayout::cLinesHandedOnAtOnce, u'w')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = c.paragraph + u"\n";
        auto storage = std::make_shared<ui::TextStorage>(ns::String(text), fontOfSize(10));
        auto manager = std::make_shared<ui::LayoutManager>();
        auto container = std::make_shared<ui::TextContainer>(ns::Size{130, 1e7});
        manager->addTextContainer(container);
        storage->addLayoutManager(manager);
        std::vector<Line> pieces = linesOf(*manager);
        pieces.pop_back();  // the extra line fragment

        ui::GlyphStorage glyphs;
        glyphs.reset(static_cast<ns::Integer>(text.size()));
        std::vector<ns::Integer> properties;
        for (size_t i = 0; i < text.size(); ++i) properties.push_back(ui::glyphPropertyOfCodeUnit(text, static_cast<ns::Integer>(i)));
        glyphs.setProperties(0, properties);
        glyphs.setFontIndex(MakeRange(0, static_cast<ns::Integer>(text.size())), glyphs.indexOfFont(ui::Font::systemFontOfSize(10)));
        ui::ParagraphLayout engine(glyphs, *ui::FontMetrics::current(), 130, container->lineFragmentPadding());
        std::vector<ui::LineFragment> whole;
        engine.layoutParagraph(text, 0, 0, ui::ParagraphStyle::defaultParagraphStyle(), whole);
        ASSERT_EQ(pieces.size(), whole.size());
        for (size_t k = 0; k < whole.size(); ++k)
            ASSERT_EQ(pieces[k], (Line{whole[k].glyphRange, whole[k].rect, whole[k].usedRect})) << "line " << k;
    }
}

}  // namespace
