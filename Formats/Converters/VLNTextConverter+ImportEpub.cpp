// The two questions after an EPUB import: take the book's metadata as the
// export metadata, and add its cover to the photo library. They go through
// the import presenter; the import does not wait for the answers, and the
// page opens while they are on screen.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/PhotoLibrary.hpp"

namespace {

void askForCover(const VLNImportPresenterPtr& presenter, const std::vector<ns::Data>& covers) {
    if (covers.empty()) return;
    const ns::Data cover = covers.front();
    presenter->ask(VLNImportQuestion::AddBookCover, [cover](bool yes) {
        if (!yes) return;
        ns::ErrorPtr error;
        if (!svc::PhotoLibrary::sharedLibrary().addImageWithPNGData(cover, &error) && error)
            ns::Log("Could not add the cover to the photo library: %@", error->localizedDescription());
    });
}

}  // namespace

void VLNTextConverter::askEpubQuestions(const VLNEpubImport& book) {
    // Without a presenter nobody is asked, and nothing is taken.
    const VLNImportPresenterPtr presenter = importPresenter();
    if (!presenter) return;
    auto metaData = book.metaData;
    auto covers = book.coverImages;
    presenter->ask(VLNImportQuestion::TakeBookMetaData, [presenter, metaData, covers](bool yes) {
        if (yes && metaData) {
            // The user's own chapter-split choice survives the book's record.
            auto stored = VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
            metaData->setMetaValue_forKey(stored->metaDataIsSetForKey(cVLN_MetaDataKey_AutoChapterSplit)
                                              ? stored->getMetaValueForKey(cVLN_MetaDataKey_AutoChapterSplit)
                                              : ns::Id(),
                                          cVLN_MetaDataKey_AutoChapterSplit);
            metaData->saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
        }
        askForCover(presenter, covers);
    });
}
