// The part the end-to-end server helpers share: run the command of argv
// after index `start` with every "{url}" replaced by the server's address,
// and answer its exit status (2 when it cannot start or does not exit).
#pragma once

#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

inline int runServedCommand(int argc, char** argv, int start, const std::string& url) {
    std::vector<std::string> command;
    for (int i = start; i < argc; ++i) {
        std::string part = argv[i];
        for (auto at = part.find("{url}"); at != std::string::npos; at = part.find("{url}")) part.replace(at, 5, url);
        command.push_back(part);
    }
    std::vector<char*> arguments;
    for (auto& part : command) arguments.push_back(part.data());
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        std::cerr << "cannot start " << command[0] << "\n";
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
