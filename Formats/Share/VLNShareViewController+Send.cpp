// The menu's mail, message attachment and open-in actions: the format
// chooser, the bytes and names of each format, the composers with their
// credits line, the theme fix around the mail composer, and handing a file
// to another app through the temporary folder.
//
// Text that the saving encoding cannot hold never goes out silently as
// nothing: the user is offered UTF-8 instead.
#include "Formats/Share/VLNShareViewController.hpp"
#include "Formats/Share/VLNShareFormatKeys.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Share/ShareChoice.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Appearance.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"
#include "Toolkit/Pickers/NYXDocumentInteractionController.hpp"
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#ifndef VLN_APP_STORE_URL
// Kept behind #ifndef so that a build can supply its own store address. The value is expanded
// inside ns::String(...) in creditsLine, so an override has to be a quoted string literal.
#define VLN_APP_STORE_URL "https://apps.example.org/velmora-pindle"
#endif

namespace {

// The type identifiers go to the message composer, while the mail composer takes MIME types. Both
// plain text identifiers stand for a txt file and differ only in what they say about the encoding
// of the bytes.
const ns::String cUTIPlainText = u"public.plain-text";
const ns::String cUTIUTF8PlainText = u"public.utf8-plain-text";
const ns::String cUTIHTML = u"public.html";
const ns::String cUTIRTF = u"public.rtf";
const ns::String cUTIPDF = u"com.adobe.pdf";
const ns::String cUTIEPUB = u"org.idpf.epub-container";

// These are the formats whose bytes depend on the saving encoding, so withFormatContent sends them
// through textDataInSavingEncoding. HTML is written as UTF-8 whatever the saving encoding is.
bool isTextFormat(const ns::String& key) { return key == cFormatPlain || key == cFormatMarkup || key == cFormatText; }

// Takes a format key, not a file name. The EPUB callback of withFormatContent delivers a name such
// as "Notes.epub" in place of the key, which would fall through to text/plain here, so callers
// test for that suffix first.
ns::String mimeTypeForFormat(const ns::String& key) {
    if (key == cFormatHTML) return u"text/html";
    if (key == cFormatRTF) return u"application/rtf";
    if (key == cFormatPDF) return u"application/pdf";
    if (key == cFormatEPUB) return u"application/epub+zip";
    return u"text/plain";
}

// The same rule as for mimeTypeForFormat: a key that matches none of the four, which includes the
// three text formats, ends up as txt.
ns::String extensionForFormat(const ns::String& key) {
    if (key == cFormatHTML) return u"html";
    if (key == cFormatRTF) return u"rtf";
    if (key == cFormatPDF) return u"pdf";
    if (key == cFormatEPUB) return u"epub";
    return u"txt";
}

// Without an extension, or when the path call cannot append one, the base name comes back
// unchanged. For example "Notes" with html gives "Notes.html", and "Notes" with nullopt stays
// "Notes".
ns::String named(const ns::String& base, const std::optional<ns::String>& extension) {
    return extension ? base.stringByAppendingPathExtension(*extension).value_or(base) : base;
}

// A phone, or a device that does not say.
bool isPhoneIdiom() {
    return ui::Device::profile().idiom == ui::UserInterfaceIdiom::Phone || !ui::Device::profile().answersIdiom;
}

}  // namespace

// ---- formats --------------------------------------------------------------------------------

std::vector<ns::String> VLNShareViewController::sendFormatKeys() const {
    // The order of this list is the order of the buttons, and askForFormat turns a button's index
    // back into a key by it. With EPUB and styled text that makes six entries: EPUB, HTML, PDF,
    // RTF, Plain, Markup.
    std::vector<ns::String> keys;
    auto host = ShareHost::registeredHost();
    // EPUB is left out only when a registered host turns it off; with no host at all it is
    // offered. Leaving it out moves the other entries up, so PDF is at index 2 with EPUB and at
    // index 1 without.
    if (!host || host->pEnableEPUB()) keys.push_back(cFormatEPUB);
    keys.insert(keys.end(), {cFormatHTML, cFormatPDF, cFormatRTF});
    // Styled text gives a real choice between its plain characters and its markup. Other documents
    // get the single text entry, which withFormatContent fills from getPlainText just like the
    // plain one.
    if (pTextView && pTextView->isStyledText()) keys.insert(keys.end(), {cFormatPlain, cFormatMarkup});
    else keys.push_back(cFormatText);
    return keys;
}

