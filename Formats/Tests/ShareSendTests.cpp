/*
 * Sends a text out of the share menu by mail, by message and to another application, and checks
 * the body, name, type and bytes that arrive there. A format key, chosen in an alert or passed
 * directly, decides what is made from the text; the result is then read from the composer or from
 * the temporary file that is handed over. The outcome decides what becomes of the menu: a sent
 * mail closes it, a cancelled one leaves it open. Mail and messages depend on the account made in
 * SetUp. Tests that present the menu again first make sure the former one is gone.
 */
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Services/Controllers/ReceivingApplications.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Pickers/NYXDocumentInteractionController.hpp"
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"

#include <filesystem>

namespace {

// What a tab becomes in a plain mail body: the tab itself between two no-break spaces, each
// written as the UTF-8 bytes C2 A0.
const std::string kNBSPTabNBSP = "\xC2\xA0\t\xC2\xA0";

class ShareSendTest : public ShareTest {
protected:
    // Without an account the menu reports mail and messages as not ready, so one is made before
    // each test; the last test takes it away again.
    void SetUp() override {
        ShareTest::SetUp();
        svc::MailOutbox::setUp();
    }
    // Null when nothing is shown or when the screen is of another kind, so a null result also
    // proves that no mail was started. The message variant works the same way.
    std::shared_ptr<NYXMailComposeViewController> mailComposer() {
        return std::dynamic_pointer_cast<NYXMailComposeViewController>(shownOnMenu());
    }
    std::shared_ptr<NYXMessageComposeViewController> messageComposer() {
        return std::dynamic_pointer_cast<NYXMessageComposeViewController>(shownOnMenu());
    }
    // The presenter shows nothing but the menu's navigation controller in these tests, so anything
    // presented on it means the menu is still open.
    bool menuOpen() { return presenter->presentedViewController() != nullptr; }
    // A composer may have been presented by the menu itself or by the navigation controller around
    // it, so both are asked, the menu first.
    ui::ViewControllerPtr shownOnMenu() {
        if (auto shown = menu->presentedViewController()) return shown;
        return navigation ? navigation->presentedViewController() : nullptr;
    }
    // Copies by length and not up to a zero byte, and decodes nothing, so a wrong encoding or an
    // added byte order mark shows up in a comparison.
    static std::string bytesOf(const ns::Data& data) { return std::string(reinterpret_cast<const char*>(data.bytes()), data.length()); }
    // Turns the first five characters bold; the selection has to be set first because the toggle
    // works on it. A failed ASSERT here leaves only this helper, and the calling test goes on.
    void makeStyled() {
        menu->pTextView->setSelectedRange({0, 5});
        menu->pTextView->toggleBoldface(nullptr);
        ASSERT_TRUE(menu->pTextView->isStyledText());
    }
};

TEST_F(ShareSendTest, ChooserOffersPlainAndMarkupForStyledTextAndTextOtherwise) {
    presentMenu(open("plain words"));
    EXPECT_EQ(menu->sendFormatKeys(), (std::vector<ns::String>{u"VLN_Share_Format_EPUB", u"VLN_Share_Format_HTML", u"VLN_Share_Format_PDF",
                                                               u"VLN_Share_Format_RTF", u"VLN_Share_Format_TXT"}));
    // Styling changes the choice: the single text entry gives way to plain text and Markdown, both
    // at the end of the list. The comparison covers the order as well as the keys.
    makeStyled();
    EXPECT_EQ(menu->sendFormatKeys(), (std::vector<ns::String>{u"VLN_Share_Format_EPUB", u"VLN_Share_Format_HTML", u"VLN_Share_Format_PDF",
                                                               u"VLN_Share_Format_RTF", u"VLN_Share_Format_TXTPlain",
                                                               u"VLN_Share_Format_Markdown"}));
    auto chooser = menu->getFormatChooserWithTitle_andMessage(u"T", u"M");
    EXPECT_EQ(chooser->buttonTitleAtIndex(0), ns::LocalizedString(u"VLN_Dialog_Cancel"));
    // Cancel takes button 0, which shifts the formats by one: Markdown is sixth in the key list,
    // at index 5, and therefore button 6.
    EXPECT_EQ(chooser->buttonTitleAtIndex(6), ns::LocalizedString(u"VLN_Share_Format_Markdown"));
}

TEST_F(ShareSendTest, AttachmentNamesFollowTheMimeTypeOrTypeIdentifier) {
    presentMenu(open("Hello", "Notes.txt"));
    // The extension of the linked file is replaced, not added to. A type outside the known
    // formats, such as image/png, leaves the bare name "Notes".
    const std::pair<const char16_t*, const char*> byMime[] = {
        {u"text/plain", "Notes.txt"}, {u"text/html", "Notes.html"}, {u"application/pdf", "Notes.pdf"},
        {u"application/rtf", "Notes.rtf"}, {u"application/epub+zip", "Notes.epub"}, {u"image/png", "Notes"}};
    for (const auto& [type, name] : byMime) EXPECT_EQ(menu->attachmentNameForMimeType(type).UTF8String(), name) << name;
    const std::pair<const char16_t*, const char*> byType[] = {
        {u"public.html", "Notes.html"}, {u"com.adobe.pdf", "Notes.pdf"}, {u"public.rtf", "Notes.rtf"},
        {u"public.utf8-plain-text", "Notes.txt"}, {u"public.plain-text", "Notes.txt"}, {u"org.idpf.epub-container", "Notes.epub"},
        {u"public.png", "Notes"}};
    for (const auto& [type, name] : byType) EXPECT_EQ(menu->attachmentNameForUTIType(type).UTF8String(), name) << name;
}

TEST_F(ShareSendTest, MailTextBodiesCarryTheCredits) {
    presentMenu(open("one\ttwo\nthree"));
    struct Case {
        const char16_t* choice;
        bool html;
    };
    for (const Case& c : {Case{u"VLN_Share_Email_TXTPlain", false}, Case{u"VLN_Share_Email_HTML", true}}) {
        SCOPED_TRACE(c.html);
        // Seven characters take in "one", the tab and "two" and stop before the line break, so
        // "three" must not reach the mail.
        menu->sendEmailTextWithRange({0, 7});
        settle();
        ASSERT_TRUE(tapAlertButtonTitled(c.choice));
        auto composer = mailComposer();
        ASSERT_TRUE(composer);
        const auto& mail = composer->composition();
        EXPECT_EQ(mail.bodyIsHTML, c.html);
        const std::string body = mail.body.UTF8String();
        if (c.html) {
            EXPECT_NE(body.find("two"), std::string::npos);
            EXPECT_EQ(body.find("three"), std::string::npos) << "the range ends before the second line";
            const std::string tail = "<p><br/>" + ns::String::stringWithFormat(ns::LocalizedString(u"VLN_Share_Email_Credits"),
                                                                               ns::String(u"<a href=\"https://apps.example.org/velmora-pindle\">Velmora Pindle</a>"))
                                                          .UTF8String() +
                                     "<br/></p>";
            // Compares only the end of the body, so the markup generated for the text itself may
            // vary while the credits paragraph has to close the mail exactly.
            EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
        } else {
            EXPECT_EQ(body, "one" + kNBSPTabNBSP + "two\n\n" + std::string(menu->creditsLine(false).UTF8String()) + "\n");
        }
        // Cancelling must leave the menu open, and the second round relies on that: it sends again
        // from the same menu without presenting a new one.
        ASSERT_TRUE(composer->finishWithResult_error(svc::MFMailComposeResultCancelled));
        settle();
        EXPECT_TRUE(menuOpen());
    }
}

TEST_F(ShareSendTest, MailedHtmlOfALinkedNotesFileIsNamedNotesHtmlAndClosesTheMenuWhenSent) {
    presentMenu(open("Hello", "Notes.txt"));
    menu->sendEmailAttachment();
    settle();
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_Format_HTML"));
    auto composer = mailComposer();
    ASSERT_TRUE(composer);
    // An ASSERT, because the lines below index the first attachment and would read past an empty
    // list.
    ASSERT_EQ(composer->composition().attachments.size(), 1u);
    EXPECT_EQ(composer->composition().attachments[0].fileName.UTF8String(), std::string("Notes.html"));
    EXPECT_EQ(composer->composition().attachments[0].type.UTF8String(), std::string("text/html"));
    // A mail with an attachment has no text of its own: three line breaks leave room to write
    // above the credits, and one more ends the line.
    EXPECT_EQ(composer->composition().body, ns::String::stringWithFormat(u"\n\n\n%@\n", menu->creditsLine(false)));
    ASSERT_TRUE(composer->finishWithResult_error(svc::MFMailComposeResultSent));
    settle();
    EXPECT_FALSE(menuOpen());
}

TEST_F(ShareSendTest, UTF8TextGoesAsAMessageAttachmentWithoutAMark) {
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; unsplit, the last escape would be read as 9Fe.
    presentMenu(open("Gr\xC3\xBC\xC3\x9F" "e"));
    menu->sendMessageAttachment();
    settle();
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_Format_TXT"));
    auto composer = messageComposer();
    ASSERT_TRUE(composer);
    const auto& attachment = composer->composition().attachments.at(0);
    // Equality over the whole data also rules out a byte order mark in front of the text.
    EXPECT_EQ(bytesOf(attachment.data), "Gr\xC3\xBC\xC3\x9F" "e");
    // Messages carry a type identifier here, where the mailed HTML attachment above carries a MIME
    // type.
    EXPECT_EQ(attachment.type.UTF8String(), std::string("public.utf8-plain-text"));
    EXPECT_EQ(composer->composition().body, ns::String::stringWithFormat(u"\n\n%@", menu->creditsLine(false)));
}

TEST_F(ShareSendTest, TextTheEncodingCannotHoldAsksForUTF8InsteadOfSendingNothing) {
    for (bool useUTF8 : {false, true}) {
        SCOPED_TRACE(useUTF8);
        // Asked before the quick save moves the document to UTF-8.
        presentMenu(open("Hello", useUTF8 ? "Latin1.txt" : "Latin2.txt", ns::WindowsCP1252StringEncoding));
        // Puts the cursor behind the five characters of "Hello" and types a space and U+65E5, a
        // character Windows-1252 has no code for. The document therefore opens in its encoding and
        // stops fitting it only through the edit.
        page->pTextView->setSelectedRange({5, 0});
        type(" \u65E5");
        menu->sendEmailAttachmentWithFormatKey(u"VLN_Share_Format_TXT");
        settle();
        // Nothing may be composed while the question is open; the composer appears only after the
        // UTF-8 button, and never after Cancel.
        EXPECT_FALSE(mailComposer());
        ASSERT_EQ(topAlertButtons(), (std::vector<std::string>{text(u"VLN_Dialog_Cancel"), text(u"VLN_Share_UseUTF8")}));
        ASSERT_TRUE(tapAlertButtonTitled(useUTF8 ? u"VLN_Share_UseUTF8" : u"VLN_Dialog_Cancel"));
        ASSERT_EQ(mailComposer() != nullptr, useUTF8);
        if (useUTF8) {
            // U+65E5 takes the three bytes E6 97 A5 in UTF-8, so the text arrives complete and
            // without a mark in front.
            EXPECT_EQ(bytesOf(mailComposer()->composition().attachments.at(0).data), "Hello \xE6\x97\xA5");
        }
        presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
    }
}

TEST_F(ShareSendTest, EpubWithAnEmptyTitleSendsNothing) {
    presentMenu(open("Hello"));
    // EPUB does not go straight to the composer: the menu first pushes the metadata editor and
    // waits in pEPubExportCompletion for its answer.
    menu->sendEmailAttachmentWithFormatKey(u"VLN_Share_Format_EPUB");
    settle();
    auto editor = std::dynamic_pointer_cast<VLNExportMetaDataViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    auto metaData = std::make_shared<VLNExportMetaData>();
    metaData->setTitle(ns::String());
    // Answers in the editor's place with an empty title. The menu must refuse with an alert
    // instead of building a book without one.
    menu->pEPubExportCompletion(metaData);
    settle();
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title.value_or(u"").UTF8String(), text(u"VLN_expmeta_Dialog_FieldsMissingTitle"));
    EXPECT_FALSE(mailComposer());
}

