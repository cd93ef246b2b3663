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
    double processorSeconds = 0;  // user and system: a busy machine inflates them less than the time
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
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Each command's runs, `runs` of them made by `run(command)`, the commands
// taking turns (ours, the peer's, ours, …), so that a stretch in which the
// rest of the machine slows every process falls on all of them alike. A
// command whose run fails (`succeeded` says no) is not run again: that
// failed run is its last.
template <class Run, class RunOne, class Succeeded>
std::vector<std::vector<Run>> runsInTurn(const std::vector<std::vector<std::string>>& commands, int runs, RunOne run,
                                         Succeeded succeeded) {
    std::vector<std::vector<Run>> all(commands.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t index = 0; index < commands.size(); ++index) {
            if (all[index].empty() || succeeded(all[index].back())) all[index].push_back(run(commands[index]));
        }
    }
    return all;
}

// For each command the run of median time among `runs` runs taken in turn
// (runsInTurn), so that one run slowed by the rest of the machine does not
// stand for the command; a failed run stands for its command.
inline std::vector<ChildRun> medianChildRuns(const std::vector<std::vector<std::string>>& commands, int runs) {
    std::vector<ChildRun> medians;
    for (auto& each : runsInTurn<ChildRun>(commands, runs, runChildQuietly, [](const ChildRun& run) { return run.succeeded; })) {
        if (!each.back().succeeded) {
            medians.push_back(each.back());
            continue;
        }
        std::sort(each.begin(), each.end(), [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
        medians.push_back(each[each.size() / 2]);
    }
    return medians;
}

}  // namespace bench
