// The command line's sign-in page for the services that sign in in a
// browser: the page's address goes to stderr; the address the browser is
// sent back to (the redirect) comes back as one line of stdin, or, when the
// session's steps come from stdin, through the `url` step. Without a line
// (end of input) the app counts as back without a redirect, so the sign-in
// ends as cancelled.
#pragma once

namespace velmora {

enum class SignInRedirectInput {
    StandardInput,  // one line of stdin answers each sign-in page
    HandedURLsOnly, // stdin carries the steps: only URLs handed to the app answer
};

// Makes the process's sign-in authorizer print the page and take its redirect from `input`.
void installSignInHandler(SignInRedirectInput input);
// True from the moment a sign-in page was printed until an address comes
// back for it (a line of stdin, a `url` step): what a session that ends in
// between leaves the user looking at.
bool isSignInPageAwaitingRedirect();
// The step "url ADDRESS" of the library's own sessions (panel, browse): the
// address reaches the library as the system hands the app a URL.
void registerSignInURLStep();

}  // namespace velmora
