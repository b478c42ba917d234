// Two or more real qvr copies meeting over the network: their network
// scripts, a wait for a line of a copy's stderr, and an end that cannot
// hang the test.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "e2e.h"

namespace e2e {

// Kills the copy at the end of the test unless it has been waited for.
struct Reaper {
    pid_t pid;
    ~Reaper() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Whether the copy's stderr holds `text` within `seconds`.
inline bool WaitForOutput(const Child& run, const std::string& text, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(run.stderrPath).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The exit code, or -1 when the copy did not end by itself within
// `seconds` (it is killed then) or did not exit normally.
inline int WaitExit(Child& run, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        pid_t got = waitpid(run.pid, &status, WNOHANG);
        if (got == run.pid) {
            run.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    run.pid = -1;
    return -1;
}

// The number after the first `prefix` in `text`, or -1 without one.
inline long long NumberAfter(const std::string& text, const std::string& prefix) {
    size_t at = text.find(prefix);
    if (at == std::string::npos) return -1;
    return std::stoll(text.substr(at + prefix.size()));
}

}  // namespace e2e