// Builds the chooser as an alert without showing it. The buttons follow sendFormatKeys, so a
// change of that order changes the order here as well.
std::shared_ptr<NYXAlertController> VLNShareViewController::getFormatChooserWithTitle_andMessage(const ns::String& title,
                                                                                                 const ns::String& message) {
    std::vector<ns::String> titles;
    for (const auto& key : sendFormatKeys()) titles.push_back(ns::LocalizedString(key));
    return NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(title, message, ns::LocalizedString(u"VLN_Dialog_Cancel"),
                                                                                         titles);
}

// Shows the format question and calls chosen with the key that was picked. It returns before there
// is an answer to act on, so whatever depends on the choice belongs in chosen.
void VLNShareViewController::askForFormat(const char16_t* titleKey, const char16_t* messageKey,
                                          std::function<void(const ns::String& key)> chosen) {
    // The keys are fetched once and copied into the callback. The index is therefore read against
    // the list the user saw, even if the host's EPUB setting or the text's style has changed by
    // the time of the answer.
    const auto keys = sendFormatKeys();
    std::vector<ns::String> titles;
    for (const auto& key : keys) titles.push_back(ns::LocalizedString(key));
    std::weak_ptr<VLNShareViewController> weak = self();
    ShareChoice::ask(ns::LocalizedString(titleKey), ns::LocalizedString(messageKey), ns::LocalizedString(u"VLN_Dialog_Cancel"), titles,
                     [weak, keys, chosen](std::optional<std::size_t> index) {
                         // An empty index means that nothing was picked, and then chosen is not
                         // called. It is not called either once the menu is gone.
                         if (weak.lock() && index) chosen(keys[*index]);
                     });
}

// Lossy conversion is off, so a single character outside the encoding yields no data instead of a
// text with replacements. With a Latin-1 saving encoding, for instance, "Ω" gives nullopt, and
// withFormatContent then offers UTF-8.
std::optional<ns::Data> VLNShareViewController::textDataInSavingEncoding(const ns::String& content) const {
    return content.dataUsingEncoding_allowLossyConversion(pSendInUTF8_ ? ns::UTF8StringEncoding : savingEncoding(), false);
}

// There is just one button besides Cancel, so any index at all means that the user accepted UTF-8.
// Cancel ends the action without calling useUTF8.
void VLNShareViewController::showUnrepresentableAlert(std::function<void()> useUTF8) {
    ShareChoice::ask(ns::LocalizedString(u"VLN_Share_Unrepresentable_Title"), ns::LocalizedString(u"VLN_Share_Unrepresentable_Message"), ns::LocalizedString(u"VLN_Dialog_Cancel"),
                     {ns::LocalizedString(u"VLN_Share_UseUTF8")}, [useUTF8](std::optional<std::size_t> index) {
                         if (index) useUTF8();
                     });
}

