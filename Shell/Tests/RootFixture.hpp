// The root screen over a real store for the root's tests: the page
// controllers' fixture with the app delegate, the root in the key window and
// text files of the local storage editable.
#pragma once

#include "Editor/Pages/Testing/PagesFixture.hpp"

#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

// Puts a working root screen together before each test and takes it apart afterwards. The delegate
// gets the store's context and is installed in the application before the root is made, and the
// root then becomes the window's controller. Tests act on the root, call settle() to let queued
// work finish, and read the result from the store with pages().
class RootTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        DXDockra::sharedKit()->setPEditableFilesExtensions(ns::Array{ns::Id(ns::String(u"txt"))});
        delegate = std::make_shared<VLNAppDelegate>();
        delegate->setManagedObjectContext(context);
        ui::Application::sharedApplication().setDelegate(delegate);
        root = std::make_shared<VLNRootViewController>();
        delegate->setPRootViewController(root);
        window()->setRootViewController(root);
        settle();
    }
    void TearDown() override {
        // The window and the application let go first, so the resets below drop the fixture's own
        // references before the base class takes down the store.
        window()->setRootViewController(nullptr);
        ui::Application::sharedApplication().setDelegate(nullptr);
        root.reset();
        delegate.reset();
        PagesTest::TearDown();
    }
    void settle() {
        // Draining the loop first lets queued work start its page updates, which the wait below
        // then sees.
        for (int i = 0; i < 3; ++i) ns::RunLoop::main().runUntilIdle();
        await([&] { return root->pPageViewController->pendingUpdates() == 0; });
    }
    std::vector<std::pair<long, std::string>> pages() {
        std::vector<std::pair<long, std::string>> out;
        for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{})) {
            auto document = each->pDocument();
            // An index of -9 marks a page without one.
            out.emplace_back(each->pIndex().value_or(-9), document ? document->pDisplayName().UTF8String() : "");
        }
        return out;
    }
    VLNDocumentPtr namedDocument(const std::string& name) {
        auto document = root->createDocument();
        document->setPName(ns::String(name));
        return document;
    }
    std::shared_ptr<ui::Window> window() { return ui::Application::sharedApplication().keyWindow(); }

    std::shared_ptr<VLNAppDelegate> delegate;
    std::shared_ptr<VLNRootViewController> root;
};

