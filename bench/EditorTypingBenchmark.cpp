// Typing, styling and restyling in the editor as the document grows: styled
// texts of 64 KB, 256 KB and 1 MB (generated markup with bold, italic,
// markers, headings and list items) in an editor of a phone-sized window.
// Per size it prints the time per keystroke typing 2 000 characters at the
// start, in the middle and at the end (through the keyboard path, the page's
// delegate stubbed), the glyphs generated per keystroke against the whole
// text, the time per style toggle with its undo (bold on a word, a marker on
// a paragraph) and per whole-text restyle (a new font size); then the ratio
// 1 MB / 64 KB per keystroke and per toggle (flat when at or below 1.5) and
// the keystroke against a fresh layout of the whole 1 MB text (incremental
// when below 1 %); last, a keystroke in the middle of one 100 KB paragraph
// against one in the middle of 100 KB of short paragraphs (flat when at or
// below 1.5).
#include "bench/BenchmarkSupport.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keystrokes per place; a first argument asks for fewer (a quick look).
int kKeystrokes = 2000;
constexpr int kToggles = 50;
const ui::Rect kPhone = ui::MakeRect(0, 0, 375, 667);

// Markup of about `bytes` UTF-8 bytes: a heading every 20 lines, a list item
// every 10, prose with bold, italic and marked words otherwise.
ns::String markupOfSize(size_t bytes) {
    std::string markup;
    for (int line = 0; markup.size() < bytes; ++line) {
        if (line % 20 == 0) {
            markup += "# Chapter " + std::to_string(line / 20) + "\n";
        } else if (line % 10 == 5) {
            markup += "\xE2\x80\xA2\tan item with **bold** words\n";
        } else {
            markup += "Prose with **bold** words, *italic* ones and {yellow#marked#} phrases in line " +
                      std::to_string(line) + ".\n";
        }
    }
    return ns::String(markup);
}

// The page's delegate: it only hears of the changes.
class StubPage : public ui::TextViewDelegate {
public:
    long changes = 0;
    void textViewDidChange(ui::TextView&) override { ++changes; }
};

// Counts the glyphs the layout manager generates, passing the choice on to the editor.
class GlyphCounter : public ui::LayoutManagerDelegate {
public:
    explicit GlyphCounter(std::shared_ptr<VLNTextView> view) : view_(std::move(view)) {}
    long glyphs = 0;
    ns::UInteger layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
        ui::LayoutManager& manager, std::span<const ui::Glyph> g, std::span<const ns::Integer> properties,
        std::span<const ns::UInteger> characters, const std::shared_ptr<const ui::Font>& font, ns::Range range) override {
        glyphs += range.length;
        return view_->layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
            manager, g, properties, characters, font, range);
    }

private:
    std::shared_ptr<VLNTextView> view_;
};

struct Figures {
    double keystroke[3] = {0, 0, 0};  // start, middle, end (seconds each)
    double glyphsPerKeystroke = 0;
    double toggle = 0;   // seconds per toggle with its undo
    double restyle = 0;  // seconds per whole-text restyle
    double freshLayout = 0;
    ns::Integer length = 0;
};

double freshLayoutSeconds(const ns::AttributedString& text) {
    auto storage = std::make_shared<ui::TextStorage>();
    storage->setAttributedString(text);
    auto manager = std::make_shared<ui::LayoutManager>();
    auto container = std::make_shared<ui::TextContainer>(ns::Size{kPhone.width(), ui::TextContainer::cUnboundedHeight});
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);
    const auto start = std::chrono::steady_clock::now();
    manager->ensureLayoutForTextContainer(*container);
    return bench::secondsSince(start);
}