// Makes the content of a chosen format and hands it on; PDF goes through the
// print screen and EPUB through the metadata editor, which call back later.
void VLNShareViewController::withFormatContent(const ns::String& key, VLNPrintActionMode pdfMode,
                                               const std::function<void(const std::optional<ns::Data>&, const ns::String&)>& send) {
    // Everything below is made from the text view. Preview pages have none of these formats to
    // choose from; the three attachment and open-in entries send their file directly and do not
    // come here.
    if (!pTextView) return;
    if (key == cFormatHTML) {
        const ns::String title = getFileDescriptionWithExtension_andDocTitle_andUntitled(false, true, false);
        // The encoding is fixed to UTF-8, so the saving encoding plays no part and the UTF-8
        // question never comes up for HTML.
        send(pTextView->getHTMLWithTitle(title).dataUsingEncoding_allowLossyConversion(ns::UTF8StringEncoding, false), key);
    } else if (key == cFormatRTF) {
        send(pTextView->getRTF(), key);
    } else if (isTextFormat(key)) {
        const ns::String content = key == cFormatMarkup ? pTextView->getZVMarkdown() : pTextView->getPlainText();
        auto data = textDataInSavingEncoding(content);
        // Usual case: the text fits the encoding and send runs before this method returns.
        // Otherwise send runs later from the alert, or not at all, so callers must not count on it
        // having happened.
        if (data) {
            send(data, key);
            return;
        }
        std::weak_ptr<VLNShareViewController> weak = self();
        // The content is captured as it was when the user chose the format, so edits made while
        // the question is open do not get into the file. The menu is held weakly because it can go
        // away before the answer.
        showUnrepresentableAlert([weak, content, key, send] {
            auto menu = weak.lock();
            if (!menu) return;
            // The flag is on just for the duration of the send call. The message action reads it
            // inside send to label the bytes as UTF-8, so it has to be set before the call and
            // cleared only after it. A send that put off reading the flag would see false again.
            menu->pSendInUTF8_ = true;
            send(content.dataUsingEncoding_allowLossyConversion(ns::UTF8StringEncoding, false), key);
            menu->pSendInUTF8_ = false;
        });
    } else if (key == cFormatPDF) {
        // For PDF, send is not called. The print screen hands its PDF to
        // printViewControllerDidFinish, and performPDFHandOffWithData then picks the action by
        // this mode. It must be set before the segue, because the preview is given the mode when
        // it is prepared.
        pPDFCreatorMode = pdfMode;
        performSegueWithIdentifier(cVLNSeguePushPrintViewController);
    } else if (key == cFormatEPUB) {
        std::weak_ptr<VLNShareViewController> weak = self();
        // The completion is stored before the editor is pushed and holds its own copy of send,
        // since the reference passed in is no longer valid by the time the editor calls back.
        // Missing or invalid metadata, or a book that could not be generated, ends the action
        // without a send.
        pEPubExportCompletion = [weak, send](const VLNExportMetaDataPtr& metaData) {
            auto menu = weak.lock();
            if (!menu || !metaData || !menu->isValidEPubMetaData(*metaData)) return;
            // In place of the format key, send receives the book's file name, such as "My
            // Book.epub". The receivers recognise the ".epub" ending, use the text as the
            // attachment's name and set the EPUB type themselves.
            if (auto book = menu->generateEPubWithMetaData(metaData)) send(book, named(metaData->getTitle(), u"epub"));
        };
        performSegueWithIdentifier(cVLNSeguePushExportMetaDataViewController);
    }
}

// ---- names ----------------------------------------------------------------------------------

ns::String VLNShareViewController::attachmentNameForMimeType(const ns::String& mimeType) const {
    // Built on the first call and kept for later ones. A MIME type that is not in the table leaves
    // the name without an extension instead of guessing one.
    static const std::map<ns::String, ns::String> kExtensions = {{u"text/plain", u"txt"},      {u"text/html", u"html"},
                                                                 {u"application/pdf", u"pdf"}, {u"application/rtf", u"rtf"},
                                                                 {u"application/epub+zip", u"epub"}};
    const ns::String base = getFileDescriptionWithExtension_andDocTitle_andUntitled(false, false, true);
    auto found = kExtensions.find(mimeType);
    return named(base, found == kExtensions.end() ? std::nullopt : std::optional<ns::String>(found->second));
}

// The counterpart of attachmentNameForMimeType for the message composer. Both plain text
// identifiers lead to txt, so the recipient sees the same file name whichever encoding was used.
ns::String VLNShareViewController::attachmentNameForUTIType(const ns::String& typeIdentifier) const {
    static const std::map<ns::String, ns::String> kExtensions = {{cUTIHTML, u"html"},         {cUTIPDF, u"pdf"},
                                                                 {cUTIRTF, u"rtf"},           {cUTIUTF8PlainText, u"txt"},
                                                                 {cUTIPlainText, u"txt"},     {cUTIEPUB, u"epub"}};
    const ns::String base = getFileDescriptionWithExtension_andDocTitle_andUntitled(false, false, true);
    auto found = kExtensions.find(typeIdentifier);
    return named(base, found == kExtensions.end() ? std::nullopt : std::optional<ns::String>(found->second));
}

