// The dictionary panel's page, read back with the web view model's HTML
// parser (libxml2's, with recovery): bubble
// padding, collapsed and expanded lists, anchors, the completion-mode
// fallback, learn buttons, escaping, and the template's content area.
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"
#include "Accessory/Tests/AccessoryTestSupport.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Platform/Web/Document/WebDocument.hpp"

#include <gtest/gtest.h>

namespace {

using L = VLNDictionaryList;

// One element of the page: an anchor name, or a bubble with its link (empty
// when not tappable), its class and its text.
struct Item {
    std::string anchor, href, css, text;
};

// Walks the tree depth first, so the items come out in page order. The link of an enclosing "a" is
// handed down as an argument, which lets a bubble know its link however deep it sits, and siblings
// outside that "a" keep the outer one.
void collect(const wk::DOMNodePtr& node, std::vector<Item>& items, const std::string& href) {
    for (const auto& child : node->children) {
        if (child->isText()) continue;
        // A missing attribute reads as an empty string, so an absent link and an empty one look
        // the same to the tests.
        const auto attribute = [&](const char* key) { return child->attribute(key).value_or(""); };
        if (child->name == "a" && !attribute("name").empty()) items.push_back({attribute("name"), "", "", ""});
        if (child->name == "span" && attribute("class").starts_with("bub")) {
            items.push_back({"", href, attribute("class"), child->textContent()});
            // A bubble is taken as a whole with its text content, so nothing inside it is
            // collected a second time.
            continue;
        }
        collect(child, items, child->name == "a" ? attribute("href") : href);
    }
}

std::vector<Item> parse(const ns::String& html) {
    std::vector<Item> items;
    // A page that cannot be parsed gives an empty list, just like a page without bubbles.
    if (auto document = wk::WebDocument::parseHTML(html.UTF8String(), nullptr); document && document->root())
        collect(document->root(), items, "");
    return items;
}

std::vector<Item> withClass(const std::vector<Item>& items, const std::string& css) {
    std::vector<Item> out;
    // The class must match completely, so "c1" would not pick up a bubble of class "c10". Anchors
    // have no class and drop out here.
    for (const auto& i : items)
        if (i.css == "bub " + css) out.push_back(i);
    return out;
}

VLNDictionaryEntries entries(const std::vector<std::string>& words) {
    VLNDictionaryEntries out;
    for (const auto& w : words) out.push_back(VLNDictionaryEntry::entryWithWord(ns::String(w)));
    return out;
}

std::vector<std::string> numbered(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("word" + std::to_string(i));
    return out;
}

const std::string nbsp = "\u00A0";

class DictionaryPageTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        // The folder belongs to the class, not to one panel, so it is set before the panel is
        // created and reset in TearDown for the tests that follow.
        VLNAccessoryDictionaryViewController::setTemplateFolder(ns::String(ACCESSORY_RESOURCES_DIR));
        panel = std::make_shared<VLNAccessoryDictionaryViewController>();
        panel->view();
    }
    void TearDown() override {
        VLNAccessoryDictionaryViewController::setTemplateFolder(std::nullopt);
        AccessoryTest::TearDown();
    }
    std::shared_ptr<VLNDictionaryOperation> operation(const std::string& word, VLNDictionaryRating rating) {
        // The operation is filled by hand and never started in these tests: rating and lists are
        // whatever the test sets, and lists it leaves alone stay unset.
        auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
        op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(word)));
        op->setPRating(rating);
        return op;
    }
    std::shared_ptr<VLNAccessoryDictionaryViewController> panel;
};

}  // namespace

