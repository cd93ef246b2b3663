/* velmora, the program users run: it starts the app (velmora-app, beside it)
   with the C library's allocator backing the heap with huge pages.

   Opening a document or launching with many pages touches tens of megabytes
   of fresh heap; at one page fault every 4 KiB that was a third of a
   launch's time. The allocator takes huge pages only from a tunable read as
   a process starts, so it is set here, before the app's process image
   starts. A tunable the caller set already stays as it is. Where the kernel
   offers no huge pages the tunable does nothing. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char kApp[] = "velmora-app";
static const char kHugePages[] = "glibc.malloc.hugetlb=1";

int main(int argc, char** argv) {
    (void)argc;
    char app[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", app, sizeof app);
    char* slash = length > 0 && (size_t)length < sizeof app ? memrchr(app, '/', (size_t)length) : NULL;
    if (!slash || (size_t)(slash + 1 - app) + sizeof kApp > sizeof app) {
        fprintf(stderr, "velmora: cannot find the program's own folder\n");
        return 127;
    }
    memcpy(slash + 1, kApp, sizeof kApp);

    const char* tunables = getenv("GLIBC_TUNABLES");
    if (!tunables || !*tunables) {
        setenv("GLIBC_TUNABLES", kHugePages, 1);
    } else if (!strstr(tunables, "glibc.malloc.hugetlb")) {
        char joined[4096];
        if (snprintf(joined, sizeof joined, "%s:%s", tunables, kHugePages) < (int)sizeof joined)
            setenv("GLIBC_TUNABLES", joined, 1);
    }
    execv(app, argv);
    fprintf(stderr, "velmora: cannot run %s: %s\n", app, strerror(errno));
    return 127;
}