// The localized sentence has one place for the app. Plain text gets the bare name there, HTML the
// name as a link to the store. The html flag must match the isHTML flag of the body it goes into,
// or the recipient would see the tags as text.
ns::String VLNShareViewController::creditsLine(bool html) {
    const ns::String app = NSBundle_NYXAdditions::getAppNameSimple();
    const ns::String shown = html ? ns::String::stringWithFormat(u"<a href=\"%@\">%@</a>", ns::String(VLN_APP_STORE_URL), app) : app;
    return ns::String::stringWithFormat(ns::LocalizedString(u"VLN_Share_Email_Credits"), shown);
}

// ---- theme fix ------------------------------------------------------------------------------

void VLNShareViewController::applyThemeFix() {
    // Changes the app-wide appearance, not just the composer's, so each call needs a
    // cleanupThemeFix after it. Without a host the theme stays as it is and only the toolbar tint
    // is cleared.
    if (auto host = ShareHost::registeredHost()) host->configureAppearanceOfThemeWithID(0);
    // Comes after the theme has been configured, so that a tint set by that step does not survive.
    // The empty colour pointer means that no tint is set.
    ui::Appearance::shared().toolbar.barTintColor = ui::ColorPtr();
}

// Configures the appearance again from the host's current theme ID. Nothing has to be remembered
// by applyThemeFix, and a second call does no harm. Without a host nothing is restored.
void VLNShareViewController::cleanupThemeFix() {
    if (auto host = ShareHost::registeredHost()) host->configureAppearanceOfThemeWithID(host->currentThemeID());
}

// ---- e-mail ---------------------------------------------------------------------------------

std::shared_ptr<NYXMailComposeViewController> VLNShareViewController::getMailComposer() {
    // The composer is created and filled while the fix is in force. Whoever calls getMailComposer
    // has to call cleanupThemeFix on every path that follows, after presenting.
    applyThemeFix();
    auto composer = std::make_shared<NYXMailComposeViewController>();
    composer->setSubject(getFileDescriptionWithExtension_andDocTitle_andUntitled(false, true, false));
    return composer;
}

namespace {

// The shared ending of both mail actions. It holds the menu weakly, so an open composer does not
// keep the menu alive, and does nothing if the menu has gone.
NYXMailComposeViewController::Completion closingMailCompletion(std::weak_ptr<VLNShareViewController> weak) {
    return [weak](NYXMailComposeViewController&, svc::MailComposeResult result, const ns::ErrorPtr& error) {
        auto menu = weak.lock();
        if (!menu) return;
        if (error) ns::Log(u"E-mail error: %@", error->localizedDescription());
        // The PDF is released whatever the result was, since the composer is finished with it. The
        // menu itself closes only after a saved or sent mail; a cancelled or failed one leaves it
        // open for another try.
        menu->pPDFDataRetain.reset();
        if (result == svc::MFMailComposeResultSaved || result == svc::MFMailComposeResultSent) menu->closeMenuAnimated(true);
    };
}

}  // namespace

