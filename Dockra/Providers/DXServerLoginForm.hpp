// What a server storage needs of its login form, whichever screen library
// draws it: the storage it logs in to and the two outcomes. The form tests
// the typed account (the storage's connection test, which stores it) before
// it reports a connection; it reports after it has been dismissed.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Security/SecretData.hpp"

#include <memory>
#include <string>

class DXServerAccountStorage;

class DXServerLoginForm {
public:
    using CancelCallback = ns::Block<void()>;
    using ConnectCallback = ns::Block<void(const std::string& server, const std::string& user, const sec::SecretData& password)>;

    virtual ~DXServerLoginForm() = default;
    // Held weakly: the storage outlives its forms.
    virtual void setPLoginStorage(const std::shared_ptr<DXServerAccountStorage>& storage) = 0;
    virtual void setDidCancelCallback(CancelCallback callback) = 0;
    virtual void setDidConnectCallback(ConnectCallback callback) = 0;
};
