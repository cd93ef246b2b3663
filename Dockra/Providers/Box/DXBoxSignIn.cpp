// The Box sign-in page: shown through the authorizer, cancelled, redirected.
#include "Dockra/Providers/Box/DXBoxSignIn.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXSignInAuthorizer.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

void DXBoxSignIn::load() {
    loading_ = true;
    auto authorizer = DXSignInAuthorizer::shared();
    if (!authorizer || !authorizationURL_) {
        // Nobody can show the page: it is left as a cancel, in a later turn.
        std::weak_ptr<DXBoxSignIn> weak = std::static_pointer_cast<DXBoxSignIn>(shared_from_this());
        ns::dispatchMain([weak] {
            if (auto signIn = weak.lock()) signIn->tapCancel();
        });
        return;
    }
    authorizer->presentSignInPage(authorizationURL_, ns::String(redirectURI_.substr(0, redirectURI_.find("://"))));
    loading_ = false;
}

void DXBoxSignIn::tapCancel() {
    ns::ObjectPtr screen = screen_.lock();
    ns::NotificationCenter::defaultCenter().postNotificationName_object(DXBoxSessionAuthorizationCancelledNotification,
                                                                        ns::Id(screen ? screen : shared_from_this()));
}

void DXBoxSignIn::receiveRedirect(const ns::URLPtr& url) {
    if (client_) client_->handleRedirectURL(url);
}
