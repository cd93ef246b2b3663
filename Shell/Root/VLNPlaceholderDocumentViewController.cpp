/*
 * Shows the document's display name in a label that fills the page.
 */
#include "Shell/Root/VLNPlaceholderDocumentViewController.hpp"

#include "Platform/UI/Label.hpp"

void VLNPlaceholderDocumentViewController::viewDidLoad() {
    VLNDocumentViewController::viewDidLoad();
    auto label = std::make_shared<ui::Label>(view()->bounds());
    label->setAccessibilityIdentifier(u"pageTitle");
    view()->addSubview(label);
}

void VLNPlaceholderDocumentViewController::viewWillAppear(bool animated) {
    VLNDocumentViewController::viewWillAppear(animated);
    // The label is found again by its identifier because no member holds it. Setting the text at
    // each appearance picks up a changed name; without a document it is blank.
    for (const auto& subview : view()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(subview); label && label->accessibilityIdentifier() == u"pageTitle")
            label->setText(pDocument ? pDocument->pDisplayName() : ns::String());
}