Figures measure(size_t bytes, ui::testing::Driver& driver, ui::Window& window) {
    Figures figures;
    auto view = VLNTextView::textViewWithFrame(kPhone);
    auto page = std::make_shared<StubPage>();
    view->setDelegate(page);
    auto counter = std::make_shared<GlyphCounter>(view);
    view->layoutManager()->setDelegate(counter);
    const auto base = ui::Font::fontWithName_size(u"HelveticaNeue", 18);
    view->setAttributedText(NSString_NYXAdditions::markdownToStyledTextWithAttributes(markupOfSize(bytes),
                                                                                      {{ns::FontAttributeName, base}}));
    view->pBaseFont = base;
    view->pEnableSelection = true;
    window.addSubview(view);
    driver.showKeyboard(view);
    view->layoutManager()->ensureLayoutForTextContainer(*view->textContainer());
    figures.length = view->textStorage()->length();
    figures.freshLayout = freshLayoutSeconds(view->attributedText());

    const std::u16string typed = u"typing words ";
    long glyphs = 0;
    for (int where = 0; where < 3; ++where) {
        const ns::Integer length = view->textStorage()->length();
        driver.setCaret(view, where == 0 ? 0 : where == 1 ? length / 2 : length);
        counter->glyphs = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kKeystrokes; ++i) {
            driver.typeText(std::static_pointer_cast<ui::TextView>(view), ns::String(typed.substr(i % typed.size(), 1)));
            view->caretRectForPosition(std::make_shared<ui::TextPosition>(view->selectedRange().location));
        }
        figures.keystroke[where] = bench::secondsSince(start) / kKeystrokes;
        glyphs += counter->glyphs;
    }
    figures.glyphsPerKeystroke = static_cast<double>(glyphs) / (3 * kKeystrokes);

    // A word and a paragraph in the middle, styled and undone.
    const ns::Integer middle = view->textStorage()->length() / 2;
    const ns::Range paragraph = view->paragraphAtRange({middle, 0});
    const ns::Range word{paragraph.location, 5};
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kToggles; ++i) {
        view->toggleBoldAtRange(word);
        driver.runUntilIdle();
        view->undoManager()->undo();
        view->setBackgroundColor_atRange(NYXHighlightColorTable()[2], paragraph);
        driver.runUntilIdle();
        view->undoManager()->undo();
    }
    figures.toggle = bench::secondsSince(start) / (2 * kToggles);

    start = std::chrono::steady_clock::now();
    for (int size : {24, 18}) view->setFontSize(static_cast<ns::UInteger>(size));
    view->layoutManager()->ensureLayoutForTextContainer(*view->textContainer());
    figures.restyle = bench::secondsSince(start) / 2;

    driver.hideKeyboard();
    view->removeFromSuperview();
    return figures;
}

// 100 KB of plain prose in an editor with the caret in the middle: in one
// paragraph, or in paragraphs of a sentence or two.
std::shared_ptr<VLNTextView> proseEditor(bool oneParagraph, const std::shared_ptr<StubPage>& page, ui::testing::Driver& driver,
                                        ui::Window& window) {
    // Words of varied length in varied order, as prose has them: a text
    // that repeats one sentence has lines that repeat too (see docs/benchmarks.md).
    static const char16_t* const kWords[] = {u"the", u"quick", u"brown", u"fox", u"jumps", u"over", u"lazy", u"dog",
                                             u"while", u"editors", u"write", u"long", u"texts", u"about", u"many",
                                             u"things", u"every", u"day", u"and", u"sometimes", u"a", u"paragraph"};
    std::u16string text;
    unsigned seed = 4242;
    for (int sentence = 0; text.size() < 100 * 1024; ++sentence) {
        seed = seed * 1103515245u + 12345u;
        for (unsigned words = 6 + (seed >> 16) % 9; words > 0; --words) {
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % std::size(kWords)];
            text += u' ';
        }
        text += ns::String(std::to_string(sentence)).utf16() + u".";
        text += oneParagraph || sentence % 2 == 0 ? u" " : u"\n";
    }
    auto view = VLNTextView::textViewWithFrame(kPhone);
    view->setDelegate(page);
    view->setText(ns::String(text));
    view->pEnableSelection = true;
    window.addSubview(view);
    view->layoutManager()->ensureLayoutForTextContainer(*view->textContainer());
    driver.setCaret(view, view->textStorage()->length() / 2);
    return view;
}

