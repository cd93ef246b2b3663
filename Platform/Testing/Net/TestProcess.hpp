// Child processes for the test harness: run a tool to its end, or start a
// server and stop it again by its own process id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ns::testing {

// Runs the command (found on PATH) and returns its exit status, or -1 when
// it could not start. `quiet` sends its output to /dev/null.
int runProcess(const std::vector<std::string>& command, bool quiet);

// Starts the command without waiting; -1 when it could not start.
pid_t startProcess(const std::vector<std::string>& command, const std::string& outputFile);
// SIGTERM, then SIGKILL after `graceSeconds`; reaps the child.
void stopProcess(pid_t pid, double graceSeconds);

// Whether something accepts connections on 127.0.0.1:port within `seconds`.
bool waitForPort(int port, double seconds);
// A port that was free a moment ago.
int freeLoopbackPort();

}  // namespace ns::testing
