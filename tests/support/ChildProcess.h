#pragma once
// Runs a program in a child process and collects what it wrote, for tests of
// how a whole program starts (or refuses to) under a given environment.
#include <string>
#include <vector>

struct ChildResult {
    bool started = false;
    bool timedOut = false;  // killed at the deadline
    int status = 0;         // as waitpid gives it
    std::string out, err;
    bool Exited(int code) const;
    std::string Describe() const;  // how it ended, for failure messages
};

// PROGRAM with ARGS under the test's environment less the names in UNSET, plus
// SET ("NAME=value", replacing any of that name). It writes no core file and
// is killed after timeoutMs.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& unset, const std::vector<std::string>& set, int timeoutMs);

// Whether user and group ID exist in this process's user namespace. Root in a
// namespace made by `unshare -r` maps only itself: it can neither give a file
// to another user nor become one, and still reads every file of its own.
bool IdMapped(unsigned id);
