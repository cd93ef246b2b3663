// The share menu's EPUB export: the document being edited becomes a book,
// one chapter or split at its headings, made while the base font is 12 points.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <cmath>

namespace {

// The restorer and generateEPubWithMetaData both go through this key, so the value saved and the
// value put back belong to the same setting.
const ns::String cFontSizeSetting = u"VLN_Settings_FontSize";
constexpr ns::UInteger cExportFontSize = 12;

// Puts the font-size setting and the editor's text size back however the
// export ends.
class FontSizeRestorer {
public:
    // Reads the setting and the view's size on construction, so it has to exist before either is
    // changed; created later, it would record the export size as the user's own.
    explicit FontSizeRestorer(const std::shared_ptr<VLNTextView>& view)
        : view_(view), setting_(ns::UserDefaults::standardUserDefaults()->objectForKey(cFontSizeSetting)) {
        // lround takes a fractional size to the nearest whole point, 13.6 becoming 14, because the
        // size is held as an integer. Without a view or a base font the size stays empty and the
        // destructor leaves the view alone.
        if (view_ && view_->getBaseFont()) editorSize_ = static_cast<ns::UInteger>(std::lround(view_->getBaseFont()->pointSize()));
    }
    ~FontSizeRestorer() {
        // The setting goes back as the object that was read, not as a number, so whatever kind of
        // value it held is kept.
        ns::UserDefaults::standardUserDefaults()->setObject_forKey(setting_, cFontSizeSetting);
        if (view_ && editorSize_) view_->setFontSize(*editorSize_);
    }
    // A copy would restore a second time and could overwrite a size chosen in between, so copying
    // is ruled out.
    FontSizeRestorer(const FontSizeRestorer&) = delete;
    FontSizeRestorer& operator=(const FontSizeRestorer&) = delete;

private:
    // Shared ownership keeps the view alive until the destructor has given it its size back.
    std::shared_ptr<VLNTextView> view_;
    ns::Id setting_;
    std::optional<ns::UInteger> editorSize_;
};

// Adds the text as one unnamed chapter. The size set on the view here is undone by the caller's
// FontSizeRestorer; a call outside such a scope would leave the editor at 12 points.
void addWholeDocument(VLNEpub& book, VLNTextView& view, const std::optional<ns::StringEncoding>& savingEncoding) {
    view.setFontSize(cExportFontSize);
    if (view.isStyledText()) {
        // The colour is changed on a separate string, so the editor's text keeps its own colours
        // while the whole chapter becomes black.
        ns::MutableAttributedString copy(view.attributedText());
        copy.addAttribute_value_range(ns::ForegroundColorAttributeName, ui::Color::blackColor(), {0, copy.length()});
        book.addChapterWithName_andAttributedString_andCustomMetaString(u"", copy, ns::String());
        return;
    }
    ns::String plain = view.getPlainText();
    // An empty optional compares unequal to UTF-8, so an unknown encoding gets no byte order mark.
    // savingEncoding() differs here: it falls back to UTF-8.
    if (savingEncoding == ns::UTF8StringEncoding) plain = ns::String(u"\uFEFF").stringByAppendingString(plain);
    book.addChapterWithName_andString_andCustomMetaString(u"", plain, ns::String());
}

// Converts the text to markup, the markup to one HTML page, and lets the book cut that page at the
// chosen tags. The view's own size is not touched; the page's font is asked from the user settings
// while the caller's temporary size is in place.
void addSplitDocument(VLNEpub& book, VLNTextView& view, const ns::String& splitOption, bool emptyView) {
    ns::String page;
    {
        // Has to be taken before the view may be emptied on the next line, or there would be
        // nothing left to convert. The inner block drops the string before the page is split.
        const ns::String markup = view.getZVMarkdown();
        // Allowed just for a view that merely carries the text; in an editor page this would wipe
        // what the user sees.
        if (emptyView) view.setTextWithPlain(ns::String());
        page = NSString_NYXAdditions::markdownToHTMLWithTitle_andFont_andInlineStyledTabs(
            markup, u"", *VLNEditorStyles::getUserSettingsBaseFont(), true);
    }
    // An option such as "h1,h3" becomes the two tags h1 and h3.
    book.addChaptersWithHTML_andSplitByTags(std::move(page),
                                            NSString_NYXAdditions::tokenizeTrimmedWithSeparator_allowEmpty(splitOption, u",", false));
}

void showFailureAlert(const ns::ErrorPtr& lastError) {
    auto alert = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_ExportError_EPUB_Title"), ns::LocalizedString(u"VLN_Doc_DocumentError"), ns::LocalizedString(u"VLN_Dialog_OK"),
        {ns::LocalizedString(u"VLN_DialogTitle_Info")});
    // The alert keeps its completion block, so a strong reference inside that block would make the
    // alert own itself.
    std::weak_ptr<NYXAlertController> weak = alert;
    // The error is captured by value and so outlives the book it came from, which is a local of
    // the caller and gone by the time a button is tapped.
    alert->showWithCompletion([weak, lastError](ns::Object&, ns::Integer index) {
        auto shown = weak.lock();
        if (!shown || !lastError || shown->buttonTitleAtIndex(index) != std::optional<ns::String>(ns::LocalizedString(u"VLN_DialogTitle_Info"))) return;
        NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(
            ns::LocalizedString(u"VLN_DialogTitle_Info"), lastError->localizedDescription(), ns::LocalizedString(u"VLN_Dialog_OK"))
            ->show();
    });
}

}  // namespace

