// Styled text laid out in frames: positions in UTF-16 whatever the
// characters, frames filled with whole lines, progress on text that fits no
// frame, long paragraphs laid out in stretches, and drawing (highlights under
// the glyphs, colours).
#include "Platform/Graphics/TextFrame.hpp"

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Graphics/Testing/TestFonts.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/TextBlock.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <cmath>

namespace {

using ui::TextFramesetter;

class TextFrameTests : public ns::testing::PlatformTest {
protected:
    static ns::Dictionary fontAttributes(double size) {
        return {{ns::FontAttributeName, ui::Font::fontWithName_size(u"Helvetica Neue", size)}};
    }
    static std::shared_ptr<const ns::AttributedString> styled(const ns::String& text, double size = 12) {
        return std::make_shared<const ns::AttributedString>(text, fontAttributes(size));
    }
    // Every frame from the start to the end of the text, each in `rect`.
    static std::vector<std::shared_ptr<ui::TextFrame>> allFrames(TextFramesetter& framesetter, const ns::Rect& rect) {
        // Each frame starts where the one before stopped. The loop body runs once even for empty
        // text, so frames.back() exists for the callers.
        std::vector<std::shared_ptr<ui::TextFrame>> frames;
        ns::Integer position = 0;
        const ns::Integer length = framesetter.attributedString().length();
        do {
            frames.push_back(framesetter.createFrameWithStartLocation_inRect(position, rect));
            const ns::Integer end = ns::MaxRange(frames.back()->visibleStringRange());
            // A frame that takes no text would leave position unchanged and the loop endless, so
            // it is reported and the loop left. Empty text is exempt, since there is nothing to
            // take.
            if (end <= position && position < length) {
                ADD_FAILURE() << "a frame at " << position << " took nothing";
                break;
            }
            position = end;
        } while (position < length);
        return frames;
    }
    // The height of one line of the text's font, measured by laying out one line.
    static double lineHeight(double size) {
        auto frame = TextFramesetter::framesetterWithAttributedString(styled(u"x", size))
                         ->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, 1000, 1000));
        // Ascent and descent are both counted as positive, so their sum is the full height. at(0)
        // throws if no line was laid out.
        return frame->lines().at(0).ascent + frame->lines().at(0).descent;
    }
};

TEST_F(TextFrameTests, LineRangesCoverTheTextInUtf16Positions) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    const Case cases[] = {
        {"ascii", u"one two three four five six seven eight nine ten"},
        {"accents and CJK", u"h\u00e9t\u00e9 \u65e5\u672c\u8a9e \u00fcber \u00e7a va bien merci"},
        {"surrogate pairs", u"a\U0001F600b \U0001F600\U0001F600 c \U00010348d e f g"},
        {"lone surrogates", std::u16string(u"x\xD800y \xDC00z w\xD83D", 10)},
        {"NUL and controls", std::u16string(u"a\0b\tc\x01" u"d e", 8)},
        {"paragraphs", u"first\nsecond\r\nthird\u2029\n\nlast\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = styled(ns::String(c.text));
        auto framesetter = TextFramesetter::framesetterWithAttributedString(text);
        // Where the next line has to start. It is carried on from line to line and frame to frame,
        // so a gap, an overlap or a lost tail shows up as a mismatch.
        ns::Integer expected = 0;
        for (const auto& frame : allFrames(*framesetter, ns::MakeRect(0, 0, 40, 30))) {
            EXPECT_EQ(frame->visibleStringRange().location, expected);
            for (std::size_t i = 0; i < frame->lines().size(); ++i) {
                const auto& line = frame->lines()[i];
                EXPECT_EQ(line.stringRange.location, expected);
                EXPECT_GT(line.stringRange.length, 0);
                // A surrogate pair is never split between lines.
                if (line.stringRange.location > 0 && line.stringRange.location < text->length()) {
                    // The top six bits tell the halves apart: 0xD800 for the first, 0xDC00 for the
                    // second. U+1F600 is D83D DE00, and a line starting at DE00 right after D83D
                    // would fail. A lone surrogate passes, because both conditions must hold.
                    EXPECT_FALSE((c.text[line.stringRange.location] & 0xFC00) == 0xDC00 &&
                                 (c.text[line.stringRange.location - 1] & 0xFC00) == 0xD800);
                }
                ns::Integer runEnd = line.stringRange.location;
                for (const auto& run : frame->runsOfLine(i)) {
                    EXPECT_EQ(run.stringRange.location, runEnd);
                    runEnd = ns::MaxRange(run.stringRange);
                }
                // Runs may stop short of the line's range, which also counts characters such as
                // the line break.
                EXPECT_LE(runEnd, ns::MaxRange(line.stringRange));
                expected = ns::MaxRange(line.stringRange);
            }
        }
        EXPECT_EQ(expected, text->length());
    }
}

