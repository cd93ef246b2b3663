// The two questions after an EPUB import: take the book's metadata as the
// export metadata, and add its cover to the photo library. The import does
// not wait for the answers; the page opens while they are on screen.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/PhotoLibrary.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

ns::String text(const char16_t* key) { return ns::LocalizedString(ns::String(key)); }

// Yes is recognised by the tapped button's title.
bool answeredYes(ns::Object& alert, ns::Integer index) {
    auto* view = dynamic_cast<NYXAlertView*>(&alert);
    return view && view->buttonTitleAtIndex(index) == text(u"VLN_Dialog_Yes");
}

void showQuestion(const char16_t* title, const char16_t* message, NYXAlertCompletion completion) {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(text(title), text(message), text(u"VLN_Dialog_No"),
                                                                                         {text(u"VLN_Dialog_Yes")});
    alert->showWithCompletion(std::move(completion));
}

void askForCover(const std::vector<ns::Data>& covers) {
    if (covers.empty()) return;
    const ns::Data cover = covers.front();
    showQuestion(u"VLN_EPUB_Title_CoverFound", u"VLN_EPUB_Message_CoverFound", [cover](ns::Object& alert, ns::Integer index) {
        if (!answeredYes(alert, index)) return;
        ns::ErrorPtr error;
        if (!svc::PhotoLibrary::sharedLibrary().addImageWithPNGData(cover, &error) && error)
            ns::Log("Could not add the cover to the photo library: %@", error->localizedDescription());
    });
}

}  // namespace

void VLNTextConverter::askEpubQuestions(const VLNEpubImport& book) {
    auto metaData = book.metaData;
    auto covers = book.coverImages;
    showQuestion(u"VLN_EPUB_Title_ImportMetaData", u"VLN_EPUB_Message_ImportMetaData",
                 [metaData, covers](ns::Object& alert, ns::Integer index) {
                     if (answeredYes(alert, index) && metaData) {
                         // The user's own chapter-split choice survives the book's record.
                         auto stored = VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
                         metaData->setMetaValue_forKey(stored->metaDataIsSetForKey(cVLN_MetaDataKey_AutoChapterSplit)
                                                           ? stored->getMetaValueForKey(cVLN_MetaDataKey_AutoChapterSplit)
                                                           : ns::Id(),
                                                       cVLN_MetaDataKey_AutoChapterSplit);
                         metaData->saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
                     }
                     askForCover(covers);
                 });
}
