/*
 * Checks how text is trimmed, shortened or split into several messages for a sharing service,
 * first on the bare fitting functions and then through the share menu. The menu tests open a
 * document, present the menu, call one of its compose methods, run settle() and read the alert or
 * composer that is then on screen. A button tap or a finished composer drives the next stage, and
 * settle() has to run again before the result is read. The helper chain() joins both halves: it
 * runs the splitter without any UI, and the menu's successive composers are compared with its
 * list. Lengths are counted in UTF-16 units except in the Tencent cases, which count words.
 */
#include "Formats/Share/VLNShareTextFitting.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Services/Controllers/ImagePickerSources.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"

namespace {

namespace Fit = VLNShareTextFitting;

const ns::String kTweet = svc::SocialServiceTypeTwitter;
const ns::String kTencent = svc::SocialServiceTypeTencentWeibo;
const ns::String kMessage = Fit::cServiceTypeSendTextMessage;

ns::String repeated(const char16_t* unit, ns::Integer times) {
    std::u16string made;
    for (ns::Integer i = 0; i < times; ++i) made += unit;
    return ns::String(made);
}

// Words of five letters and a blank: "word " * n, without the last blank.
ns::String wordyText(ns::Integer count) { return repeated(u"wordy ", count).stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()); }

// Looks at both neighbours: a high surrogate needs a low one directly after it, and a low one
// needs a high one directly before it. A cut through the middle of an emoji therefore shows in
// either half, as a high unit at the end of one piece or a low unit at the start of the next.
bool hasLoneSurrogate(const ns::String& text) {
    for (ns::Integer i = 0; i < text.length(); ++i) {
        const auto unit = text.characterAtIndex(i);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && (i + 1 >= text.length() || text.characterAtIndex(i + 1) < 0xDC00 || text.characterAtIndex(i + 1) > 0xDFFF)) return true;
        if (low && (i == 0 || text.characterAtIndex(i - 1) < 0xD800 || text.characterAtIndex(i - 1) > 0xDBFF)) return true;
    }
    return false;
}

// The chain of messages the splitter makes, without composers.
std::vector<std::string> chain(ns::String text, ns::Integer chunk, bool photo) {
    std::vector<std::string> messages;
    bool followUp = false;
    // The bound turns a splitter that makes no progress into a list of 50 messages and a failed
    // expectation instead of an endless loop.
    for (int guard = 0; guard < 50; ++guard) {
        // The photo goes with the first message only, so just that one is cut to the smaller photo
        // limit; later pieces get the full chunk.
        auto piece = Fit::nextMessage(text, chunk, photo && !followUp, followUp);
        messages.push_back(piece.message.UTF8String());
        if (!piece.rest) break;
        text = *piece.rest;
        followUp = true;
    }
    return messages;
}

