// Sign-in through stderr and stdin (or the session's `url` step).
#include "apps/velmora/SignInHandler.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXSignInPageAuthorizer.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/StepScript.hpp"

#include <iostream>
#include <string>

namespace velmora {

namespace {
// One flag for the whole process: showing a page sets it; reading a line, taking a valid `url`
// step or installing the handler again clears it.
bool awaitingRedirect = false;
}  // namespace

bool isSignInPageAwaitingRedirect() { return awaitingRedirect; }

void installSignInHandler(SignInRedirectInput input) {
    awaitingRedirect = false;
    // Captures `input` by value, because the authorizer keeps this closure after the install call
    // has returned.
    auto show = [input](const ns::String& page, const ns::String& redirectScheme) {
        awaitingRedirect = true;
        std::cerr << "Open this address, sign in, and "
                  << (input == SignInRedirectInput::StandardInput ? "paste" : "hand the app (url ADDRESS)")
                  << " the address you are sent to (it starts with " << redirectScheme.UTF8String() << "://):\n"
                  << page.UTF8String() << "\n"
                  << std::flush;
    };
    // Stays an empty function for HandedURLsOnly, so no sign-in takes a line that belongs to the
    // steps.
    DXSignInPageAuthorizer::ReadLine read;
    if (input == SignInRedirectInput::StandardInput) {
        read = []() -> std::optional<std::string> {
            std::string line;
            // Read or not, the page has had its answer: none cancels the sign-in.
            awaitingRedirect = false;
            // Fails only when the input ends before any character: an empty line still comes back
            // as "", and a last line without a newline counts as read.
            if (!std::getline(std::cin, line)) return std::nullopt;
            return line;
        };
    }
    DXSignInPageAuthorizer::install(std::move(show), std::move(read));
}

void registerSignInURLStep() {
    using Answer = std::optional<ns::String>;
    // The first function checks the argument, the second carries the step out; in both, nil means
    // success and a string is the message.
    ui::testing::StepScript::registerVerb(
        u"url", {[](const ns::String& argument) -> Answer {
                     if (argument.isEmpty()) return ns::String(u"url needs a URL");
                     return std::nullopt;
                 },
                 [](ui::testing::StepSession&, const ns::String& argument) -> Answer {
                     auto url = ns::URL::URLWithString(argument);
                     if (!url) return ns::stringWithFormat("not a URL: %@", argument);
                     // Cleared before the library sees the URL, so the page counts as answered
                     // even when the library refuses it; text that is no URL returns earlier and
                     // leaves the flag set.
                     awaitingRedirect = false;
                     if (!DXDockra::sharedKit()->handleOpenUrl(url)) return ns::String(u"the storage library takes no such URL");
                     return std::nullopt;
                 }});
}

}  // namespace velmora