void VLNShareViewController::sendEmailTextWithRange(ns::Range range) {
    if (!pTextView) return;
    const ns::String whole = pTextView->text();
    // A missing range, or one that runs past the end, becomes the whole text. With 10 characters,
    // {8, 5} ends at 13 and turns into {0, 10}, while {8, 2} ends exactly at 10 and is kept.
    if (range.location == ns::NotFound || range.max() > whole.length()) range = {0, whole.length()};
    std::weak_ptr<VLNShareViewController> weak = self();
    ShareChoice::ask(ns::LocalizedString(u"VLN_Share_Email_FormatTitle"), ns::LocalizedString(u"VLN_Share_Email_FormatMessage"), ns::LocalizedString(u"VLN_Dialog_Cancel"),
                     {ns::LocalizedString(u"VLN_Share_Email_TXTPlain"), ns::LocalizedString(u"VLN_Share_Email_HTML")}, [weak, range](std::optional<std::size_t> index) {
                         auto menu = weak.lock();
                         // The answer arrives later, so both the menu and its text view are
                         // checked again before they are used.
                         if (!menu || !menu->pTextView) return;
                         // Made before the choice is looked at, because the HTML branch takes its
                         // title from the composer's subject. The theme fix is therefore on even
                         // when the user cancels.
                         auto composer = menu->getMailComposer();
                         if (index == std::optional<std::size_t>(0)) {
                             // Each tab gets a no-break space on both sides, so "a", tab, "b"
                             // grows from three characters to five. This touches the mail's copy
                             // only, not the document.
                             const ns::String part = menu->pTextView->text().substringWithRange(range).stringByReplacingOccurrencesOfString_withString(
                                 u"\t", u"\u00A0\t\u00A0");
                             composer->setMessageBody_isHTML(ns::String::stringWithFormat(u"%@\n\n%@\n", part, creditsLine(false)), false);
                         } else if (index == std::optional<std::size_t>(1)) {
                             const ns::AttributedString part = menu->pTextView->attributedText().attributedSubstringFromRange(range);
                             ui::FontPtr baseFont = menu->pTextView->getBaseFont();
                             // The HTML conversion takes the font by reference, so a text view
                             // without a base font falls back to the font of the user's settings.
                             if (!baseFont) baseFont = VLNEditorStyles::getUserSettingsBaseFont();
                             const ns::String html = NSAttributedString_NYXAdditions::styledTextToHTMLWithTitle_andBaseFont(
                                 part, composer->pSubject.value_or(u""), *baseFont);
                             composer->setMessageBody_isHTML(ns::String::stringWithFormat(u"%@<p><br/>%@<br/></p>", html, creditsLine(true)),
                                                             true);
                         }
                         if (index) composer->presentOnViewController_animated_withCompletion(menu, true, closingMailCompletion(weak));
                         // Stands outside the test of the index on purpose: getMailComposer has
                         // already switched the theme, and it has to be switched back after a
                         // cancel too.
                         menu->cleanupThemeFix();
                     });
}

void VLNShareViewController::sendEmailAttachment() {
    // A preview page has a file of its own, so it goes out byte for byte under its own name and
    // with the type of its extension, without the format question. If the path or the data cannot
    // be had, no composer opens.
    if (isPreviewPage()) {
        auto path = getFullPathForPreview();
        if (!path) return;
        const ns::String mimeType = getMimeTypeForPathExtension(path->pathExtension());
        const ns::String name = getFileNameForPreview();
        ns::Log(u"E-mail attachment: %@ named %@ as %@", *path, name, mimeType);
        auto data = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
        if (data) sendEmailAttachmentWithData_andName_andMimeType(data, name, mimeType);
        return;
    }
    std::weak_ptr<VLNShareViewController> weak = self();
    askForFormat(u"VLN_Share_Attachment_FormatTitle", u"VLN_Share_Attachment_FormatMessage", [weak](const ns::String& key) {
        if (auto menu = weak.lock()) menu->sendEmailAttachmentWithFormatKey(key);
    });
}

void VLNShareViewController::sendEmailAttachmentWithFormatKey(const ns::String& key) {
    std::weak_ptr<VLNShareViewController> weak = self();
    // Handles every format but PDF, which reaches sendEmailAttachmentWithData_andMimeType through
    // the print screen instead. The MIME type follows from the key, and the attachment's name then
    // follows from the MIME type.
    withFormatContent(key, VLNPrintActionModeEmailAttachment, [weak](const std::optional<ns::Data>& data, const ns::String& chosen) {
        auto menu = weak.lock();
        if (!menu) return;
        // An ".epub" ending means that chosen is the book's file name and not a key. It is kept as
        // the attachment's name, so the book goes out under the title from its metadata and not
        // under the document's name.
        if (chosen.hasSuffix(u".epub")) menu->sendEmailAttachmentWithData_andName_andMimeType(data, chosen, mimeTypeForFormat(cFormatEPUB));
        else menu->sendEmailAttachmentWithData_andMimeType(data, mimeTypeForFormat(chosen));
    });
}

