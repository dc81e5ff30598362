#pragma once

// Runs a piece of a test as an ordinary user (nobody), to see what a user without root's powers sees: a
// read-only file, a directory that is not writable, a file of another owner. Only root can switch users, so
// callers skip when CanRunAsNobody() is false.

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

inline bool CanRunAsNobody()
{
    return ::geteuid() == 0;
}

// Runs `body` in a child process as nobody:nogroup and returns its result (0 usually meaning success), or -1 when
// the child could not switch or did not end normally.
inline int RunAsNobody(const std::function<int()>& body)
{
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(255);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}
