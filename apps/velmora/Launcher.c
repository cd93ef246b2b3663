/* velmora, the program users run: it starts the app (velmora-app, beside it)
   with the C library's allocator backing the heap with huge pages, or, for
   the commands that need no app, the lean program (velmora-lean, beside it).

   Opening a document or launching with many pages touches tens of megabytes
   of fresh heap; at one page fault every 4 KiB that was a third of a
   launch's time. The allocator takes huge pages only from a tunable read as
   a process starts, so it is set here, before the app's process image
   starts. A tunable the caller set already stays as it is. Where the kernel
   offers no huge pages the tunable does nothing.

   The lean program's dictionary lookups want it as much: hunspell's tables
   are ten megabytes of fresh heap, and although clearing a huge page shows
   as a quarter of a short lookup's profile, the lookups without the tunable
   took 1.4 to 1.7 times as long (a page fault every 4 KiB costs more on this
   kind of virtual machine than clearing the same memory in 2 MB steps). So
   every command gets it.

   Loading the app's libraries and running their initialisers costs more
   than a text search or a conversion to text does, so those commands go to
   the lean program, built from the same command code with only the
   libraries they use. It hands any command line it does not serve to the
   app, so the choice here only has to be right for speed, never for
   output.

   Of those, "markup html" and "text decode" go to the quick program
   (velmora-quick, beside it), which links only their code: their work is a
   few milliseconds, less than the lean program's start. It hands any
   command line it does not read as the host does to the lean program.

   A bare "velmora --version" is answered here: starting a program of tens
   of megabytes and its static initialisers to print one line cost several
   times what the line's peers take. The text is the host's own (its version
   flag, Lean/HostCommandLine.cpp), from the same definition. */
#include "Quick/SiblingProgram.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kApp[] = "velmora-app";
static const char kLean[] = "velmora-lean";
static const char kQuick[] = "velmora-quick";
static const char kHugePages[] = "glibc.malloc.hugetlb=1";

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

/* The lean program's commands: a command word, the words of its
   subcommands that are lean (NULL: all of them), and an option whose given
   values need the app (a PDF or a book is drawn by the app's views; an online
   lookup asks the app's online dictionary): such a command line would only
   pass through the lean program. Of its subcommands, those the quick
   program serves. */
static const struct {
    const char* command;
    const char* const* subcommands;
    const char* appOption;
    const char* const* appValues;  // NULL: any value
    const char* const* quickSubcommands;
} kLeanCommands[] = {
    {"text", NULL, NULL, NULL, (const char* const[]){"decode", NULL}},
    {"convert", NULL, "--to", (const char* const[]){"pdf", "epub", NULL}, NULL},
    {"dict", (const char* const[]){"suggest", "lookup", "complete", NULL}, "--online", NULL, NULL},
    {"markup", (const char* const[]){"read", "html", NULL}, NULL, NULL, (const char* const[]){"html", NULL}},
};

static int isOneOf(const char* word, const char* const* words) {
    for (; *words; ++words)
        if (!strcmp(word, *words)) return 1;
    return 0;
}

/* Whether `option` is given among the arguments with one of `values` (any
   value when NULL), as "OPTION VALUE" or "OPTION=VALUE". */
static int givesOption(int argc, char** argv, const char* option, const char* const* values) {
    const size_t length = strlen(option);
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], option, length)) continue;
        if (argv[i][length] == '=') {
            if (!values || isOneOf(argv[i] + length + 1, values)) return 1;
        } else if (!argv[i][length]) {
            if (!values || (i + 1 < argc && isOneOf(argv[i + 1], values))) return 1;
        }
    }
    return 0;
}

/* The program for the arguments: the quick or the lean program when they
   name one of its commands, else the app. Help is the app's: it reads every
   command's page. The host's options are skipped as the host parses them
   (see Lean/HostCommandLine.cpp). */
static const char* programFor(int argc, char** argv) {
    static const char* const kHelp[] = {"--help", "-h", "help", NULL};
    int version = 0;
    for (int i = 1; i < argc; ++i) {
        if (isOneOf(argv[i], kHelp)) return kApp;
        if (!strcmp(argv[i], "--version")) version = 1;
        else if (!strcmp(argv[i], "--home") || !strcmp(argv[i], "--credentials")) ++i;
        else if (argv[i][0] != '-') {
            for (int rest = i + 1; rest < argc; ++rest)
                if (isOneOf(argv[rest], kHelp)) return kApp;
            for (size_t c = 0; c < sizeof kLeanCommands / sizeof kLeanCommands[0]; ++c) {
                if (strcmp(argv[i], kLeanCommands[c].command)) continue;
                const int hasSubcommand = i + 1 < argc;
                if (kLeanCommands[c].subcommands && !(hasSubcommand && isOneOf(argv[i + 1], kLeanCommands[c].subcommands)))
                    return kApp;
                if (kLeanCommands[c].appOption &&
                    givesOption(argc - i, argv + i, kLeanCommands[c].appOption, kLeanCommands[c].appValues))
                    return kApp;
                /* --version beside a command: the lean program's parser answers. */
                if (version) return kLean;
                return kLeanCommands[c].quickSubcommands && hasSubcommand &&
                               isOneOf(argv[i + 1], kLeanCommands[c].quickSubcommands)
                           ? kQuick
                           : kLean;
            }
            return kApp;
        }
    }
    return version ? kLean : kApp;
}

int main(int argc, char** argv) {
    /* Only the option alone: with others the host's parser decides what
       they mean and which error wins. */
    if (argc == 2 && !strcmp(argv[1], "--version")) {
        fputs("velmora " VELMORA_VERSION "\n", stdout);
        return 0;
    }
    const char* tunables = getenv("GLIBC_TUNABLES");
    if (!tunables || !*tunables) {
        setenv("GLIBC_TUNABLES", kHugePages, 1);
    } else if (!strstr(tunables, "glibc.malloc.hugetlb")) {
        char joined[4096];
        if (snprintf(joined, sizeof joined, "%s:%s", tunables, kHugePages) < (int)sizeof joined)
            setenv("GLIBC_TUNABLES", joined, 1);
    }
    return runSiblingProgram(programFor(argc, argv), argv);
}
