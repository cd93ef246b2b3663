// Entry of velmora-quick: "markup html" and "text decode", which the
// launcher starts here instead of the lean program. They take a few
// milliseconds of work, and on this kind of machine starting a program of a
// hundred megabytes and running its hundred batches' static initialisers
// took longer than the work; this one links only the markup reader, the
// fonts' metrics and the text decoding. Any command line it does not read
// as the host's parser does (help, usage errors, --size, options given
// twice) goes to velmora-lean beside it, with the same arguments, whose
// parser answers it: output, errors and exit codes are the lean program's.
#include "apps/velmora/Quick/HostRun.hpp"
#include "apps/velmora/Quick/QuickCommandLine.hpp"
#include "apps/velmora/Quick/SiblingProgram.h"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <malloc.h>

#include <csignal>

int main(int argc, char** argv) {
    const auto line = velmora::readQuickCommandLine(argc, argv);
    if (!line) return runSiblingProgram("velmora-lean", argv);
    // As the lean program starts (see LeanMain.cpp).
    mallopt(M_TOP_PAD, 64 << 20);
    std::signal(SIGPIPE, SIG_IGN);
    ns::RunLoop::initMain();
    ns::LogStore::setEchoToStandardError(false);
    velmora::HostContext context;
    context.home = line->home;
    if (line->command == velmora::QuickCommandLine::Command::MarkupHTML)
        context.action = [&line] { return velmora::printMarkupHTMLPage(line->html); };
    else
        context.action = [&line] { return velmora::printDecodedText(line->decodePath, line->decodeAsJSON); };
    if (const auto failed = velmora::prepareHome(context, line->verbose)) return *failed;
    return velmora::runInMainLoop(context.action);
}
