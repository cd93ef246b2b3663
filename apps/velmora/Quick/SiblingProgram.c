/*
 * Takes the running program's path from /proc/self/exe, replaces its last component with the given
 * name and executes the result. The macro makes memrchr available.
 */
#define _GNU_SOURCE
#include "SiblingProgram.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int runSiblingProgram(const char* name, char** argv) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    /* readlink adds no terminator and cuts a long path silently, so a completely filled buffer
       counts as failure. */
    char* slash = length > 0 && (size_t)length < sizeof path ? memrchr(path, '/', (size_t)length) : NULL;
    const size_t size = strlen(name) + 1;
    if (!slash || (size_t)(slash + 1 - path) + size > sizeof path) {
        fprintf(stderr, "velmora: cannot find the program's own folder\n");
        return 127;
    }
    memcpy(slash + 1, name, size);
    execv(path, argv);
    fprintf(stderr, "velmora: cannot run %s: %s\n", path, strerror(errno));
    return 127;
}
