/*
 * Drives the share menu's export and Save As from an open page to the written bytes. The usual
 * path is to open a page, present the menu on it, start an action, inspect the request recorded in
 * panels->opened, and then answer or cancel that panel. The page, menu, panels and presenter are
 * shared state of the fixture, so a test that loops has to dismiss the menu and number its files
 * between rounds. The rule behind many checks is that an export leaves the document's link alone
 * while Save As of a text page moves it to the new file. When the kept encoding cannot hold the
 * text, an alert comes before the panel.
 */
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/UI/PopoverController.hpp"

namespace {

class ShareExportTest : public ShareTest {
protected:
    // Copies the keys into one vector so that a comparison covers order and count as well as
    // membership.
    std::vector<ns::String> formatsOffered() {
        std::vector<ns::String> keys;
        for (const auto& key : menu->exportFormatKeys()) keys.push_back(key);
        return keys;
    }
    std::string bytesOf(const std::string& relative) { return readFile(relative); }
    // An empty selection at the end makes the typing insert there and replace nothing. It goes
    // through the page's text view, so the edit is the user's and not a change of the stored file.
    void typeAtEnd(const std::string& typed) {
        page->pTextView->setSelectedRange({page->pTextView->text().length(), 0});
        type(typed);
    }
};

TEST_F(ShareExportTest, ChooserListsMarkupOnlyForStyledTextAndBeforePlainText) {
    presentMenu(open("plain words"));
    EXPECT_EQ(formatsOffered(), (std::vector<ns::String>{u"VLN_Share_Format_EPUB", u"VLN_Share_Format_HTML", u"VLN_Share_Format_PDF",
                                                         u"VLN_Share_Format_RTF", u"VLN_Share_Format_TXTPlain"}));
    // Five characters cover the word "plain". The menu is not presented again afterwards, so the
    // second list shows that the formats are worked out from the text as it is when asked.
    menu->pTextView->setSelectedRange({0, 5});
    menu->pTextView->toggleBoldface(nullptr);
    // Guards the check below: without styled text the Markdown entry would be missing for another
    // reason than the one tested.
    ASSERT_TRUE(menu->pTextView->isStyledText());
    EXPECT_EQ(formatsOffered(), (std::vector<ns::String>{u"VLN_Share_Format_EPUB", u"VLN_Share_Format_HTML", u"VLN_Share_Format_PDF",
                                                         u"VLN_Share_Format_RTF", u"VLN_Share_Format_Markdown",
                                                         u"VLN_Share_Format_TXTPlain"}));
}

TEST_F(ShareExportTest, EachFormatWritesItsBytesAndExtension) {
    struct Case {
        const char16_t* format;
        std::optional<ns::UInteger> encoding;  // the document's kept encoding
        const char* extension;
        std::string prefix;                     // the written file starts so
    };
    // Plain text with no kept encoding is written as UTF-8 with a byte order mark, Windows-1252
    // without one, and UTF-16 as little-endian after FF FE. The UTF-16 prefix gives its length of
    // 4 because it ends in a zero byte, at which a plain literal would be cut.
    const Case cases[] = {
        {u"VLN_Share_Format_TXTPlain", std::nullopt, "txt", "\xEF\xBB\xBFHello"},
        {u"VLN_Share_Format_TXTPlain", ns::WindowsCP1252StringEncoding, "txt", "Hello"},
        {u"VLN_Share_Format_TXTPlain", ns::UTF16StringEncoding, "txt", std::string("\xFF\xFEH\0", 4)},
        {u"VLN_Share_Format_HTML", std::nullopt, "html", "<"},
        {u"VLN_Share_Format_RTF", std::nullopt, "rtf", "{\\rtf"},
    };
    // Numbers the source and target files, and also tells how many panels to expect, since
    // panels->opened keeps those of earlier rounds.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(ns::String(c.format).UTF8String());
        const std::string source = "Doc" + std::to_string(round) + ".txt";
        presentMenu(open("Hello", source, c.encoding));
        menu->exportWithFormatKey(c.format);
        ASSERT_EQ(panels->opened.size(), static_cast<std::size_t>(round + 1));
        // Refers into panels->opened, so it is used before the panel is answered and the next
        // round adds an entry.
        const auto& request = panels->opened.back().request;
        EXPECT_EQ(request.extension.UTF8String(), std::string(c.extension));
        // The proposed name has lost its extension, which the request carries separately: Doc0.txt
        // gives "Doc0" and the format's own extension.
        EXPECT_EQ(request.fileName, std::optional<ns::String>(ns::String("Doc" + std::to_string(round))));
        // An export produces a file, so the note service is barred as a target. Save As of a text
        // page bars no storage.
        EXPECT_EQ(request.disabledStorages, (std::vector<DXStorageType>{DXStorageTypeEvernote}));
        const std::string written = "Out" + std::to_string(round) + "." + c.extension;
        ASSERT_TRUE(panels->answerWithFile(written));
        EXPECT_EQ(bytesOf(written).substr(0, c.prefix.size()), c.prefix);
        // An export leaves the document's link alone.
        EXPECT_EQ(page->pDocument->pName(), std::optional<ns::String>(ns::String(source)));
        // The menu stays presented after an export, so it has to go before the next round presents
        // a new one.
        presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
        ++round;
    }
}

