// What the Dropbox client made of a "db-" redirect, posted as the object of
// DXDropboxSessionAuthorizationNotification. A redirect with a code is
// Success only once the code has been exchanged and the token stored, so
// the result may still be settling when it is posted: the storage waits
// for it (whenSettled) before it handles it.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <string>
#include <vector>

class DXDropboxAuthResult final : public ns::Object {
public:
    enum class Kind {
        Exchanging,  // a code is being exchanged for the token
        Success,
        Cancelled,
        Error,
        Stray,  // no sign-in was waiting for it, or not with its state: changes nothing
    };

    explicit DXDropboxAuthResult(Kind kind, std::string errorText = {}) : kind_(kind), errorText_(std::move(errorText)) {}

    Kind kind() const { return kind_; }
    const std::string& errorText() const { return errorText_; }
    // Runs the block once the kind is final (at once when it is).
    void whenSettled(ns::Block<void()> block);
    // Ends an exchange; the waiting blocks run.
    void settle(Kind kind, std::string errorText = {});

    ns::String className() const override { return u"DXDropboxAuthResult"; }

private:
    Kind kind_;
    std::string errorText_;
    std::vector<ns::Block<void()>> waiting_;
};
