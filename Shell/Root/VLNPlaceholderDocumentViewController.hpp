// A stand-in page controller for the page kinds whose own controllers are
// built elsewhere (the start page and the read-only preview page): it shows
// the document's name and remembers which kind it stands for. The page
// controller factory is the only place that creates it.
#pragma once

#include "Editor/Pages/VLNDocumentViewController.hpp"

class VLNPlaceholderDocumentViewController : public VLNDocumentViewController {
public:
    // The storyboard identifier of the controller this one stands for.
    explicit VLNPlaceholderDocumentViewController(ns::String standsFor) : pStandsFor(std::move(standsFor)) {}
    ns::String className() const override { return u"VLNPlaceholderDocumentViewController"; }
    const ns::String pStandsFor;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
