/* Starts a program that lies in the same folder as the running one, in its
   place: the launcher and the lean program both hand a command line on this
   way, and both must find the folder the same way. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces this process with NAME from the running program's folder, with
   the same arguments. Returns only when that fails, after one line on
   standard error, with 127 (the shell's "cannot run"). */
int runSiblingProgram(const char* name, char** argv);

#ifdef __cplusplus
}
#endif
