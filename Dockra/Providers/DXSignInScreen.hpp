// What a storage that signs in through a browser page needs of the screen
// around that page, whichever screen library draws it: shown while the
// sign-in runs, and gone before the storage reports how it ended. The
// storage browser's screens register makers for theirs with the storages
// (DXBoxStorage::setSignInScreenMaker, DXGoogleDriveStorage::setSignInScreenMaker);
// without a maker (the command line's sign-in, the provider tests) a
// DXSignInPresence stands in: it only records whether a screen would be
// shown, and a dismissal ends in a later turn of the main loop.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"

#include <memory>

class DXSignInScreen {
public:
    virtual ~DXSignInScreen() = default;
    virtual void present() = 0;
    // The completion runs once the screen is gone, never inside the call.
    virtual void dismissAnimated_completion(bool animated, ns::Block<void()> completion) = 0;
    virtual bool isShown() const = 0;
};

class DXSignInPresence final : public DXSignInScreen, public std::enable_shared_from_this<DXSignInPresence> {
public:
    void present() override { shown_ = true; }
    void dismissAnimated_completion(bool animated, ns::Block<void()> completion) override;
    bool isShown() const override { return shown_; }

private:
    bool shown_ = false;
};