TEST_F(ShareSendTest, HandingAFileToAnotherAppClosesTheMenuOnAPhoneOnly) {
    svc::ReceivingApplications::shared()->registerApplication(u"com.example.reader", {u"html"});
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone);
        useProfile(phone ? ui::DeviceProfile::phone() : ui::DeviceProfile::tablet());
        presentMenu(open("Hello", phone ? "Phone.txt" : "Pad.txt"));
        menu->openInAppWithFormatKey(u"VLN_Share_Format_HTML");
        settle();
        // Keeps its own reference, because the menu drops the controller once the file is handed
        // over. The path is copied below for the same reason: it is needed after the file is gone.
        auto handOver = menu->pDocumentInteractionController;
        ASSERT_TRUE(handOver);
        const ns::String path = handOver->URL()->path();
        EXPECT_EQ(path.lastPathComponent().UTF8String(), std::string(phone ? "Phone.html" : "Pad.html"));
        EXPECT_EQ(path.stringByDeletingLastPathComponent(), ns::FileManager::defaultManager().temporaryDirectory());
        ASSERT_TRUE(handOver->chooseApplication(u"com.example.reader"));
        settle();
        EXPECT_FALSE(menu->pDocumentInteractionController);
        // The temporary file lives only as long as the hand-over, on phone and pad alike; only the
        // closing of the menu differs between them.
        EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(path));
        EXPECT_EQ(menuOpen(), !phone);
        if (menuOpen()) presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
    }
}

