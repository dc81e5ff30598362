#pragma once

// A save killed (SIGKILL) in the middle of writing, as a crash or a power cut leaves it: the writer has written
// `partial` and never commits. For a file written in place (several hard links) the file is then half-written and
// the copy of its old content lies beside it.

#include "AtomicFile.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
