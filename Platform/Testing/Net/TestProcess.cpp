// posix_spawn with polling waits; the harness never signals a process it did not start.
#include "Platform/Testing/Net/TestProcess.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ns::testing {

namespace {

// The argument array borrows the strings of the command, which outlive the call, and ends with the
// null that posix_spawnp requires. The command must hold at least the program's name.
pid_t spawn(const std::vector<std::string>& command, const std::string& output) {
    std::vector<char*> arguments;
    for (const auto& part : command) arguments.push_back(const_cast<char*>(part.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        // Descriptor 1 is opened first and then duplicated onto 2, so both streams share one file.
        // With an empty output the child inherits the harness's own streams.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool connects(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

int runProcess(const std::vector<std::string>& command, bool quiet) {
    pid_t pid = spawn(command, quiet ? "/dev/null" : "");
    if (pid < 0) return -1;
    int status = 0;
    // A signal can interrupt waitpid before the child ends, so the wait is repeated.
    while (waitpid(pid, &status, 0) < 0) {}
    // A child ended by a signal has no exit status and also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t startProcess(const std::vector<std::string>& command, const std::string& outputFile) {
    return spawn(command, outputFile);
}

void stopProcess(pid_t pid, double graceSeconds) {
    // startProcess() gives -1 on failure, and kill would take 0 or -1 as a whole group of
    // processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG returns 0 while the child still runs; once it returns the pid, the child is
        // reaped and must not be signalled again.
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL cannot be caught or ignored, so the wait below may block. A grace of 0 comes here
    // right after SIGTERM.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

bool waitForPort(int port, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try uses a new socket, and a refused connection just means trying again in 25 ms.
        if (connects(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose. Nothing holds the port after the close, so it should be used
    // soon.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace ns::testing
