#pragma once

// A save killed (SIGKILL) in the middle of writing, as a crash or a power cut leaves it: the writer has written
// `partial` and never commits. For a file written in place (several hard links) the file is then half-written and
// the copy of its old content lies beside it.

#include "AtomicFile.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A save of `content` running in a child process: it has written the first half when this returns, and writes the
// rest and commits `pauseMs` later. Returns the child's pid (-1 when it did not start); it exits 0 after a good save.
inline pid_t SaveInBackground(const std::string& path, const std::string& content, int pauseMs)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        AtomicFileWriter w(path);
        w.Write(content.substr(0, content.size() / 2));
        const char c = 'r';
        (void)!::write(ready[1], &c, 1);
        ::usleep(static_cast<useconds_t>(pauseMs) * 1000);
        w.Write(content.substr(content.size() / 2));
        ::_exit(w.Commit() ? 0 : 1);
    }
    ::close(ready[1]);
    char c = 0;
    const bool started = pid > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    return started ? pid : -1;
}

// True when the writing child was killed as intended.
inline bool KillSaveWhileWriting(const std::string& path, const std::string& partial)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        AtomicFileWriter w(path);
        w.Write(partial);
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
