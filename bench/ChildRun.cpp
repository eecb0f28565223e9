#include "ChildRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& arguments,
                            int output, long long memoryLimitBytes) {
    dup2(output, STDOUT_FILENO);
    close(output);
    const rlimit limit{rlim_t(memoryLimitBytes), rlim_t(memoryLimitBytes)};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    std::perror("line_limits: exec");
    _exit(127);
}

void collect(ChildRun& run, const std::string& line) {
    std::istringstream in(line);
    std::string step;
    double value = 0;
    if (in >> step >> value) run.figures[step] = value;
}

}  // namespace

ChildRun ChildRun::run(const std::string& program, const std::vector<std::string>& arguments,
                       int watchdogSeconds, long long memoryLimitBytes) {
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        run.failed = true;
        return run;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        execChild(program, arguments, pipeEnds[1], memoryLimitBytes);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        run.failed = true;
        return run;
    }

    std::string pending;
    auto deadline = Clock::now() + std::chrono::seconds(watchdogSeconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd output{pipeEnds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&output, 1, int(left.count())) : 0;
        if (ready < 0) continue;  // interrupted
        if (ready == 0) {
            kill(child, SIGKILL);
            run.cutOff = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;  // the child closed its output: it ended
        pending.append(buffer, std::size_t(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            collect(run, pending.substr(0, end));
            pending.erase(0, end + 1);
            deadline = Clock::now() + std::chrono::seconds(watchdogSeconds);
        }
    }
    close(pipeEnds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakKiB = usage.ru_maxrss;
    if (!run.cutOff) run.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return run;
}
