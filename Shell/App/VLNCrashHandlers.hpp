// The app's last words: an uncaught exception or a fatal signal (SIGABRT,
// SIGILL, SIGSEGV, SIGFPE, SIGBUS) writes the text being edited to a backup
// in Documents before the process ends. Each handler uninstalls all of them
// first and at most one backup is written per process, so a fault inside
// the dump takes the default path and cannot loop. SIGPIPE is no crash: it
// is ignored, so a closed pipe or socket fails the write with EPIPE instead.
#pragma once

namespace VLNCrashHandlers {

// Called once at launch, before anything else.
void install();
void uninstall();

}  // namespace VLNCrashHandlers
