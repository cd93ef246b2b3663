// The sign-in page of the cloud services that sign in in a browser (Dropbox,
// Box, Google Drive, the note service), as a storage browser without a
// browser view shows it: the page's address goes to the host, which prints
// it; the address the browser is sent back to arrives as a URL handed to the
// app (DXDockra::handleOpenUrl, the `url` step of a session), or as one line
// the host reads from its input when it has one to spare.
//
// A line that is no redirect of the sign-in, or no line at all, counts as
// the app coming back without one: the provider then gives the sign-in up
// as cancelled (code 2), as it does when a user leaves the page.
//
// Example:
//   DXSignInPageAuthorizer::install(
//       [](const ns::String& page, const ns::String& scheme) { std::cerr << page.UTF8String() << "\n"; },
//       [] { return readOneLine(); });   // or nullptr: redirects come as URLs handed to the app
#pragma once

#include "Dockra/Core/DXSignInAuthorizer.hpp"

#include <functional>
#include <optional>
#include <string>

class DXSignInPageAuthorizer final : public DXSignInAuthorizer {
public:
    // Shows the page's address (and the scheme its redirect starts with).
    using ShowPage = std::function<void(const ns::String& page, const ns::String& redirectScheme)>;
    // One line of the host's input; nil at its end.
    using ReadLine = std::function<std::optional<std::string>()>;

    // `readLine` may be nil: then only URLs handed to the app end the sign-in.
    DXSignInPageAuthorizer(ShowPage showPage, ReadLine readLine);

    void presentSignInPage(const ns::URLPtr& page, const ns::String& redirectScheme) override;

    // Makes an authorizer of these two the process's (DXSignInAuthorizer::setShared).
    static void install(ShowPage showPage, ReadLine readLine);
    // Hands a line read as the redirect to the facade; false when it is no URL.
    static bool handleRedirectLine(const std::string& line);

private:
    ShowPage showPage_;
    ReadLine readLine_;
};