TEST_F(TextFrameTests, RunsFollowAttributeChangesInsideALine) {
    // "ab😀cd" with the emoji bold: three runs whose widths add up to the line's.
    ns::MutableAttributedString text(u"ab\U0001F600cd", fontAttributes(20));
    // The emoji is one character but two UTF-16 units, 2 and 3, so the bold range is {2, 2} and
    // "cd" starts at 4.
    text.addAttribute_value_range(ns::FontAttributeName, ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 20), {2, 2});
    auto frame = TextFramesetter::framesetterWithAttributedString(std::make_shared<const ns::AttributedString>(text))
                     ->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, 500, 100));
    ASSERT_EQ(frame->lines().size(), 1u);
    const auto runs = frame->runsOfLine(0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].stringRange, ns::MakeRange(2, 2));
    EXPECT_EQ(runs[2].stringRange, ns::MakeRange(4, 2));
    EXPECT_NEAR(runs[0].width + runs[1].width + runs[2].width, frame->lines()[0].width, 0.01);
    EXPECT_NEAR(runs[1].offset, runs[0].offset + runs[0].width, 0.01);
    for (const auto& run : runs) {
        EXPECT_GT(run.ascent, 0);
        EXPECT_GT(run.descent, 0);
    }
}

TEST_F(TextFrameTests, FramesTakeTheLinesThatFitTheirHeight) {
    const double height = lineHeight(12);
    std::u16string text;
    // Ten breaks give ten lines, as the last break adds no empty eleventh: frames of 3 hold 3, 3,
    // 3 and 1.
    for (int i = 0; i < 10; ++i) text += u"line\n";
    auto framesetter = TextFramesetter::framesetterWithAttributedString(styled(ns::String(text)));
    // 3.5 lines' height holds 3 lines; an exact fit of 3 lines holds 3 too.
    for (double lines : {3.5, 3.0}) {
        SCOPED_TRACE(lines);
        const auto frames = allFrames(*framesetter, ns::MakeRect(10, 20, 300, lines * height));
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0]->lines().size(), 3u);
        EXPECT_EQ(frames[3]->lines().size(), 1u);
        // Comparing two lines cancels the rectangle's y of 20 and shows that baselines are one
        // line height apart, with no extra gap.
        EXPECT_NEAR(frames[0]->lines()[1].origin.y - frames[0]->lines()[0].origin.y, height, 0.01);
    }
}

