/*
 * Forks a child that runs the given work and sends its text back through a pipe, then kills it
 * with SIGKILL and reaps it. The parent polls the pipe until a whole report is in, the pipe ends
 * or the rounds run out. If the pipe or the fork fails, the default report comes back.
 */
#include "support/KilledChild.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bbtest {

KilledChildReport RunChildUntilKilled(const std::function<std::string()>& work, int maxSeconds) {
    KilledChildReport report;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return report;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFd[0]);
        close(pipeFd[1]);
        return report;
    }
    if (child == 0) {
        close(pipeFd[0]);
        const std::string text = work();
        // The length goes first, so "done" travels as "4", a newline and "done", and the parent
        // can tell a whole text from a part.
        const std::string msg = std::to_string(text.size()) + "\n" + text;
        (void)!write(pipeFd[1], msg.data(), msg.size());
        for (;;) pause();
    }
    // While the parent held its own write end open, a child that ended early would never show as
    // end of file.
    close(pipeFd[1]);
    std::string got;
    char buf[4096];
    // Each poll waits at most 100 ms, so 5 seconds allow 50 rounds.
    for (int rounds = 0; rounds < maxSeconds * 10; ++rounds) {
        pollfd p{pipeFd[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        const size_t nl = got.find('\n');
        if (nl != std::string::npos && got.size() - nl - 1 >= std::stoul(got.substr(0, nl))) {
            report.said = true;
            break;
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFd[0]);
    report.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (const size_t nl = got.find('\n'); nl != std::string::npos) report.text = got.substr(nl + 1);
    return report;
}

}  // namespace bbtest