TEST_F(ShareSendTest, HandOverNamesStayInsideTheTemporaryFolder) {
    svc::ReceivingApplications::shared()->registerApplication(u"com.example.books");
    presentMenu(open("Hello"));
    const ns::String tmp = ns::FileManager::defaultManager().temporaryDirectory();
    // Only the last path component counts, with a backslash taken as a separator too: "a/b\c.epub"
    // becomes "c.epub". A leading dot is dropped, and "/" leaves no name at all, so "Untitled"
    // steps in.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"../../Documents/evil.epub", "evil.epub"}, {u".hidden.epub", "hidden.epub"}, {u"a/b\\c.epub", "c.epub"}, {u"/", "Untitled"}};
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(kept);
        menu->openInAppWithData_andFileName(ns::Data::fromString("book"), given);
        ASSERT_TRUE(menu->pDocumentInteractionController);
        const ns::String path = menu->pDocumentInteractionController->URL()->path();
        EXPECT_EQ(path, tmp.stringByAppendingPathComponent(ns::String(kept)));
        // Closed and cleared in each round, so the check after the next call can only be met by a
        // new controller.
        menu->pDocumentInteractionController->closeMenu();
        menu->pDocumentInteractionController.reset();
    }
    // The first name points towards Documents; besides landing in the temporary folder, it must
    // not have left a file there.
    EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(ns::Sandbox::documentsPath().stringByAppendingPathComponent(u"evil.epub")));
}

TEST_F(ShareSendTest, NoReceivingAppShowsTheOpenInError) {
    presentMenu(open("Hello"));
    // No application is registered in this test, so there is nobody to take the rtf data and the
    // menu has to say so.
    menu->openInAppWithData_andFileType(ns::Data::fromString("x"), u"rtf");
    settle();
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title.value_or(u"").UTF8String(), text(u"VLN_OpenInApp_ErrorTitle"));
}

TEST_F(ShareSendTest, ComposerEntriesAreReadyOnlyWithAnAccount) {
    presentMenu(open("Hello"));
    EXPECT_TRUE(menu->isActiveEmail() && menu->isActiveMessage() && menu->isActiveMessageAttachment());
    // Removing the outbox folder removes the account. The menu already on screen answers
    // differently at once, so readiness is looked up on each call and not kept from when it
    // opened.
    std::filesystem::remove_all(svc::MailOutbox::path().UTF8String());
    EXPECT_FALSE(menu->isActiveEmail() || menu->isActiveMessage() || menu->isActiveMessageAttachment());
}

}  // namespace
