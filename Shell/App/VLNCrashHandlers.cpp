// The crash handlers. The signal handler only runs async-signal-safe code:
// it writes the copy the root prepared ahead of time (VLNCrashBackup). The
// exception handler runs on an intact heap and dumps the live text.
#include "Shell/App/VLNCrashHandlers.hpp"

#include "Platform/Foundation/Services/RawFile.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNCrashBackup.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace VLNCrashHandlers {

namespace {

constexpr int cFatalSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};

void resetSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal : cFatalSignals) ::sigaction(signal, &standard, nullptr);
}

void onSignal(int signal) {
    resetSignals();
    char line[48] = "Received signal: ";
    char digits[12];
    int count = 0;
    for (int value = signal; count == 0 || value > 0; value /= 10) digits[count++] = static_cast<char>('0' + value % 10);
    std::size_t at = std::strlen(line);
    while (count > 0) line[at++] = digits[--count];
    line[at++] = '\n';
    line[at] = '\0';
    ns::RawFile::writeToStandardError(line);
    if (VLNCrashBackup::claimDump()) VLNCrashBackup::writePreparedFromSignal();
    // The default disposition is back: a fault recurs at once, and a signal
    // sent from outside ends the process here instead of being survived.
    ::raise(signal);
}

void onTerminate() {
    uninstall();
    ns::String description = u"unknown exception";
    if (auto exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& thrown) {
            description = ns::String(thrown.what());
        } catch (...) {
        }
    }
    ns::Log("Exception: %@", description);
    if (VLNCrashBackup::claimDump()) {
        if (auto root = VLNRootViewController::sharedController())
            root->dumpCurrentDocumentContentsAfterCrash();
        else
            VLNCrashBackup::writePreparedFromSignal();
    }
    std::abort();
}

}  // namespace

void install() {
    std::set_terminate(onTerminate);
    struct sigaction handler {};
    handler.sa_handler = onSignal;
    sigemptyset(&handler.sa_mask);
    for (int signal : cFatalSignals) ::sigaction(signal, &handler, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void uninstall() {
    std::set_terminate(nullptr);
    resetSignals();
}

}  // namespace VLNCrashHandlers