TEST_F(DictionaryPageTests, ShortWordsArePaddedWithNoBreakSpaces) {
    // The padding is the same on both sides and brings short words to six characters or more:
    // "tree" is 4 + 2 = 6, "a" is 1 + 6 = 7, and "houses" has six already.
    const struct {
        const char* word;
        std::string shown;
    } cases[] = {{"tree", nbsp + "tree" + nbsp}, {"a", nbsp + nbsp + nbsp + "a" + nbsp + nbsp + nbsp}, {"houses", "houses"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const auto items = parse(panel->getWordBubble_withClass_specialID_interactive(
            *VLNDictionaryEntry::entryWithWord(ns::String(c.word)), 4, std::nullopt, true));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, c.shown);
        // A link reads command, class, word, joined by hyphens. A plain word has no command, so
        // the link starts with a hyphen, and the word in it stays without the padding.
        EXPECT_EQ(items[0].href, std::string("-c4-") + c.word);
    }
}

TEST_F(DictionaryPageTests, ListsCollapseAtKAndExpandToM) {
    const struct {
        int count;
        ns::UInteger maximized;
        std::size_t words;
        const char* last;
    } cases[] = {
        {5, 0, 5, "word4"},                // exactly K: all, no more button
        {6, 0, 5, "more%E2%80%A6"},        // K + 1: K and a more button ("more…")
        {30, 4, 25, "less"},               // expanded: up to M, then less
        {7, 4, 7, "less"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Holds the class number of the one list that is expanded. 4 matches the list built here;
        // 0 matches none, so the list collapses.
        panel->pMaximizedClass = c.maximized;
        const auto items = parse(panel->getWordBubbles_withClass_maxItems(entries(numbered(c.count)), 4, 25));
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().anchor, "anchor4");
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const Item& i) { return !i.anchor.empty(); }), 1);
        const auto bubbles = withClass(items, "c4");
        std::size_t words = 0;
        // Counts the word bubbles alone: the links of the more and less buttons start with their
        // command and so lack this prefix.
        for (const auto& b : bubbles) words += b.href.starts_with("-c4-word");
        EXPECT_EQ(words, c.words);
        EXPECT_TRUE(bubbles.back().href.ends_with(c.last)) << bubbles.back().href;
    }
    EXPECT_TRUE(panel->getWordBubbles_withClass_maxItems({}, 4, 25).isEmpty());
    // pMaximizedClass is still 4 from the last case, so a list of class 5 stays collapsed although
    // another one is expanded. Its six words therefore end in a more button.
    const auto more = withClass(parse(panel->getWordBubbles_withClass_maxItems(entries(numbered(6)), 5, 25)), "c5");
    EXPECT_EQ(more.back().href, "more-c5-more%E2%80%A6");
}

TEST_F(DictionaryPageTests, CompletionListFallsBackToTheFirstFilledMode) {
    auto op = operation("hou", VLNDictionaryRating::Unknown);
    op->setList(L::Fragments, entries({"household", "lighthouse"}));
    op->setList(L::Suffixes, entries({"warehouse"}));  // another mode has entries: the mode button shows
    panel->pCompletionMode = 0;
    panel->pLookUpDone = true;
    auto items = parse(panel->getHTML(op));
    auto buttons = withClass(items, "c8");
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const Item& i) { return i.text.find("…x…") != std::string::npos; }));
    // Fragments has two entries and Suffixes one, so the count tells which of the two lists was
    // taken.
    EXPECT_EQ(withClass(items, "c6").size(), 2u);
    EXPECT_EQ(panel->pCompletionMode, 0u);  // the stored mode stays
    panel->pLookUpDone = false;                   // still running: mode 0 shows nothing yet
    items = parse(panel->getHTML(op));
    EXPECT_TRUE(withClass(items, "c6").empty());
}