void VLNShareViewController::sendEmailAttachmentWithData_andMimeType(const std::optional<ns::Data>& data, const ns::String& mimeType) {
    sendEmailAttachmentWithData_andName_andMimeType(data, attachmentNameForMimeType(mimeType), mimeType);
}

void VLNShareViewController::sendEmailAttachmentWithData_andName_andMimeType(const std::optional<ns::Data>& data, const ns::String& name,
                                                                             const ns::String& mimeType) {
    // This check has to stay ahead of getMailComposer: returning after it would leave the theme
    // fix switched on.
    if (!data) return;
    auto composer = getMailComposer();
    composer->setMessageBody_isHTML(ns::String::stringWithFormat(u"\n\n\n%@\n", creditsLine(false)), false);
    // The name can come from a book's title or from the document, so it passes through
    // safeFileName. When that gives nothing usable, the localized untitled name is taken, without
    // an extension.
    composer->addAttachmentData_mimeType_fileName(*data, mimeType, safeFileName(name).value_or(ns::LocalizedString(u"VLN_General_Untitled")));
    composer->presentOnViewController_animated_withCompletion(self(), true, closingMailCompletion(self()));
    cleanupThemeFix();
}

// ---- message attachment ---------------------------------------------------------------------

void VLNShareViewController::sendMessageAttachment() {
    // Works like the mail action, with a type identifier in place of the MIME type: the previewed
    // file is sent unchanged, and text documents go on to the format question below.
    if (isPreviewPage()) {
        auto path = getFullPathForPreview();
        if (!path) return;
        const ns::String typeIdentifier = getUTIForPathExtension(path->pathExtension());
        const ns::String name = getFileNameForPreview();
        ns::Log(u"Message attachment: %@ named %@ as %@", *path, name, typeIdentifier);
        auto data = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
        if (data) sendMessageAttachmentWithData_andName_andUTIType(data, name, typeIdentifier);
        return;
    }
    std::weak_ptr<VLNShareViewController> weak = self();
    askForFormat(u"VLN_Share_Attachment_FormatTitle", u"VLN_Share_Attachment_FormatMessage", [weak](const ns::String& key) {
        if (auto menu = weak.lock()) menu->sendMessageAttachmentWithFormatKey(key);
    });
}

void VLNShareViewController::sendMessageAttachmentWithFormatKey(const ns::String& key) {
    std::weak_ptr<VLNShareViewController> weak = self();
    withFormatContent(key, VLNPrintActionModeMessageAttachment, [weak](const std::optional<ns::Data>& data, const ns::String& chosen) {
        auto menu = weak.lock();
        if (!menu) return;
        if (chosen.hasSuffix(u".epub")) {
            menu->sendMessageAttachmentWithData_andName_andUTIType(data, chosen, cUTIEPUB);
            return;
        }
        // Plain text is the starting point, and the encoding decides between its two identifiers.
        // Text in a Latin-1 saving encoding stays public.plain-text, since its bytes are not
        // UTF-8.
        ns::String type = cUTIPlainText;
        if (chosen == cFormatHTML) type = cUTIHTML;
        else if (chosen == cFormatRTF) type = cUTIRTF;
        else if (menu->pSendInUTF8_ || menu->savingEncoding() == ns::UTF8StringEncoding) type = cUTIUTF8PlainText;
        menu->sendMessageAttachmentWithData_andUTIType(data, type);
    });
}

void VLNShareViewController::sendMessageAttachmentWithData_andUTIType(const std::optional<ns::Data>& data,
                                                                      const ns::String& typeIdentifier) {
    sendMessageAttachmentWithData_andName_andUTIType(data, attachmentNameForUTIType(typeIdentifier), typeIdentifier);
}