// Windows-1252 has no Japanese letters, so the conversion yields no bytes to hand over. The user
// is asked first, and the panel opens after the answer.
TEST_F(ShareExportTest, UnrepresentableExportAsksInsteadOfOpeningAnEmptyPanel) {
    presentMenu(open("Hello", "Latin.txt", ns::WindowsCP1252StringEncoding));
    typeAtEnd(" \u65E5\u672C");
    menu->exportWithFormatKey(u"VLN_Share_Format_TXTPlain");
    settle();
    EXPECT_TRUE(panels->opened.empty());
    // An export offers UTF-8 or nothing. Replacing the characters is a choice that Save As has.
    ASSERT_EQ(topAlertButtons(), (std::vector<std::string>{text(u"VLN_Dialog_Cancel"), text(u"VLN_Share_UseUTF8")}));
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Share_UseUTF8"));
    ASSERT_EQ(panels->opened.size(), 1u);
    ASSERT_TRUE(panels->answerWithFile("Out.txt"));
    // The chosen UTF-8 applies to the typed characters and to the mark at the front, although the
    // document was opened as Windows-1252.
    EXPECT_EQ(bytesOf("Out.txt"), "\xEF\xBB\xBF" "Hello \xE6\x97\xA5\xE6\x9C\xAC");
}

// Cancelling ends the export at the alert, so no panel is requested and no file can result.
TEST_F(ShareExportTest, CancellingTheUnrepresentableAlertWritesNothing) {
    presentMenu(open("Hello", "Latin.txt", ns::WindowsCP1252StringEncoding));
    typeAtEnd(" \u65E5");
    menu->exportWithFormatKey(u"VLN_Share_Format_TXTPlain");
    settle();
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Dialog_Cancel"));
    EXPECT_TRUE(panels->opened.empty());
}

// Follows Save As beyond the write: the document takes the new name, gets a remote document for
// the new path, and later saves must go there.
TEST_F(ShareExportTest, SaveAsOfATextPageRebindsTheDocumentAndLaterSavesReachTheNewFile) {
    auto textPage = open("Hello", "Letter.txt");
    presentMenu(textPage);
    menu->saveAs();
    ASSERT_EQ(panels->opened.size(), 1u);
    const auto& request = panels->opened[0].request;
    EXPECT_EQ(request.fileName, std::optional<ns::String>(u"Letter"));
    EXPECT_EQ(request.extension.UTF8String(), std::string("txt"));
    // Unlike an export, Save As leaves the note service available.
    EXPECT_TRUE(request.disabledStorages.empty());
    ASSERT_TRUE(panels->answerWithFile("Copies/Copy.txt"));
    settle();

    // The name is the last component, while the remote file further down keeps the folder as well.
    EXPECT_EQ(textPage->pDocument->pName(), std::optional<ns::String>(u"Copy.txt"));
    EXPECT_EQ(textPage->pDocument->pSourceFileName(), std::optional<ns::String>(u"Copy.txt"));
    auto remote = textPage->pDocument->pRemoteDocument();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->pRemoteFile()->pPath(), std::optional<ns::String>(u"Copies/Copy.txt"));
    // The encoding is recorded on the new remote document, so the next save writes UTF-8 again.
    EXPECT_EQ(remote->pEncoding(), std::optional<ns::UInteger>(ns::UTF8StringEncoding));
    EXPECT_FALSE(presenter->presentedViewController());  // the menu closed

    // The edit comes after the rebinding, so where these words end up shows which file the
    // document is bound to.
    typeAtEnd(" again");
    textPage->quickSave(ns::Id());
    EXPECT_FALSE(upload());
    EXPECT_EQ(bytesOf("Copies/Copy.txt"), "\xEF\xBB\xBFHello again");
    // The old file has neither the new words nor a byte order mark, so nothing wrote to it again.
    EXPECT_EQ(bytesOf("Letter.txt"), "Hello");
}

