// The step verb for the composers, registered by the sessions that show them:
//
//   composer sent|saved|cancelled|failed
//       the user finishes the mail composer, the message composer or the post
//       sheet on top of the screen with that answer. A mail sent or saved and a
//       message sent go to the device's outbox first (MailOutbox.hpp), and the
//       written file is printed as "outbox: PATH". A message can only be sent,
//       cancelled or failed, a post only sent or cancelled.
//
// No composer on screen, or an answer it cannot give, fails the step; so does
// an outbox that cannot take the mail (nothing is answered then).
#pragma once

#include <functional>
#include <string>

namespace svc::testing {

// Adds the verb to the step language (again: replaces it); `print` takes the
// "outbox: PATH" lines.
void registerComposerStepVerbs(std::function<void(const std::string&)> print);

}  // namespace svc::testing
