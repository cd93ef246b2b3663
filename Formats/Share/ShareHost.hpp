// What the share menu asks of the app shell, which sits above the formats
// in the building order: the page on screen, closing the popover that hosts
// the menu, the popover size, the EPUB switch and the current theme's
// colouring of tables. The shell registers its host at start-up; tests
// register a fake. Without a host the menu sees no page and colours nothing.
#pragma once

#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Platform/UI/TableView.hpp"

#include <memory>

class ShareHost {
public:
    virtual ~ShareHost() = default;

    // The controller of the page on screen; nil without one.
    virtual VLNDocumentViewControllerPtr getCurrentDocumentViewController() = 0;
    // The root controller closes the popover that hosts the menu.
    virtual void closePopoverAnimated(bool animated) = 0;
    // The point size of the user's headline text style.
    virtual double preferredHeadlinePointSize() { return 17; }
    // The EPUB feature switch.
    virtual bool pEnableEPUB() const { return true; }

    // The current theme's colouring of table screens.
    virtual void applyThemeForTableView(ui::TableView&) {}
    virtual void applyThemeForTableView_cellView(ui::TableView&, ui::TableViewCell&) {}
    virtual void applyThemeForTableView_sectionHeaderView(ui::TableView&, ui::View&) {}
    virtual void applyThemeForTableView_sectionFooterView(ui::TableView&, ui::View&) {}
    // The current theme's label colour and table background; nil: the platform's.
    virtual ui::ColorPtr labelTextColor() { return nullptr; }
    virtual ui::ColorPtr tableViewBackgroundColor() { return nullptr; }
    // The current theme's colouring of a plain screen (the print screens).
    virtual void applyThemeForView(ui::View&) {}
    // The size of the print preview in a popover.
    virtual ui::Size popoverPrintPreviewPreferredContentSize() { return {600, 700}; }
    // Puts the appearance of the registered theme with that ID on the
    // platform's appearance proxies (the composers take their look from them).
    virtual void configureAppearanceOfThemeWithID(ns::Integer) {}
    virtual ns::Integer currentThemeID() { return 0; }

    // Null removes the host. Dropped by the tests' reset of shared instances.
    static void registerHost(std::shared_ptr<ShareHost> host);
    static std::shared_ptr<ShareHost> registeredHost();
};
