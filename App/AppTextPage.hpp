// A text page as the accessory bar sees it: editing begins and ends on the
// page (which saves), the page's view follows the keyboard, the root's
// toolbar is the page's, and the statistics panel reads the dates of the
// storage file the page's document is linked to.
#pragma once

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"

#include <memory>

class VLNTextDocumentViewController;

namespace velmora {

class AppTextPage final : public VLNAccessoryTextPage {
public:
    explicit AppTextPage(const std::shared_ptr<VLNTextDocumentViewController>& page);

    void finishEditing() override;
    void beginEditing() override;
    std::shared_ptr<ui::View> view() override;
    void disableRootToolbar(bool disable) override;
    // Nil for a local document (no storage file): "not saved".
    std::optional<LinkedFileDates> linkedFileDates() const override;

    // The page this stands for; nil once it went away.
    std::shared_ptr<VLNTextDocumentViewController> page() const { return page_.lock(); }

private:
    std::weak_ptr<VLNTextDocumentViewController> page_;
};

}  // namespace velmora