void VLNShareViewController::sendMessageAttachmentWithData_andName_andUTIType(const std::optional<ns::Data>& data,
                                                                              const ns::String& name, const ns::String& typeIdentifier) {
    if (!data) return;
    // Unlike the mail composer, this one is set up without the theme fix, so there is nothing to
    // undo after presenting it.
    auto composer = std::make_shared<NYXMessageComposeViewController>();
    composer->setBody(ns::String::stringWithFormat(u"\n\n%@", creditsLine(false)));
    composer->addAttachmentData_typeIdentifier_filename(*data, typeIdentifier, safeFileName(name).value_or(ns::LocalizedString(u"VLN_General_Untitled")));
    std::weak_ptr<VLNShareViewController> weak = self();
    composer->presentOnViewController_animated_withCompletion(self(), true,
                                                              [weak](NYXMessageComposeViewController&, svc::MessageComposeResult result) {
                                                                  auto menu = weak.lock();
                                                                  if (!menu) return;
                                                                  // The PDF is dropped for every result. Only a sent
                                                                  // message closes the menu; after a cancel or a
                                                                  // failure it stays open.
                                                                  menu->pPDFDataRetain.reset();
                                                                  if (result == svc::MessageComposeResultSent) menu->closeMenuAnimated(true);
                                                              });
}

// ---- open in app ----------------------------------------------------------------------------

void VLNShareViewController::openInApp() {
    // The previewed file is not handed over itself. Its bytes are written to a copy in the
    // temporary folder, and that copy is what gets deleted afterwards.
    if (isPreviewPage()) {
        auto path = getFullPathForPreview();
        if (!path) return;
        auto data = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
        if (data) openInAppWithData_andFileType(data, path->pathExtension());
        return;
    }
    std::weak_ptr<VLNShareViewController> weak = self();
    askForFormat(u"VLN_Share_App_FormatTitle", u"VLN_Share_App_FormatMessage", [weak](const ns::String& key) {
        if (auto menu = weak.lock()) menu->openInAppWithFormatKey(key);
    });
}

void VLNShareViewController::openInAppWithFormatKey(const ns::String& key) {
    std::weak_ptr<VLNShareViewController> weak = self();
    withFormatContent(key, VLNPrintActionModeOpenInApp, [weak](const std::optional<ns::Data>& data, const ns::String& chosen) {
        auto menu = weak.lock();
        if (!menu) return;
        // As with the attachments, a book brings its own file name, and every other format gets
        // the document's name with the extension of its key.
        if (chosen.hasSuffix(u".epub")) menu->openInAppWithData_andFileName(data, chosen);
        else menu->openInAppWithData_andFileType(data, extensionForFormat(chosen));
    });
}

void VLNShareViewController::openInAppWithData_andFileType(const std::optional<ns::Data>& data, const ns::String& extension) {
    // A preview page keeps the name of its file as it is and does not use the extension argument.
    // A text document has "Notes" and "rtf" put together as "Notes.rtf".
    const ns::String name = isPreviewPage() ? getFileNameForPreview()
                                            : named(getFileDescriptionWithExtension_andDocTitle_andUntitled(false, false, true), extension);
    openInAppWithData_andFileName(data, name);
}

void VLNShareViewController::openInAppWithData_andFileName(const std::optional<ns::Data>& data, const ns::String& fileName) {
    if (!data) return;
    // The name may come from a book's metadata: it must stay a file of tmp.
    const ns::String folder = ns::FileManager::defaultManager().temporaryDirectory();
    const ns::String path = folder.stringByAppendingPathComponent(safeFileName(fileName).value_or(ns::LocalizedString(u"VLN_General_Untitled")));
    ns::ErrorPtr error;
    // The folder check comes first and keeps a name that would lead elsewhere from being written
    // at all. In that case error is still empty, which is why the log falls back to the path. The
    // atomic option means that a failed write leaves no half-written file under this name.
    if (path.stringByDeletingLastPathComponent() != folder ||
        !data->writeToFile_options_error(path, ns::DataWritingAtomic | ns::DataWritingFileProtectionComplete, &error)) {
        ns::Log(u"Open in app: the file could not be written: %@", error ? error->localizedDescription() : path);
        return;
    }
    // The copy was made for this hand-off alone, so its removal is passed on too. It must not be
    // deleted here, because the other app's hand-over is still to come.
    openInAppWithFile_removeFile(path, true);
}