TEST(ShareTextFitting, SplitterCutsAtBoundariesWithinTheWindowAndMarksContinuations) {
    // 300 characters of prose: words of 9 letters and a blank.
    const ns::String prose = repeated(u"abcdefghi ", 30).substringToIndex(299).stringByAppendingString(u".");
    const auto posts = chain(prose, 140, false);
    // At least three posts are needed so that one in the middle exists, which must carry both the
    // leading and the trailing mark.
    ASSERT_GE(posts.size(), 3u);
    for (std::size_t i = 0; i < posts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(ns::String(posts[i].c_str()).length(), 140);
        // rfind with position 0 can match only at the start, so this is a prefix test. The first
        // post must not have the leading mark, and every later one must.
        EXPECT_EQ(posts[i].rfind("... ", 0) == 0, i > 0);
        EXPECT_EQ(posts[i].size() >= 4 && posts[i].substr(posts[i].size() - 4) == " ...", i + 1 < posts.size());
    }
    // The first break is the last blank within characters 116..136.
    EXPECT_EQ(posts[0], ns::String(prose.substringToIndex(129)).UTF8String() + std::string(" ..."));

    struct Case {
        const char* name;
        ns::String text;
        ns::Integer chunk;
        bool photo;
        std::vector<std::string> expected;
    };
    // With no boundary in the window the cut is made at 136, so 150 letters become 136 and 14. A
    // photo lowers the limit from 140 to 117. In the last row the break falls before the comma at
    // 130, so the comma starts the second message right after its mark.
    const Case cases[] = {
        {"140 straight", repeated(u"a", 140), 140, false, {std::string(140, 'a')}},
        {"no boundary: exactly at the cut", repeated(u"a", 150), 140, false,
         {std::string(136, 'a') + " ...", "... " + std::string(14, 'a')}},
        {"photo: 117 fit", repeated(u"a", 117), 140, true, {std::string(117, 'a')}},
        {"punctuation opens the next message", repeated(u"a", 130).stringByAppendingString(u",").stringByAppendingString(repeated(u"b", 20)),
         140, false, {std::string(130, 'a') + " ...", "... ," + std::string(20, 'b')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chain(c.text, c.chunk, c.photo), c.expected);
    }
}

TEST(ShareTextFitting, CutsNeverBreakAnEmojiOrACombinedLetter) {
    const ns::String emoji = u"\U0001F469\u200D\U0001F4BB";  // one user-perceived character of 5 units
    // The leads move the emoji across the cut at 136. At 131 it ends exactly there, from 132 to
    // 135 the cut would fall inside it, at 136 it starts there, and at 137 it lies wholly behind
    // the cut.
    for (ns::Integer lead = 130; lead <= 137; ++lead) {
        SCOPED_TRACE(lead);
        const ns::String text = repeated(u"a", lead).stringByAppendingString(emoji).stringByAppendingString(repeated(u"b", 40));
        for (const auto& post : chain(text, 140, false)) EXPECT_FALSE(hasLoneSurrogate(ns::String(post.c_str())));
        const ns::String shortened = Fit::shortenedToLength(text, 136);
        EXPECT_FALSE(hasLoneSurrogate(shortened));
        // Stepping back from the emoji may not cost any of the letters before it: with a lead of
        // 133 all 133 must remain. The upper bound of 140 is 136 plus the 4 units of the mark.
        EXPECT_TRUE(shortened.hasPrefix(repeated(u"a", std::min<ns::Integer>(lead, 136))));
        EXPECT_LE(shortened.length(), 140);
    }
    // Each letter takes two units, so 137 falls between an e and its accent. The cut moves back to
    // 136, which leaves 68 whole letters.
    const ns::String accents = repeated(u"e\u0301", 100);
    const ns::String cut = Fit::shortenedToLength(accents, 137);
    EXPECT_EQ(cut, repeated(u"e\u0301", 68).stringByAppendingString(u" ..."));
    // A text of one giant character still moves on.
    EXPECT_GE(chain(ns::String(u"x").stringByAppendingString(repeated(u"\u0301", 400)), 140, false).size(), 3u);
}

TEST(ShareTextFitting, TrimmingFlattensOnlyWhereTheServiceAsks) {
    // Both services drop blanks at the ends and reduce runs of blanks and tabs to one blank. The
    // tweet also turns line breaks into blanks, with \r\n giving one, while the text message keeps
    // its line break. Text made of blanks alone becomes empty.
    const auto tweet = *Fit::serviceForType(kTweet);
    const auto message = *Fit::serviceForType(kMessage);
    EXPECT_EQ(Fit::trimmedText(tweet, u" \tone\ntwo\r\nthree\tfour    five  "), ns::String(u"one two three four five"));
    EXPECT_EQ(Fit::trimmedText(message, u" one\ntwo    three\t"), ns::String(u"one\ntwo three"));
    EXPECT_EQ(Fit::trimmedText(tweet, u" \t \n "), ns::String());
    EXPECT_EQ(Fit::cap(tweet, false), 668);
    EXPECT_EQ(Fit::cap(message, false), 4768);
    EXPECT_EQ(Fit::effectiveLimit(*Fit::serviceForType(kTencent), true), 135);
}

// Adds to the share fixture what is needed to read and finish whichever composer the menu has put
// up, so that the tests need not know if it is a social sheet or a message composer.
class ShareTextPartsTest : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        // Availability is set through a static function per service, so it is in place before a
        // test presents its menu.
        for (const auto& service : {svc::SocialServiceTypeTwitter, svc::SocialServiceTypeSinaWeibo, svc::SocialServiceTypeTencentWeibo})
            svc::SocialComposeSheet::setAvailabilityForServiceType(service, true);
    }
    // The sheet or composer on the menu and the text it was given.
    std::optional<std::string> composed() {
        auto shown = shownOnMenu();
        if (auto sheet = std::dynamic_pointer_cast<svc::SocialComposeSheet>(shown)) return sheet->initialText().UTF8String();
        if (auto composer = std::dynamic_pointer_cast<NYXMessageComposeViewController>(shown)) return composer->composition().body.UTF8String();
        return std::nullopt;
    }
    // Ends the shown composer as sent or as cancelled. It returns false when there is no composer
    // to finish, so callers assert on it before they look at the next message.
    bool finish(bool done) {
        auto shown = shownOnMenu();
        bool finished = false;
        if (auto sheet = std::dynamic_pointer_cast<svc::SocialComposeSheet>(shown))
            finished = sheet->finishWithResult(done ? svc::SocialComposeResult::Done : svc::SocialComposeResult::Cancelled);
        if (auto composer = std::dynamic_pointer_cast<NYXMessageComposeViewController>(shown))
            finished = composer->finishWithResult(done ? svc::MessageComposeResultSent : svc::MessageComposeResultCancelled);
        // The next composer or the closing of the menu is looked for right after this call, so
        // pending UI work is let through first.
        settle();
        return finished;
    }
    bool tapText(const std::string& title) {
        auto buttons = topAlertButtons();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == title) {
                driver().tapAlertButton(static_cast<ns::Integer>(i));
                settle();
                return true;
            }
        return false;
    }
    // A controller presented by the menu itself takes precedence; the navigation controller is
    // asked only when the menu has none, and it may be null.
    ui::ViewControllerPtr shownOnMenu() {
        if (auto shown = menu->presentedViewController()) return shown;
        return navigation ? navigation->presentedViewController() : nullptr;
    }
    // The drawing callback is empty because the tests look only at whether an image is there,
    // never at its content.
    ui::ImagePtr photo() { return ui::GraphicsImageWithActions({2, 2}, true, 1.0, [](ui::GraphicsContext&) {}); }
    bool menuOpen() { return presenter->presentedViewController() != nullptr; }
};

