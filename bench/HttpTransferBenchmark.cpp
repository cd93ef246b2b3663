// Downloads and uploads 1, 10 and 100 MB against a loopback Apache with our
// URL session and with the curl tool (its command lines printed first),
// each transfer in a child process whose peak memory is read with wait4,
// the median of 5 runs, ours and curl's taking turns. Prints MB/s, our speed as a share of curl's (goal:
// at least 0.8) and the children's peak RSS (goal: ours at 10 MB and at
// 100 MB within 8 MiB of each other, since bodies stream through files and
// never sit in memory whole). Beside the whole processes' ratio, the ratio of
// the transfers alone: a child that has first loaded its transfer library
// and warmed its engine with a HEAD request, timed from the task's start to
// its end, against curl's "%{time_total}", which leaves out curl's start-up.
//
//   bench/HttpTransferBenchmark            # needs apache2, apache2-utils and curl
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "bench/ChildProcess.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const char* const cUser = "ann";
const char* const cPassword = "bench-password";

struct Measure {
    double seconds = 0;
    double transferSeconds = 0;  // as the child printed it
    long peakKiB = 0;
    bool ok = false;
};

Measure runChild(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const auto& part : command) arguments.push_back(const_cast<char*>(part.c_str()));
    arguments.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    Measure measure;
    // The child's standard output holds its transfer time.
    std::FILE* output = std::tmpfile();
    if (!output) return measure;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(output), STDOUT_FILENO);
    const int spawned = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fclose(output);
        return measure;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKiB = usage.ru_maxrss;
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::rewind(output);
    if (std::fscanf(output, "%lf", &measure.transferSeconds) != 1) measure.ok = false;
    std::fclose(output);
    return measure;
}

const int cRuns = 5;

// For each command the run of median time among cRuns taken in turn
// (ours, curl, ours, …), with the median of the transfer times the child
// printed; a failed run stands for its command.
std::vector<Measure> mediansOf(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Measure> medians;
    for (auto& all : bench::runsInTurn<Measure>(commands, cRuns, runChild, [](const Measure& run) { return run.ok; })) {
        if (!all.back().ok) {
            medians.push_back(all.back());
            continue;
        }
        std::vector<double> transfers;
        for (const auto& run : all) transfers.push_back(run.transferSeconds);
        std::sort(transfers.begin(), transfers.end());
        std::sort(all.begin(), all.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
        Measure median = all[cRuns / 2];
        median.transferSeconds = transfers[cRuns / 2];
        medians.push_back(median);
    }
    return medians;
}

void makeFile(const std::string& path, std::size_t megabytes) {
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 20, 'v');
    for (std::size_t i = 0; i < megabytes; ++i) out << block;
}

}  // namespace

int main() {
    if (!ns::testing::ApacheDavServer::isAvailable()) {
        std::fprintf(stderr, "apache2 is not installed\n");
        return 1;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-http-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    ns::testing::ApacheDavServer::Options options;
    options.user = cUser;
    options.password = cPassword;
    {
        ns::testing::ApacheDavServer apache(folder + "/apache", options);
        if (!apache.isRunning()) {
            std::fprintf(stderr, "%s\n", apache.errorLog().c_str());
            return 1;
        }
        const std::string child = HTTP_TRANSFER_CHILD;
        std::string credentials = std::string(cUser) + ":" + cPassword;
        std::printf("curl down: curl -s -f -w %%{time_total} -u USER:PASSWORD -o FILE URL\n"
                    "curl up:   curl -s -f -w %%{time_total} -o /dev/null -u USER:PASSWORD -T FILE URL\n"
                    "median of %d runs each\n",
                    cRuns);
        std::printf("%-10s %-5s %10s %10s %7s %9s %12s %12s\n", "size", "way", "ours MB/s", "curl MB/s", "ratio",
                    "warm", "ours RSS KiB", "curl RSS KiB");
        for (std::size_t megabytes : {1, 10, 100}) {
            std::string name = std::to_string(megabytes) + "mb.bin";
            std::string source = folder + "/" + name;
            makeFile(source, megabytes);
            std::filesystem::copy_file(source, apache.davFolder() + "/" + name);
            std::string url = apache.url("/dav/" + name);
            auto down = mediansOf({{child, "get", url, folder + "/ours-" + name, cUser, cPassword},
                                   {child, "get", url, folder + "/ours-" + name, cUser, cPassword, "--warm"},
                                   {"curl", "-s", "-f", "-w", "%{time_total}", "-u", credentials, "-o", folder + "/curl-" + name, url}});
            Measure oursDown = down[0], curlDown = down[2];
            oursDown.transferSeconds = down[1].transferSeconds;
            oursDown.ok = oursDown.ok && down[1].ok;
            const std::string oursTarget = apache.url("/dav/up-ours-" + name);
            auto up = mediansOf({{child, "put", oursTarget, source, cUser, cPassword},
                                 {child, "put", oursTarget, source, cUser, cPassword, "--warm"},
                                 {"curl", "-s", "-f", "-w", "%{time_total}", "-o", "/dev/null", "-u", credentials, "-T", source,
                                  apache.url("/dav/up-curl-" + name)}});
            Measure oursUp = up[0], curlUp = up[2];
            oursUp.transferSeconds = up[1].transferSeconds;
            oursUp.ok = oursUp.ok && up[1].ok;
            for (auto [way, ours, theirs] : {std::tuple{"down", oursDown, curlDown}, std::tuple{"up", oursUp, curlUp}}) {
                double oursRate = megabytes / ours.seconds, curlRate = megabytes / theirs.seconds;
                std::printf("%-10s %-5s %10.1f %10.1f %7.2f %9.2f %12ld %12ld%s\n", (std::to_string(megabytes) + " MB").c_str(),
                            way, oursRate, curlRate, oursRate / curlRate, theirs.transferSeconds / ours.transferSeconds,
                            ours.peakKiB, theirs.peakKiB,
                            ours.ok && theirs.ok ? "" : "  (a transfer failed)");
            }
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