// Seconds per keystroke in the middle of 100 KB of short paragraphs and of
// one paragraph: batches of keys in turn, the median batch of each, so that
// the rest of a busy machine weighs on both alike.
std::pair<double, double> keystrokesInProse(ui::testing::Driver& driver, ui::Window& window) {
    constexpr int kBatch = 50;
    const std::shared_ptr<StubPage> pages[2] = {std::make_shared<StubPage>(), std::make_shared<StubPage>()};
    const std::shared_ptr<VLNTextView> views[2] = {proseEditor(false, pages[0], driver, window),
                                                   proseEditor(true, pages[1], driver, window)};
    std::vector<double> batches[2];
    const std::u16string typed = u"typing words ";
    for (int round = 0; round * kBatch < kKeystrokes; ++round) {
        for (int which = 0; which < 2; ++which) {
            const auto& view = views[which];
            driver.showKeyboard(view);
            const auto start = std::chrono::steady_clock::now();
            for (int i = round * kBatch; i < (round + 1) * kBatch; ++i) {
                driver.typeText(std::static_pointer_cast<ui::TextView>(view), ns::String(typed.substr(i % typed.size(), 1)));
                view->caretRectForPosition(std::make_shared<ui::TextPosition>(view->selectedRange().location));
            }
            batches[which].push_back(bench::secondsSince(start) / kBatch);
        }
    }
    driver.hideKeyboard();
    for (const auto& view : views) view->removeFromSuperview();
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(batches[0]), median(batches[1])};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) kKeystrokes = std::max(1, std::atoi(argv[1]));
    auto clock = std::make_shared<ns::VirtualClock>();
    ns::Clock::setCurrent(clock);
    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    ui::testing::Driver driver;

    const size_t sizes[] = {64 * 1024, 256 * 1024, 1024 * 1024};
    Figures all[3];
    std::printf("%d keystrokes per place\n", kKeystrokes);
    std::printf("%-8s %10s %12s %12s %12s %14s %12s %12s %12s\n", "size", "chars", "key start", "key middle", "key end",
                "glyphs/key", "toggle+undo", "restyle", "fresh layout");
    for (int i = 0; i < 3; ++i) {
        all[i] = measure(sizes[i], driver, *window);
        const Figures& f = all[i];
        std::printf("%-8s %10ld %9.1f us %9.1f us %9.1f us %14.0f %9.2f ms %9.1f ms %9.1f ms\n",
                    (std::to_string(sizes[i] / 1024) + " KB").c_str(), static_cast<long>(f.length), f.keystroke[0] * 1e6,
                    f.keystroke[1] * 1e6, f.keystroke[2] * 1e6, f.glyphsPerKeystroke, f.toggle * 1e3, f.restyle * 1e3,
                    f.freshLayout * 1e3);
        std::fflush(stdout);
    }
    auto keystroke = [](const Figures& f) { return (f.keystroke[0] + f.keystroke[1] + f.keystroke[2]) / 3; };
    std::printf("1 MB / 64 KB per keystroke: %.2f (flat at or below 1.5)\n", keystroke(all[2]) / keystroke(all[0]));
    std::printf("1 MB / 64 KB per toggle:    %.2f (flat at or below 1.5)\n", all[2].toggle / all[0].toggle);
    std::printf("1 MB keystroke / fresh layout: %.3f %% (incremental below 1 %%); glyphs per keystroke %.0f of %ld\n",
                100 * keystroke(all[2]) / all[2].freshLayout, all[2].glyphsPerKeystroke, static_cast<long>(all[2].length));
    const auto [shortParagraphs, oneParagraph] = keystrokesInProse(driver, *window);
    std::printf("100 KB, key in the middle: short paragraphs %.1f us, one paragraph %.1f us; ratio %.2f (flat at or below 1.5)\n",
                shortParagraphs * 1e6, oneParagraph * 1e6, oneParagraph / shortParagraphs);
    return 0;
}
