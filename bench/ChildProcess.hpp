// Running a measured command in a child process, for the benchmarks that
// compare themselves with other programs: its time and its own peak memory
// (a child's peak starts from nothing, the measuring parent stays out of it).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The program's path on $PATH; empty when it is not installed.
inline std::string findTool(const char* name) {
    const char* pathVariable = std::getenv("PATH");
    std::string paths = pathVariable ? pathVariable : "";
    std::size_t start = 0;
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        std::filesystem::path candidate = std::filesystem::path(paths.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

struct ChildRun {
    double seconds = 0;
    double peakMegabytes = 0;
    bool succeeded = false;
};

// Runs the command (a full path first) with its output discarded.
inline ChildRun runChildQuietly(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (std::FILE* devNull = std::fopen("/dev/null", "w")) {
            dup2(fileno(devNull), STDOUT_FILENO);
            dup2(fileno(devNull), STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ChildRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The run of median time among `runs` runs of the command, so that one run
// slowed by the rest of the machine does not stand for the command; a failed
// run is returned at once.
inline ChildRun medianChildRun(const std::vector<std::string>& command, int runs) {
    std::vector<ChildRun> all;
    for (int i = 0; i < runs; ++i) {
        all.push_back(runChildQuietly(command));
        if (!all.back().succeeded) return all.back();
    }
    std::sort(all.begin(), all.end(), [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
    return all[all.size() / 2];
}

}  // namespace bench
