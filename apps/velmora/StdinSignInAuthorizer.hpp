// The command line's sign-in page: prints the address on stderr and reads
// the address the browser was sent back to (the redirect) from stdin, one
// line, then hands it to the facade as the system would hand it to the app.
// Without a line (end of input) the app counts as back without a redirect,
// so the sign-in ends as cancelled.
#pragma once

#include "Dockra/Core/DXSignInAuthorizer.hpp"

namespace velmora {

class StdinSignInAuthorizer final : public DXSignInAuthorizer {
public:
    void presentSignInPage(const ns::URLPtr& page, const ns::String& redirectScheme) override;
};

}  // namespace velmora