void VLNShareViewController::openInAppWithFile_removeFile(const ns::String& path, bool removeFile) {
    // Captures nothing, so it can be copied into the completion and still show its alert when the
    // menu no longer exists.
    auto showError = [] {
        NYXAlertController::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_OpenInApp_ErrorTitle"), ns::LocalizedString(u"VLN_OpenInApp_ErrorMsg"),
                                                                       nullptr);
    };
    // Kept in a member because presenting returns before the user has picked an app; a local
    // pointer would end with this method.
    pDocumentInteractionController = NYXDocumentInteractionController::interactionControllerWithURL(ns::URL::fileURLWithPath(path));
    if (!pDocumentInteractionController) {
        showError();
        return;
    }
    ui::ViewControllerPtr shownOn = self();
    // In a popover the sheet cannot stay on the menu, since the popover is closed for it. The
    // controller that presents the menu takes over if there is one; otherwise the sheet is shown
    // on the menu itself.
    if (pPopoverController.lock()) {
        if (auto host = ShareHost::registeredHost()) host->closePopoverAnimated(false);
        if (auto presenter = presentingViewController()) shownOn = presenter;
    }
    std::weak_ptr<VLNShareViewController> weak = self();
    pDocumentInteractionController->presentOnViewController_animated_withCompletion(
        shownOn, true, [weak, path, removeFile, showError](NYXDocumentInteractionController&, const std::optional<ns::String>& application) {
            auto menu = weak.lock();
            // An empty application means that no app took the file, and the user is told so. The
            // clean-up further down runs in both cases.
            if (!application) {
                showError();
            } else {
                ns::Log(u"Open in app: handed to %@", *application);
                if (menu && isPhoneIdiom()) {
                    // Sets the number of waits that openInAppPostponedDismiss may use for this
                    // hand-off. It has to be set before the timer is started, as the count left
                    // over from an earlier hand-off may be 0.
                    menu->pNoEndlessLoops = 5;
                    // The zero interval puts the dismissal off until the run loop gets to the
                    // timer, after this callback has returned, so the menu is not closed in the
                    // middle of the controller's own call.
                    ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0, false, [weak, application](ns::Timer&) {
                        if (auto later = weak.lock()) later->openInAppPostponedDismiss(application);
                    });
                }
            }
            // Comes before the test for the menu, so that the temporary copy is removed even if
            // the menu has gone in the meantime. A failure to remove it is ignored.
            if (removeFile) ns::FileManager::defaultManager().removeItemAtPath_error(path, nullptr);
            if (!menu) return;
            // The controller is calling us: let it go once the call is over.
            ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0, false, [keep = menu->pDocumentInteractionController](ns::Timer&) {});
            // The timer's copy is the one that now keeps the controller alive until this call is
            // over. Resetting the member without it could destroy the controller while its
            // completion is still running.
            menu->pDocumentInteractionController.reset();
            menu->pPDFDataRetain.reset();
        });
}

void VLNShareViewController::openInAppPostponedDismiss(const std::optional<ns::String>& appIdentifier) {
    // The transition is looked for on the navigation controller when there is one, since it is the
    // screen that does the presenting for the pages inside it.
    ui::ViewControllerPtr shown = navigationController();
    if (!shown) shown = self();
    auto presented = shown->presentedViewController();
    const bool inTransition = shown->isBeingPresented() || shown->isBeingDismissed() ||
                              (presented && (presented->isBeingPresented() || presented->isBeingDismissed()));
    // Closing the menu during another transition is avoided by waiting, but not for ever. Starting
    // from 5, five calls can each wait half a second, taking the count to 0; the sixth, about 2.5
    // seconds in, closes the menu even if a transition is still reported.
    if (pNoEndlessLoops > 0 && inTransition) {
        ns::Log(u"Waiting for the Apple controller to dismiss.");
        --pNoEndlessLoops;
        std::weak_ptr<VLNShareViewController> weak = self();
        // Each wait is a new single-shot timer and holds the menu weakly, so the chain simply ends
        // if the menu goes away.
        ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0.5, false, [weak, appIdentifier](ns::Timer&) {
            if (auto menu = weak.lock()) menu->openInAppPostponedDismiss(appIdentifier);
        });
        return;
    }
    closeMenuAnimated(true);
}