TEST_F(DictionaryPageTests, LearnButtonsFollowRatingAndLength) {
    // Learning is offered for an unknown word of two letters but not for a single letter. A known
    // word gets no button unless it was learned, and then the one to forget it.
    const struct {
        const char* word;
        VLNDictionaryRating rating;
        bool learned;
        std::vector<std::string> commands;
    } cases[] = {
        {"q", VLNDictionaryRating::Unknown, false, {}},
        {"qx", VLNDictionaryRating::Unknown, false, {"learn", "learn1h"}},
        {"house", VLNDictionaryRating::Known, false, {}},
        {"qx", VLNDictionaryRating::Known, true, {"forget"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto op = operation(c.word, c.rating);
        op->setPIsLearned(c.learned);
        std::vector<std::string> commands;
        // Class c8 also holds other buttons, such as the completion mode's, so the links are
        // filtered by command. Cutting at the first hyphen keeps "learn" and "learn1h" apart, and
        // the comparison checks their order too.
        for (const auto& b : withClass(parse(panel->getHTML(op)), "c8"))
            if (b.href.starts_with("learn") || b.href.starts_with("forget")) commands.push_back(b.href.substr(0, b.href.find('-')));
        EXPECT_EQ(commands, c.commands);
    }
}

TEST_F(DictionaryPageTests, WordsAreEscapedInTextAndEncodedInLinks) {
    auto op = operation("AT&T", VLNDictionaryRating::Known);
    // The first word has characters that matter both to HTML and to links; the second contains the
    // hyphen that also separates the parts of a link, and it stays unencoded there.
    op->setList(L::Synonyms, entries({"a<b>&\"c", "x-y"}));
    const auto html = panel->getHTML(op);
    EXPECT_FALSE(html.containsString(u"a<b>"));
    const auto synonyms = withClass(parse(html), "c4");
    ASSERT_EQ(synonyms.size(), 2u);
    // The parser has already decoded the entities, so the text must equal the word as it was
    // entered.
    EXPECT_EQ(synonyms[0].text, "a<b>&\"c");
    EXPECT_EQ(synonyms[0].href, "-c4-a%3Cb%3E%26%22c");
    EXPECT_EQ(synonyms[1].href, "-c4-x-y");
    const auto word = withClass(parse(html), "c2");
    ASSERT_EQ(word.size(), 1u);
    EXPECT_EQ(word[0].text, nbsp + "AT&T" + nbsp);
    // The looked-up word itself is shown but is not tappable.
    EXPECT_EQ(word[0].href, "");
}

TEST_F(DictionaryPageTests, NoRatingGivesAnEmptyContentAreaAndNoTemplateGivesNA) {
    auto op = operation("house", VLNDictionaryRating::None);
    EXPECT_TRUE(parse(panel->getHTML(op)).empty());
    // An empty item list would also result from a page that failed to parse, so the empty content
    // element is checked in the HTML itself.
    EXPECT_TRUE(panel->getHTML(op).containsString(u"<div id=\"content\"></div>"));
    // Replaces the panel's template in place. Without a content element there is nowhere to put
    // the bubbles, and the whole result becomes "n/a".
    panel->pHTMLTemplate = u"<html><body><div>no content area</div></body></html>";
    EXPECT_EQ(panel->getHTML(op), ns::String(u"n/a"));
}

TEST_F(DictionaryPageTests, WiktionaryButtonShowsWhetherThereIsAPage) {
    auto op = operation("house", VLNDictionaryRating::Known);
    // Just the colour for 1 is fixed. For 0 and -1 any hexadecimal colour will do, provided the
    // two differ, which the last line checks.
    const struct {
        int page;
        const char* colour;
    } cases[] = {{1, "#18B603"}, {0, "#"}, {-1, "#"}};
    std::vector<std::string> colours;
    for (const auto& c : cases) {
        op->setPWiktionaryHasPage(c.page);
        const auto html =
            panel->getExternalLookUpButton_forOperation(u"VLN_Dic_WiktionaryButton", op.get()).UTF8String();
        const auto at = html.find("color:");
        ASSERT_NE(at, std::string::npos);
        // "color:" is 6 characters long, so the value starts at + 6 and runs to the next
        // semicolon. With the match at 10 and the semicolon at 23, that is 23 - 10 - 6 = 7
        // characters, the length of "#18B603". The assertion before it is needed because adding to
        // npos would wrap around.
        colours.push_back(html.substr(at + 6, html.find(';', at) - at - 6));
        EXPECT_TRUE(colours.back().starts_with(c.colour));
    }
    EXPECT_NE(colours[1], colours[2]);
}
