// The share extension's sheet: text shared from another app, which Post
// queues as one archived item in the app group for the app to paste into the
// current document (choice 0) or a new one (choice 1). The sheet never calls
// the app; the app picks the queue up when it is active.
//
// Example (what the host does for one share request):
//   auto sheet = VLNShareExtensionViewController::instantiateFromStoryboard();
//   auto navigation = ui::ShareComposeNavigationController::initWithRootViewController(sheet);
//   ... show it, sheet->setContentText(text), optionally choose a new document ...
//   sheet->tapPost();   // queued under the suite's lock; the request completes
#pragma once

#include "Platform/Foundation/Services/ExtensionItem.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/ShareComposeViewController.hpp"
#include "Shell/AppGroup/VLNExtensionItem.hpp"

// The share extension's storyboard and the sheet's scene in it.
inline const ns::String cVLNShareExtensionStoryboardName = u"MainInterface";
inline const ns::String cVLNShareExtensionViewControllerIdentifier = u"VLNShareExtensionViewController";
// The sheet's title, also the text by which the placeholder hunt knows the title label.
inline const ns::String cVLNShareExtensionTitle = u"Velmora";

class VLNShareExtensionViewController final : public ui::ShareComposeViewController {
public:
    // The sheet as the extension's storyboard makes it (its initial scene).
    static std::shared_ptr<VLNShareExtensionViewController> instantiateFromStoryboard();

    // Where the text goes: VLNExtensionConfigurationCurrentDocument or ...NewDocument.
    ns::UInteger pConfiguration = VLNExtensionConfigurationCurrentDocument;
    // How many of the hunt's three elements were found since the sheet appeared.
    ns::Integer pHuntCounter = 0;

    // Choice 0, the navigation bar's colours, the title and the placeholder.
    void viewDidLoad() override;
    void configureNavigationController();
    // Starts the placeholder hunt at the root view.
    void viewDidAppear(bool animated) override;
    // Depth first: fits the placeholder label to the text view's width,
    // blackens the title label and scrolls the configuration table to its
    // first row; stops descending once all three were found.
    void huntPlaceholderView(const ui::ViewPtr& view);

    // YES when the text has at least one character (spaces count).
    bool isContentValid() override;
    // One item: the target, whose tap pushes the target choice.
    std::vector<ui::ShareConfigurationItemPtr> configurationItems() override;
    void handlePostConfigurationDidChange(ns::UInteger choice);
    // Queues the text in the suite of this extension's bundle identifier
    // (nothing for an unknown identifier), then completes the request.
    void didSelectPost() override;
    // Whether the last Post queued its item (NO for an unknown bundle
    // identifier, or a record that could not be archived or written).
    bool didStoreLastPost() const { return pStoredLastPost_; }

    // NO when nothing was stored (each failure has its log line).
    bool storeExtensionItemWithTitle_andContent_inUserDefaults(const ns::AttributedStringPtr& title,
                                                             const ns::AttributedStringPtr& content, ns::UserDefaults& suite);
    // Appends the item's archive to the queue in one locked read-modify-write;
    // a queue of the wrong shape is replaced by one holding only this item.
    bool storeVLNExtensionItem_inUserDefaults(const VLNExtensionItem& item, ns::UserDefaults& suite);
    bool storeExtensionItem_inUserDefaults(const ns::ExtensionItem& item, ns::UserDefaults& suite);

    ns::String className() const override { return u"VLNShareExtensionViewController"; }

private:
    bool pStoredLastPost_ = false;
};