TEST_F(ShareTextPartsTest, LengthQuestionsOfferWhatFits) {
    struct Case {
        const char* name;
        bool phone;
        ns::String service;
        ns::String text;
        bool photo;
        std::vector<std::string> buttons;  // empty: no question
    };
    const std::string cancel = text(u"VLN_Dialog_Cancel");
    // The rows sit on both sides of each limit: 140 and 141 for a tweet, 160 and 161 for a text
    // message on a phone. Splitting is no longer offered for 700 and 5000 characters, which lie
    // above the caps of 668 and 4768 checked earlier. The pad uses the general labels where the
    // phone uses the SMS ones.
    const Case cases[] = {
        {"tweet of 140", true, kTweet, repeated(u"a", 140), false, {}},
        {"tweet of 141", true, kTweet, repeated(u"a", 141), false, {cancel, text(u"VLN_Share_TextLength_Shorten"), text(u"VLN_Share_TextLength_Multiple")}},
        {"tweet of 700", true, kTweet, repeated(u"a", 700), false, {cancel, text(u"VLN_Share_TextLength_Shorten")}},
        {"tweet of 117 with a photo", true, kTweet, repeated(u"a", 117), true, {}},
        {"SMS of 160", true, kMessage, repeated(u"a", 160), false, {}},
        {"SMS of 161", true, kMessage, repeated(u"a", 161), false,
         {cancel, text(u"VLN_Share_TextLength_Shorten_SMS"), text(u"VLN_Share_TextLength_Multiple_SMS"), "Send All 161 Characters"}},
        {"SMS of 1000", true, kMessage, repeated(u"a", 1000), false,
         {cancel, text(u"VLN_Share_TextLength_Shorten_SMS"), text(u"VLN_Share_TextLength_Shorten_Other"),
          text(u"VLN_Share_TextLength_Multiple_Other")}},
        {"SMS of 5000", true, kMessage, repeated(u"a", 5000), false,
         {cancel, text(u"VLN_Share_TextLength_Shorten_SMS"), text(u"VLN_Share_TextLength_Shorten_Other")}},
        {"message of 961 on a pad", false, kMessage, repeated(u"a", 961), false,
         {cancel, text(u"VLN_Share_TextLength_Shorten"), text(u"VLN_Share_TextLength_Multiple")}},
        {"Tencent of 141 words", true, kTencent, wordyText(141), false, {cancel, text(u"VLN_Share_TextLength_Shorten")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(c.phone ? ui::DeviceProfile::phone() : ui::DeviceProfile::tablet());
        presentMenu(open("Hello"));
        menu->composeTrimmedMessageFor_withText_andImage(c.service, c.text, c.photo ? photo() : nullptr);
        settle();
        // Without a question the composer must already be up and hold the text unchanged.
        if (c.buttons.empty()) {
            EXPECT_FALSE(driver().topAlert());
            EXPECT_EQ(composed(), std::optional<std::string>(c.text.UTF8String()));
        } else {
            EXPECT_EQ(topAlertButtons(), c.buttons);
        }
        // Takes the menu down together with an alert or composer still open on it, so the next row
        // starts from a bare presenter.
        presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
    }
}

TEST_F(ShareTextPartsTest, ShorteningMakesOnePost) {
    struct Case {
        const char* name;
        ns::String service;
        ns::String text;
        bool photo;
        std::string expected;
    };
    // The mark counts towards the limit. A tweet with a photo keeps 113 letters, as 113 + 4 = 117.
    // For Tencent the mark costs one word: with a photo the limit is 135, so 134 words stay.
    const Case cases[] = {
        {"tweet with a photo", kTweet, repeated(u"a", 200), true, std::string(113, 'a') + " ..."},
        {"Tencent: 139 words", kTencent, wordyText(141), false, wordyText(139).UTF8String() + std::string(" ...")},
        {"Tencent with a photo: 134 words", kTencent, wordyText(141), true, wordyText(134).UTF8String() + std::string(" ...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presentMenu(open("Hello"));
        menu->composeTrimmedMessageFor_withText_andImage(c.service, c.text, c.photo ? photo() : nullptr);
        settle();
        ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_TextLength_Shorten"));
        EXPECT_EQ(composed(), c.expected);
        EXPECT_TRUE(finish(true));
        EXPECT_FALSE(menuOpen()) << "one post, then the menu closes";
    }
}

TEST_F(ShareTextPartsTest, ChainsContinueAfterEachMessageAndStopWhenOneIsCancelled) {
    presentMenu(open("Hello"));
    // This local hides the fixture's text() lookup inside the test, so the button below is tapped
    // by its key.
    const ns::String text = repeated(u"abcdefghi ", 40);
    menu->composeTrimmedMessageFor_withText_andImage(kTweet, text, nullptr);
    settle();
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_TextLength_Multiple"));
    // The menu trims before it splits, so the expected chain has to start from the trimmed text:
    // the 400 characters lose their last blank.
    const auto expected = chain(Fit::trimmedText(*Fit::serviceForType(kTweet), text), 140, false);
    ASSERT_EQ(composed(), expected[0]);
    ASSERT_TRUE(finish(true));
    ASSERT_EQ(composed(), expected[1]);
    ASSERT_TRUE(finish(false));
    EXPECT_FALSE(composed());
    EXPECT_TRUE(menuOpen());

    // Text messages keep their line breaks and run to the end.
    menu->composeTrimmedMessageFor_withText_andImage(kMessage, u"one\ntwo", nullptr);
    settle();
    EXPECT_EQ(composed(), std::optional<std::string>("one\ntwo"));
    ASSERT_TRUE(finish(true));
    EXPECT_FALSE(menuOpen());
}

// A text message the composer could not send ends the chain as a cancel
// does: what was sent stays sent, nothing follows, and the menu stays open.
TEST_F(ShareTextPartsTest, AFailedTextMessageEndsTheChainAndLeavesTheMenuOpen) {
    presentMenu(open("Hello"));
    // Returns false if no message composer is shown, so the assertion fails instead of a null
    // pointer being used.
    auto failMessage = [this] {
        auto composer = std::dynamic_pointer_cast<NYXMessageComposeViewController>(shownOnMenu());
        const bool finished = composer && composer->finishWithResult(svc::MessageComposeResultFailed);
        settle();
        return finished;
    };
    menu->composeTrimmedMessageFor_withText_andImage(kMessage, u"one\ntwo", nullptr);
    settle();
    ASSERT_TRUE(composed());
    ASSERT_TRUE(failMessage());
    EXPECT_FALSE(composed());
    EXPECT_TRUE(menuOpen());

    const ns::String text = repeated(u"abcdefghi ", 40);
    menu->composeTrimmedMessageFor_withText_andImage(kMessage, text, nullptr);
    settle();
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_TextLength_Multiple_SMS"));
    const auto expected = chain(Fit::trimmedText(*Fit::serviceForType(kMessage), text), 160, false);
    // A third message must be due after the failed second one; otherwise the check that nothing
    // follows would prove nothing.
    ASSERT_GE(expected.size(), 3u);
    ASSERT_EQ(composed(), expected[0]);
    ASSERT_TRUE(finish(true));
    ASSERT_EQ(composed(), expected[1]);
    ASSERT_TRUE(failMessage());
    EXPECT_FALSE(composed());
    EXPECT_TRUE(menuOpen());
}

TEST_F(ShareTextPartsTest, TextPartChooserOffersTheSentenceAndParagraphAtTheCursor) {
    struct Case {
        const char* name;
        const char* document;
        ns::Range selection;
        std::vector<const char16_t*> options;
    };
    // Position 10 lies in "Three four.", which is shorter than its paragraph, so both are offered.
    // In the second row sentence and paragraph are the same text and only the paragraph is listed.
    // In the third, "One two." and "One two.\n" differ by the line break, so both appear beside
    // the selection.
    const Case cases[] = {
        {"cursor in a sentence of a paragraph", "One two. Three four.\nFive six.", {10, 0},
         {u"VLN_Share_TextPart_All", u"VLN_Share_TextPart_Sentence", u"VLN_Share_TextPart_Paragraph"}},
        {"sentence is the last paragraph", "One two.\nThree four.", {12, 0}, {u"VLN_Share_TextPart_All", u"VLN_Share_TextPart_Paragraph"}},
        {"a selection; the paragraph adds its line break", "One two.\nThree four.", {0, 3},
         {u"VLN_Share_TextPart_All", u"VLN_Share_TextPart_Selection", u"VLN_Share_TextPart_Sentence", u"VLN_Share_TextPart_Paragraph"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presentMenu(open(c.document));
        menu->pTextView->setSelectedRange(c.selection);
        menu->composeMessageFor(kMessage);
        settle();
        std::vector<std::string> expected = {text(u"VLN_Dialog_Cancel")};
        for (const auto* key : c.options) expected.push_back(text(key));
        EXPECT_EQ(topAlertButtons(), expected);
        presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
    }
    // Only the whole text to offer: straight on, and a selection past the
    // text's end counts as none.
    presentMenu(open("Word"));
    menu->pTextView->setSelectedRange({0, 4});
    menu->pTextView->setSelectedRange({ns::NotFound, 0});
    menu->composeMessageFor(kMessage);
    settle();
    EXPECT_EQ(composed(), std::optional<std::string>("Word"));
}

TEST_F(ShareTextPartsTest, PhotoQuestionAsksAgainWhenThePickerIsCancelled) {
    presentMenu(open("Hello"));
    // Has to come before the question is asked, since the expected buttons have no camera entry.
    svc::ImagePickerSources::setSourceTypeAvailable(svc::ImagePickerControllerSourceType::Camera, false);
    menu->composMessageWithImageFor_withText(kTweet, u"Hello");
    settle();
    ASSERT_EQ(topAlertButtons(), (std::vector<std::string>{text(u"VLN_Dialog_No"), text(u"VLN_Share_Photo_Album"), text(u"VLN_Share_Photo_CameraRoll")}));
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_Photo_Album"));
    auto picker = std::dynamic_pointer_cast<svc::ImagePickerController>(shownOnMenu());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->cancel());
    settle();
    // This tap can succeed only if the cancelled picker led back to the photo question.
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_Photo_Album"));
    picker = std::dynamic_pointer_cast<svc::ImagePickerController>(shownOnMenu());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickMediaWithInfo(ns::Dictionary{{svc::UIImagePickerControllerOriginalImage, ns::Id(photo())}}));
    settle();
    auto sheet = std::dynamic_pointer_cast<svc::SocialComposeSheet>(shownOnMenu());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->images().size(), 1u);
    EXPECT_EQ(sheet->initialText(), ns::String(u"Hello"));
}

}  // namespace