TEST_F(TextFrameTests, EveryFrameMakesProgressOnTextThatFitsNoFrame) {
    struct Case {
        const char* name;
        ns::String text;
        double fontSize;
        ns::Rect rect;
    };
    // Most cases fail to fit by width, by height or by both; the zero-point font goes the other
    // way, with glyphs that take no room.
    const Case cases[] = {
        {"glyph wider than the frame", u"W W W", 200, ns::MakeRect(0, 0, 20, 1000)},
        {"font taller than the frame", u"tall text here", 1638, ns::MakeRect(0, 0, 300, 400)},
        {"zero-point font", u"small text", 0, ns::MakeRect(0, 0, 300, 400)},
        {"frame of no width", u"abc def", 12, ns::MakeRect(0, 0, 0, 100)},
        {"frame of no height", u"abc\ndef", 12, ns::MakeRect(0, 0, 100, 0)},
        {"frame of negative size", u"abc def", 12, ns::MakeRect(0, 0, -5, -5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto framesetter = TextFramesetter::framesetterWithAttributedString(styled(c.text, c.fontSize));
        const auto frames = allFrames(*framesetter, c.rect);
        EXPECT_EQ(ns::MaxRange(frames.back()->visibleStringRange()), c.text.length());
        // Progress means a line in every frame, even one that is too wide or too tall for it.
        for (const auto& frame : frames) EXPECT_FALSE(frame->lines().empty());
    }
}

TEST_F(TextFrameTests, LongParagraphsWrapAsOneWhateverTheirLength) {
    // Words of varying length well past the stretch length: every line but
    // the last is full, i.e. its next word would not have fitted, also where
    // one stretch of the paragraph ends and the next begins.
    std::u16string text;
    const char16_t* words[] = {u"alpha ", u"be ", u"gamma ", u"delta ", u"epsilonic "};
    // More than three stretches' worth of text puts at least three seams inside the one paragraph.
    // The words repeat every 31 characters.
    for (int i = 0; text.size() < 3 * ui::TextBlock::cMaximumStretchLength + 100; ++i) text += words[i % 5];
    const double width = 200;
    auto framesetter = TextFramesetter::framesetterWithAttributedString(styled(ns::String(text)));
    // The height of 1e9 keeps the whole text in one frame, so lines on both sides of a seam can be
    // compared directly.
    auto frame = framesetter->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, width, 1e9));
    EXPECT_EQ(ns::MaxRange(frame->visibleStringRange()), static_cast<ns::Integer>(text.size()));
    const double longestWord = TextFramesetter::framesetterWithAttributedString(styled(u"epsilonic "))
                                   ->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, 1000, 1000))
                                   ->lines()[0].width;
    const auto& lines = frame->lines();
    // i + 1 < size leaves out the last line, which may be short, and keeps lines[i + 1] within
    // range.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LE(lines[i].width, width + 0.01) << "line " << i;
        // A line shorter than this had room for the longest word and so for whichever came next;
        // it would mark a break made by a seam and not by the width.
        EXPECT_GT(lines[i].width, width - longestWord) << "line " << i;
        // A seam must not add height either: the line spacing is that of the first two lines
        // throughout.
        EXPECT_NEAR(lines[i + 1].origin.y - lines[i].origin.y, lines[1].origin.y - lines[0].origin.y, 0.01);
    }

    // A line of 100 000 characters without a break point: wrapped by characters.
    auto unbroken = TextFramesetter::framesetterWithAttributedString(styled(ns::String(std::u16string(100000, u'm'))));
    // With no place to break, lines can only end between characters, and the frames still have to
    // reach the end of the text.
    const auto frames = allFrames(*unbroken, ns::MakeRect(0, 0, 300, 700));
    EXPECT_GT(frames.size(), 10u);
    for (const auto& line : frames[0]->lines()) EXPECT_LE(line.width, 300.01);
}

