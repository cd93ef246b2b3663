// Closing a page in an app run through the root screen's closing flow, as the
// close button does; shared by "velmora close" and "velmora pages rm". The
// answer flags (--save, --discard, --save-as PATH) answer the questions the
// close may ask; without one a question prints "velmora: alert: TITLE:
// MESSAGE" and the run exits 2 with nothing closed.
#pragma once

#include "apps/velmora/AppCommand.hpp"

#include <string>

namespace CLI {
class App;
}

namespace velmora {

struct CloseOptions {
    long page = -1;  // -1: the current page
    bool save = false;
    bool discard = false;
    std::string saveAs;
    bool json = false;
    // Prints nothing once the page is closed (pages rm).
    bool quiet = false;
};

// Adds --save, --discard and --save-as to the command, each excluding the others.
void addCloseAnswerFlags(CLI::App& command, CloseOptions& options);

// Closes the page; prints "closed N: NAME (kept|deleted)" and "shown N: NAME (KIND)" unless quiet.
int closePageInApp(AppSession& app, const CloseOptions& options);

}  // namespace velmora
