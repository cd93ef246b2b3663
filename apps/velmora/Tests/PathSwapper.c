/* A second program that swaps folders for links under a running app:
 * exchanges the names A and B in FOLDER (renameat2 with RENAME_EXCHANGE)
 * every half millisecond until the file STOP exists, then leaves both names
 * as they were at its start and exits 0. A session swaps a folder of
 * Documents with a link to the app's own data (or out of the home) while
 * the storage commands act in that folder.
 * usage: velmora-path-swapper FOLDER A B STOP */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s FOLDER A B STOP\n", argv[0]);
        return 2;
    }
    int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        perror(argv[1]);
        return 1;
    }
    const struct timespec pause = {0, 500000};
    unsigned long swaps = 0;
    while (access(argv[4], F_OK) != 0) {
        if (renameat2(folder, argv[2], folder, argv[3], RENAME_EXCHANGE) != 0) {
            perror("renameat2");
            return 1;
        }
        ++swaps;
        nanosleep(&pause, NULL);
    }
    if (swaps % 2 != 0 && renameat2(folder, argv[2], folder, argv[3], RENAME_EXCHANGE) != 0) {
        perror("renameat2");
        return 1;
    }
    return 0;
}