TEST_F(TextFrameTests, HighlightsSitUnderTheGlyphsOfIndentedAndCentredLines) {
    auto yellow = ui::Color::colorWithRed_green_blue_alpha(1, 1, 0, 1);
    struct Case {
        const char* name;
        ui::TextAlignment alignment;
        double firstLineIndent, headIndent;
    };
    const Case cases[] = {
        {"list paragraph, wrapped line", ui::TextAlignmentLeft, 3, 38},
        {"centred", ui::TextAlignmentCenter, 0, 0},
        {"right-aligned", ui::TextAlignmentRight, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto style = std::make_shared<ui::MutableParagraphStyle>();
        style->setAlignment(c.alignment);
        style->setFirstLineHeadIndent(c.firstLineIndent);
        style->setHeadIndent(c.headIndent);
        // Six words of four letters and their spaces take 0 to 29, so "XXXX" is {30, 4}, the end
        // of the text.
        ns::MutableAttributedString text(u"aaaa bbbb cccc dddd eeee ffff XXXX", fontAttributes(20));
        text.addAttribute_value_range(ns::ParagraphStyleAttributeName, style, {0, text.length()});
        text.addAttribute_value_range(ns::BackgroundColorAttributeName, yellow, {30, 4});
        auto frame = TextFramesetter::framesetterWithAttributedString(std::make_shared<const ns::AttributedString>(text))
                         ->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, 200, 400));
        const auto& last = frame->lines().back();
        ASSERT_GT(frame->lines().size(), 1u);
        const auto runs = frame->runsOfLine(frame->lines().size() - 1);
        const auto& highlighted = runs.back();
        // Also makes sure that "XXXX" was not split over two lines, since the checks below take
        // the last run for the whole of it.
        ASSERT_EQ(highlighted.stringRange, ns::MakeRange(30, 4));
        // The highlighted run ends the line: its right edge is the line's.
        EXPECT_NEAR(highlighted.offset + highlighted.width, last.origin.x + last.width, 0.01);
        if (c.alignment == ui::TextAlignmentLeft) {
            // The last line is a wrapped one, so it starts at the head indent 38 and not at the
            // first line's 3.
            EXPECT_NEAR(runs.front().offset, 38, 0.01);
        } else if (c.alignment == ui::TextAlignmentCenter) {
            EXPECT_NEAR(last.origin.x, (200 - last.width) / 2, 0.01);
        } else {
            EXPECT_NEAR(last.origin.x + last.width, 200, 0.01);
        }

        auto image = ui::GraphicsImageWithActions({200, 400}, false, 1.0, [&](ui::GraphicsContext& context) {
            // Only the backgrounds are drawn, so no glyph can cover the pixel read below.
            frame->drawRunBackgroundsInContext(context);
        });
        const int x = static_cast<int>(highlighted.offset + highlighted.width / 2);
        // origin.y is the baseline and y grows downwards, so subtracting half the ascent gives a
        // row inside the highlight.
        const int y = static_cast<int>(last.origin.y - highlighted.ascent / 2);
        EXPECT_EQ(image->pixelAt(x, y), (ui::Pixel{255, 255, 0, 255}));
        // A highlight that began too far left, for instance at the frame's edge, would show here.
        EXPECT_EQ(image->pixelAt(static_cast<int>(highlighted.offset) - 3, y).alpha, 0);
    }
}

TEST_F(TextFrameTests, TextTakesItsForegroundColourAndBlackWithoutOne) {
    // Two blocks, a space and two blocks: units 3 and 4 are the second pair, so the space belongs
    // to the first run. Blocks at size 40 leave the pixels sampled 10 points in fully covered.
    ns::MutableAttributedString text(u"\u2588\u2588 \u2588\u2588", fontAttributes(40));
    text.addAttribute_value_range(ns::ForegroundColorAttributeName, ui::Color::blueColor(), {3, 2});
    auto frame = TextFramesetter::framesetterWithAttributedString(std::make_shared<const ns::AttributedString>(text))
                     ->createFrameWithStartLocation_inRect(0, ns::MakeRect(0, 0, 400, 100));
    auto image = ui::GraphicsImageWithActions({400, 100}, true, 1.0, [&](ui::GraphicsContext& context) {
        // An opaque picture starts black, which would hide black text, so it is painted white
        // first. White is still the fill colour when the text is drawn, so text without a colour
        // must come out black whatever the context holds.
        context.setFillColor(*ui::Color::whiteColor());
        context.fillRect(ns::MakeRect(0, 0, 400, 100));
        frame->drawInContext(context);
    });
    const auto runs = frame->runsOfLine(0);
    ASSERT_EQ(runs.size(), 2u);
    const int y = static_cast<int>(frame->lines()[0].origin.y - 10);
    EXPECT_EQ(image->pixelAt(static_cast<int>(runs[0].offset + 10), y), (ui::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(static_cast<int>(runs[1].offset + runs[1].width - 10), y), (ui::Pixel{0, 0, 255, 255}));
}

}  // namespace
