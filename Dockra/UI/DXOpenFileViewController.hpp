// The storage library's open panel: the user picks a file on any storage,
// among favourites or recent items, or in the cloud drive, chooses how to
// open it (Open, Open copy, Preview, Import) in the bottom toolbar, and the
// app receives the file with its bytes through pCallback, once per finished
// open or cancel. The panel never dismisses itself.
//
// Example:
//   auto panel = DXDockra_Panels::openFileViewController();
//   panel->setPCallback([](DXOpenFileViewController&, const DXFilePtr& file, const std::optional<ns::Data>& bytes,
//                          const ns::Dictionary& attributes) { … });
//   presenter->presentViewController_animated_completion(ui::NavigationController::initWithRootViewController(panel), true, {});
#pragma once

#include "Dockra/Core/DXOpenFile.hpp"
#include "Dockra/UI/DXPanelViewController.hpp"

class NYXAlertView;

class DXOpenFileViewController final : public DXPanelViewController {
public:
    using Callback = ns::Block<void(DXOpenFileViewController& panel, const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                    const ns::Dictionary& attributes)>;
    using ShouldDownloadCallback = ns::Block<bool(const DXFilePtr& file)>;

    DXOpenFileViewController();
    ~DXOpenFileViewController() override;

    const Callback& pCallback() const { return pCallback_; }
    void setPCallback(Callback callback) { pCallback_ = std::move(callback); }
    void setPShouldDownloadContentsCallback(ShouldDownloadCallback callback) { pShouldDownloadContentsCallback_ = std::move(callback); }
    // 0 storage list, 1 favourites, 2 recent items; not used with a remembered stack.
    ns::Integer pInitialViewControllerType() const { return pInitialViewControllerType_; }
    void setPInitialViewControllerType(ns::Integer type) { pInitialViewControllerType_ = type; }
    const DXFilePtr& pSelectedFile() const { return pSelectedFile_; }
    DXOpenFileContext pOpenFileContext() const { return pOpenFileContext_; }
    const std::shared_ptr<NYXAlertView>& pDownloadingFileProgressAlert() const { return pDownloadingFileProgressAlert_; }

    void initialise() override;
    void cancel();
    void chooseFile_withContext(const DXFilePtr& file, DXOpenFileContext context);
    void openFile_withContext_mode(const DXFilePtr& file, DXOpenFileContext context, DXOpenFileMode mode);
    // Shows the stack of the folder and its parents (at most cMaximumShownFolders, innermost kept).
    void showFolderStack_selectingFile(const DXFolderPtr& folder, const DXFilePtr& file);
    void openFavouriteFolder(const DXFolderPtr& folder);
    // Gives a favourite or recent file without a parent its chain of parent
    // folders where the storage's paths tell it; false when they do not.
    static bool restoreParentChainForFile(const DXFilePtr& file);
    void handleDidSelectICloudDrive();

    void setToolbarWithoutSelection();
    void setToolbarForFile_context(const DXFilePtr& file, DXOpenFileContext context);

    void navigationController_willShowViewController_animated(ui::NavigationController&, ui::ViewController& screen, bool) override;
    void navigationController_didShowViewController_animated(ui::NavigationController&, ui::ViewController& screen, bool) override;
    void documentPicker_didPickDocumentsAtURLs(svc::DocumentPickerViewController&, const std::vector<ns::URLPtr>& urls) override;
    void documentPickerWasCancelled(svc::DocumentPickerViewController&) override;

    static constexpr std::size_t cMaximumShownFolders = 50;
    // The least time the progress alert stays up once a download started.
    static constexpr double cMinimumProgressSeconds = 0.3;

    ns::String className() const override { return u"DXOpenFileViewController"; }

private:
    void registerNotifications();
    void finishWithFile_contents_mode_context(const DXFilePtr& file, const std::optional<ns::Data>& contents, DXOpenFileMode mode,
                                              DXOpenFileContext context);
    void downloadFile_withContext_mode(const DXFilePtr& file, DXOpenFileContext context, DXOpenFileMode mode);
    void endWithError(const ns::ErrorPtr& error);
    void handleMissingFile(const DXFilePtr& file);
    void showProgressAlert();
    void hideProgressAlertAnimated(bool animated);
    std::vector<ui::BarButtonItemPtr> toolbarItemsWithoutSelection();
    ui::BarButtonItemPtr toolbarButton(const ns::String& key, const ns::String& action);

    Callback pCallback_;
    ShouldDownloadCallback pShouldDownloadContentsCallback_;
    ns::Integer pInitialViewControllerType_ = 0;
    DXFilePtr pSelectedFile_;
    DXOpenFileContext pOpenFileContext_ = DXOpenFileContextNone;
    std::shared_ptr<NYXAlertView> pDownloadingFileProgressAlert_;
};
