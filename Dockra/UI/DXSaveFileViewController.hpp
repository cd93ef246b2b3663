// The storage library's save-as panel: the user walks to a folder of any
// storage (or picks a place in the cloud drive), names the file, confirms an
// overwrite, and the bytes the content provider gives for that storage type
// are written there. The result goes to pCallback (the saved file, or nil on
// cancel); without a callback the panel dismisses itself.
//
// Save is offered only once the folder's listing has succeeded, so the
// overwrite question always sees the folder's files; a create that the
// storage refuses because the name is taken re-lists and asks it then. An
// overwrite writes with the version of the listed file, so a file changed on
// the server meanwhile fails instead of being replaced. A provider that
// gives no bytes writes nothing.
//
// Example:
//   auto panel = DXDockra_Panels::saveFileViewController();
//   panel->setPFileName(u"Notes");
//   panel->setPExtension(u"txt");
//   panel->setPContentProvider([bytes](const DXStorageType&) { return std::optional<ns::Data>(bytes); });
//   panel->setPCallback([](DXSaveFileViewController&, const DXFilePtr& saved) { … });
#pragma once

#include "Dockra/Core/DXNotifications.hpp"
#include "Dockra/UI/DXPanelViewController.hpp"

class NYXAlertView;

class DXSaveFileViewController final : public DXPanelViewController {
public:
    using Callback = ns::Block<void(DXSaveFileViewController& panel, const DXFilePtr& file)>;
    // The bytes to write for a storage type; nil when there are none to write.
    using ContentProvider = ns::Block<std::optional<ns::Data>(const DXStorageType& type)>;

    DXSaveFileViewController();
    ~DXSaveFileViewController() override;

    const std::optional<ns::String>& pFileName() const { return pFileName_; }
    void setPFileName(std::optional<ns::String> name) { pFileName_ = std::move(name); }
    const ns::String& pExtension() const { return pExtension_; }
    void setPExtension(ns::String extension) { pExtension_ = std::move(extension); }
    const ns::Array& pDisabledStorages() const { return pDisabledStorages_; }
    void setPDisabledStorages(ns::Array types) { pDisabledStorages_ = std::move(types); }
    void setPCallback(Callback callback) { pCallback_ = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(pCallback_); }
    void setPContentProvider(ContentProvider provider) { pContentProvider_ = std::move(provider); }
    const std::shared_ptr<NYXAlertView>& pSavingFileAlertView() const { return pSavingFileAlertView_; }
    const std::optional<ns::String>& pTempFilePathForICloudDriveSaving() const { return pTempFilePathForICloudDriveSaving_; }

    void initialise() override;
    void cancel();
    void onSaveButtonTap(const ns::ObjectPtr& sender);
    void finishWithFile_andSavedContents(const DXFilePtr& file, const std::optional<ns::Data>& contents);
    void showTextInputAlertDialog();
    // Appends "." and the extension unless the name already ends in exactly it.
    static ns::String nameWithExtension(const ns::String& name, const ns::String& extension);
    void addExtenstionFromTheFileNameIfNeeded();
    void saveFile();
    void handleDidSelectICloudDrive();
    bool saveTemporaryContentsCopyForICloudDriveSaving(const ns::Data& contents);
    void removeTemporaryFileForICloudDriveSaving();

    void navigationController_willShowViewController_animated(ui::NavigationController&, ui::ViewController& screen, bool) override;
    void navigationController_didShowViewController_animated(ui::NavigationController&, ui::ViewController& screen, bool) override;
    void documentPicker_didPickDocumentsAtURLs(svc::DocumentPickerViewController&, const std::vector<ns::URLPtr>& urls) override;
    void documentPickerWasCancelled(svc::DocumentPickerViewController&) override;

    // The pause between a confirmed name and the write.
    static constexpr double cSaveDelay = 1.0;
    // The pause between a finished write and the notifications and result.
    static constexpr double cFinishDelay = 0.3;

    ns::String className() const override { return u"DXSaveFileViewController"; }

private:
    void registerToNotificationCenter();
    std::shared_ptr<DXFolderViewController> topFolderViewController() const;
    // Keeps Save off until the top folder's listing has succeeded.
    void updateSaveButton();
    void askToOverwrite(const DXFilePtr& existing);
    void overwriteFile(const DXFilePtr& existing);
    void createFileInFolder(const DXFolderPtr& folder, const ns::String& name);
    void finishAfterWrite(const DXFilePtr& file, const ns::Data& contents, bool overwritten);
    void showSavingFileAlertWithItem(const ns::ObjectPtr& item);
    void hideSavingFileAlert();
    void showFileSaveErrorAlertWithError(const ns::ErrorPtr& error);
    // The provider's bytes for the type; nil (and the save error shown) when it has none.
    std::optional<ns::Data> contentsForStorageType(const DXStorageType& type);

    std::optional<ns::String> pFileName_;
    ns::String pExtension_ = u"txt";
    ns::Array pDisabledStorages_;
    Callback pCallback_;
    ContentProvider pContentProvider_;
    std::optional<ns::Data> pContentsForICloudDrive_;
    std::shared_ptr<NYXAlertView> pSavingFileAlertView_;
    std::optional<ns::String> pTempFilePathForICloudDriveSaving_;
    ui::BarButtonItemPtr pSaveButton_;
};