// Checks the three mandatory fields and tells the user itself when one is empty, so a caller just
// stops on false and needs no message of its own.
bool VLNShareViewController::isValidEPubMetaData(const VLNExportMetaData& metaData) const {
    if (!metaData.getTitle().isEmpty() && !metaData.getLanguage().isEmpty() && !metaData.getIdentifier().isEmpty()) return true;
    NYXAlertController::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_expmeta_Dialog_FieldsMissingTitle"),
                                                                   ns::LocalizedString(u"VLN_expmeta_Dialog_FieldsMissingText"), nullptr);
    return false;
}

// Builds the book, has it written to the temporary folder, reads the bytes back and removes the
// file. A missing view or missing metadata returns nothing silently; a failed save or read also
// records the error and shows the alert.
std::optional<ns::Data> VLNShareViewController::generateEPubWithMetaData(const VLNExportMetaDataPtr& metaData) {
    if (!pTextView || !metaData) return std::nullopt;
    VLNEpub book;
    book.setErrorHandlingBlock([](VLNEpub&) {
        NYXAlertController::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_ExportError_EPUB_Title"),
                                                                       ns::LocalizedString(u"VLN_ExportError_EPUB_Message"), nullptr);
    });
    book.setMetaData(metaData);
    {
        // Must stand before the setting is overwritten. The block ends before the cover and the
        // saving, so the user's size is already back while the file is written.
        FontSizeRestorer restorer(pTextView);
        ns::UserDefaults::standardUserDefaults()->setInteger_forKey(cExportFontSize, cFontSizeSetting);
        // A missing split value counts as empty and gives a book of one chapter.
        const ns::String splitOption = metaData->getMetaValueForKey(cVLN_MetaDataKey_AutoChapterSplit).stringValue().value_or(u"");
        if (splitOption.isEmpty()) {
            // The text page's own saving encoding, as every other export takes it; a menu without a page asks its source.
            std::optional<ns::StringEncoding> encoding;
            if (pDocumentViewController) encoding = pDocumentViewController->getEncodingForRemoteSaving();
            else if (pSavingEncoding) encoding = pSavingEncoding();
            addWholeDocument(book, *pTextView, encoding);
        } else {
            addSplitDocument(book, *pTextView, splitOption, pTextViewIsOnlyCarrier);
        }
    }

    const ns::String coverPath = metaData->getMetaValueForKey(cVLN_MetaDataKey_CoverImage).stringValue().value_or(u"");
    // The cover needs both a path and an enabled option; a picture that cannot be loaded is left
    // out and the book is made without it.
    if (!coverPath.isEmpty() && metaData->isValueForKeyEnabled(cVLN_MetaDataKey_CoverImage)) {
        if (ui::ImagePtr picture = ui::Image::imageWithContentsOfFile(coverPath)) book.addCoverImage(picture);
    }

    ns::FileManager& files = ns::FileManager::defaultManager();
    const ns::String folder = files.temporaryDirectory();
    // This name has to match what the book writes when it is given "export" and the folder below.
    const ns::String written = folder.stringByAppendingPathComponent(u"export.epub");
    std::optional<ns::Data> bytes;
    if (book.saveAs_andPath(u"export", folder)) bytes = ns::Data::dataWithContentsOfFile_error(written, nullptr);
    // Removed whether or not the export worked, so no book, whole or partial, stays behind in the
    // temporary folder.
    files.removeItemAtPath_error(written, nullptr);
    // A success clears the error of an earlier export.
    pLastExportError = bytes ? nullptr : book.pLastError();
    if (!bytes) showFailureAlert(book.pLastError());
    return bytes;
}