// In a popover the panel replaces the menu in the navigation stack, where on the phone layout the
// menu stays. The menu therefore has to outlive its place on screen until the panel has been
// answered.
TEST_F(ShareExportTest, SaveAsInAPopoverBindsThePageAndClosesThePopoverThoughThePanelTookTheMenusPlace) {
    useProfile(ui::DeviceProfile::tablet());
    auto textPage = open("Hello", "Letter.txt");
    presentMenu(textPage);
    auto popover = std::make_shared<ui::PopoverController>(navigation);
    // The menu needs its popover before saveAs, since closing it is part of finishing the save.
    menu->pPopoverController = popover;
    menu->saveAs();
    settle();
    ASSERT_EQ(panels->opened.size(), 1u);
    // The panel is the one controller on the stack, so the navigation controller no longer holds
    // the menu.
    EXPECT_EQ(navigation->viewControllers(), std::vector<ui::ViewControllerPtr>{panels->opened[0].panel});
    // Nothing but the panel's answers holds the menu now.
    std::weak_ptr<VLNShareViewController> left = menu;
    // Drops the fixture's own reference. If the panel's answers did not hold the menu, the save
    // below would have nobody to bind the page.
    menu.reset();
    ASSERT_TRUE(panels->answerWithFile("Copies/Copy.txt"));
    settle();
    EXPECT_EQ(textPage->pDocument->pName(), std::optional<ns::String>(u"Copy.txt"));
    ASSERT_TRUE(textPage->pDocument->pRemoteDocument());
    EXPECT_EQ(textPage->pDocument->pRemoteDocument()->pRemoteFile()->pPath(), std::optional<ns::String>(u"Copies/Copy.txt"));
    EXPECT_EQ(host->popoverCloses, 1);
    // Once the panel goes, so does the menu.
    panels->opened.clear();
    presenter->dismissViewControllerAnimated_completion(false, nullptr);
    settle();
    // The popover was built on the navigation controller, so both are released before the final
    // check.
    navigation.reset();
    popover.reset();
    // An expired pointer shows that the menu and the panel do not keep each other alive in a
    // cycle.
    EXPECT_TRUE(left.expired());
}

