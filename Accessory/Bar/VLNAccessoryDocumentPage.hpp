// The bar's view of an editor text page: editing ends and begins on the page
// itself (saving on the way out), the root's toolbar is reached through the
// page's services, and the dates shown for the text are those of the storage
// file the page's document is linked to.
//
// Example (where a text page is handed to the bar):
//   bar->setDocumentViewController(VLNAccessoryDocumentPage::pageFor(textPage));
#pragma once

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"

#include <memory>

class VLNTextDocumentViewController;

class VLNAccessoryDocumentPage final : public VLNAccessoryTextPage {
public:
    // The page is held weakly: a closed page leaves the plain answers.
    explicit VLNAccessoryDocumentPage(const std::shared_ptr<VLNTextDocumentViewController>& page);
    // The bar's page for a page the page services name by address; nil for nil.
    static std::shared_ptr<VLNAccessoryDocumentPage> pageFor(VLNTextDocumentViewController* page);

    void finishEditing() override;
    void beginEditing() override;
    std::shared_ptr<ui::View> view() override;
    void disableRootToolbar(bool disable) override;
    // Nil for a document of a page of its own (not saved as a file).
    std::optional<LinkedFileDates> linkedFileDates() const override;

    std::shared_ptr<VLNTextDocumentViewController> page() const { return page_.lock(); }

private:
    std::weak_ptr<VLNTextDocumentViewController> page_;
};