TEST_F(ShareExportTest, SaveAsAsksBeforeReplacingCharactersTheEncodingLacks) {
    struct Case {
        const char16_t* answer;
        std::string written;  // "" : nothing saved
        ns::UInteger encoding;
    };
    // The typed text holds a euro sign, which Windows-1252 has as byte 80, and a Japanese letter,
    // which it lacks. Replacing thus keeps the euro and writes a question mark for the other,
    // while UTF-8 keeps both. The 0 in the last row is not read, because a row without written
    // bytes skips the save checks.
    const Case cases[] = {
        {u"VLN_Share_UseUTF8", "\xEF\xBB\xBFHi \xE2\x82\xAC \xE6\x97\xA5", ns::UTF8StringEncoding},
        {u"VLN_Share_ReplaceCharacters", "Hi \x80 ?", ns::WindowsCP1252StringEncoding},
        {u"VLN_Dialog_Cancel", "", 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(ns::String(c.answer).UTF8String());
        const std::string source = "Win" + std::to_string(round) + ".txt";
        auto textPage = open("Hi", source, ns::WindowsCP1252StringEncoding);
        presentMenu(textPage);
        typeAtEnd(" \u20AC \u65E5");
        // Earlier rounds leave their panels in the list, so the checks compare against this count
        // and not against zero.
        const std::size_t before = panels->opened.size();
        menu->saveAs();
        settle();
        // The question has to come before the panel; a panel opened already would offer bytes the
        // user has not agreed to.
        ASSERT_EQ(panels->opened.size(), before);
        ASSERT_TRUE(tapAlertButtonTitled(c.answer));
        if (c.written.empty()) {
            EXPECT_EQ(panels->opened.size(), before);
        } else {
            const std::string target = "Saved" + std::to_string(round) + ".txt";
            ASSERT_TRUE(panels->answerWithFile(target));
            EXPECT_EQ(bytesOf(target), c.written);
            // The new file remembers UTF-8 when that was chosen (a lossy save
            // leaves the editor's own rule to the next save).
            if (c.encoding == ns::UTF8StringEncoding) {
                EXPECT_EQ(textPage->pDocument->pRemoteDocument()->pEncoding(), std::optional<ns::UInteger>(c.encoding));
            }
        }
        // What is still presented depends on the answer: a cancelled alert leaves the menu up,
        // while a finished Save As has closed it.
        if (presenter->presentedViewController()) presenter->dismissViewControllerAnimated_completion(false, nullptr);
        settle();
        ++round;
    }
}

TEST_F(ShareExportTest, SaveAsToTheNoteServiceStoresNoteMarkupOfStyledText) {
    presentMenu(open("plain words", "Note.txt"));
    menu->pTextView->setSelectedRange({0, 5});
    menu->pTextView->toggleBoldface(nullptr);
    ASSERT_TRUE(menu->pTextView->isStyledText());
    menu->saveAs();
    ASSERT_EQ(panels->opened.size(), 1u);
    // The request carries a function and not finished bytes, so the content is made for the
    // storage type that is asked for. Styled text asked for on behalf of the note service comes as
    // note markup, whose root element is en-note.
    auto enml = panels->opened[0].request.contentProvider(DXStorageTypeEvernote);
    ASSERT_TRUE(enml);
    EXPECT_NE(std::string(enml->asStringView()).find("en-note"), std::string::npos);
}

TEST_F(ShareExportTest, SaveAsOfAPreviewPageWritesTheBytesUnchangedAndKeepsTheLink) {
    // The bytes 01, 02 and FF would not survive a trip through text decoding, so equal output
    // shows that the file is passed on as it is.
    const std::string pdf = "%PDF-1.4\n\x01\x02\xFF binary\n%%EOF\n";
    auto preview = previewPage("Docs/Scan.pdf", pdf);
    presentMenuForPreview(preview);
    menu->saveAs();
    // Save As on a preview page counts as an export, which is why the document still points to
    // Docs/Scan.pdf after the save.
    EXPECT_TRUE(menu->pSavingOperationIsExport);
    ASSERT_EQ(panels->opened.size(), 1u);
    EXPECT_EQ(panels->opened[0].request.extension.UTF8String(), std::string("pdf"));
    EXPECT_EQ(panels->opened[0].request.fileName, std::optional<ns::String>(u"Scan"));
    ASSERT_TRUE(panels->answerWithFile("Elsewhere.pdf"));
    EXPECT_EQ(bytesOf("Elsewhere.pdf"), pdf);
    EXPECT_EQ(preview->pDocument->pRemoteDocument()->pRemoteFile()->pPath(), std::optional<ns::String>(u"Docs/Scan.pdf"));
}

// A preview page has no text to convert, so neither the format chooser nor a panel may appear,
// even when the action is called directly and not through its disabled row.
TEST_F(ShareExportTest, ExportFileOnAPreviewPageDoesNothing) {
    presentMenuForPreview(previewPage("Scan.pdf", "%PDF"));
    menu->exportFile();
    settle();
    EXPECT_FALSE(driver().topAlert());
    EXPECT_TRUE(panels->opened.empty());
}

TEST_F(ShareExportTest, CancellingThePanelChangesNothingAndKeepsTheMenu) {
    auto textPage = open("Hello", "Letter.txt");
    presentMenu(textPage);
    menu->saveAs();
    settle();
    ASSERT_TRUE(panels->cancel());
    settle();
    EXPECT_EQ(textPage->pDocument->pName(), std::optional<ns::String>(u"Letter.txt"));
    // The navigation controller is still presented and the menu presents nothing, so the panel is
    // gone and the user is back at the menu.
    EXPECT_EQ(presenter->presentedViewController(), navigation);
    EXPECT_FALSE(menu->presentedViewController());
}

TEST_F(ShareExportTest, ProposedNamesAreSingleSafeComponents) {
    struct Case { const char16_t* given; std::optional<ns::String> proposed; };
    // The part after the last slash or backslash is kept, then leading dots are dropped: "a/b\\c"
    // gives "c" and "..hidden" gives "hidden". A name with nothing left, made of dots or blanks,
    // gives nullopt and not an empty string.
    const Case cases[] = {
        {u"Letter", ns::String(u"Letter")},
        {u"../../etc/passwd", ns::String(u"passwd")},
        {u"a/b\\c", ns::String(u"c")},
        {u"..hidden", ns::String(u"hidden")},
        {u"...", std::nullopt},
        {u"  ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ns::String(c.given).UTF8String());
        EXPECT_EQ(VLNShareViewController::safeFileName(ns::String(c.given)), c.proposed);
    }
}

TEST_F(ShareExportTest, EpubExportTakesTheEditorsRecordAndNamesTheBookByItsTitle) {
    presentMenu(open("Hello book", "Letter.txt"));
    VLNExportMetaData stored;
    stored.setTitle(ns::String(u"../My Book"));
    stored.setLanguage(ns::String(u"en"));
    stored.setIdentifier(ns::String(u"id-1"));
    // The stored title is kept when the record names the same source file. Without this value the
    // editor would fall back to a title made from the document's name.
    stored.setMetaValue_forKey(ns::Id(ns::String(u"Letter.txt")), cVLN_MetaDataKey_SourceFileName);
    // The record has to be stored before the export starts, because the editor takes it up when it
    // is prepared.
    stored.saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
    menu->exportWithFormatKey(u"VLN_Share_Format_EPUB");
    settle();
    // The cast gives null when another screen is on top, so the assert below also proves that the
    // editor was pushed.
    auto editor = std::dynamic_pointer_cast<VLNExportMetaDataViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->pExportButton->performTap());
    settle();
    ASSERT_EQ(panels->opened.size(), 1u);
    EXPECT_EQ(panels->opened[0].request.extension.UTF8String(), std::string("epub"));
    // The title goes through the same cleaning as other proposed names, so "../My Book" becomes
    // "My Book".
    EXPECT_EQ(panels->opened[0].request.fileName, std::optional<ns::String>(u"My Book"));
    ASSERT_TRUE(panels->answerWithFile("Book.epub"));
    // An EPUB is a ZIP archive, and those start with the letters PK.
    EXPECT_EQ(bytesOf("Book.epub").substr(0, 2), "PK");
}

TEST_F(ShareExportTest, EpubExportWithMissingFieldsShowsTheAlertAndSavesNothing) {
    presentMenu(open("Hello", "Letter.txt"));
    menu->exportWithFormatKey(u"VLN_Share_Format_EPUB");
    settle();
    auto editor = std::dynamic_pointer_cast<VLNExportMetaDataViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // Clears the field after the editor has been filled, so the tap on the button meets an
    // incomplete record.
    editor->pMetaData->setIdentifier(std::nullopt);
    ASSERT_TRUE(editor->pExportButton->performTap());
    settle();
    EXPECT_TRUE(panels->opened.empty());
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title.value_or(u"").UTF8String(), text(u"VLN_expmeta_Dialog_FieldsMissingTitle"));
}

}  // namespace
