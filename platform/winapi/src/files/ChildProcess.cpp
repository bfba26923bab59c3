/*
 * Starts programs directly through posix_spawnp, so arguments need no quoting. One way is to start
 * and forget, with the child reaped on a thread of its own; the other captures the standard output
 * through a pipe and returns the exit status. Both build the C argument arrays with the same
 * helper and keep the strings alive until the spawn returns.
 */
#include "files/ChildProcess.h"

#include "posix/Retry.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace winapi::detail {

// The pointers borrow the strings of `argv`, which must outlive the result unchanged.
std::vector<char*> argumentVector(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

namespace {

int waitFor(pid_t pid)
{
    int status = 0;
    if (posix::retryOnSignal(-1, ::waitpid, pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool startDetached(const std::vector<std::string>& argv, const std::string& folder)
{
    if (argv.empty()) {
        errno = EINVAL;
        return false;
    }
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&spawn.actions, folder.c_str());
    std::vector<char*> args = argumentVector(argv);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, args[0], &spawn.actions, nullptr, args.data(), environ);
    // posix_spawnp returns its error instead of setting errno.
    if (error != 0) {
        errno = error;
        return false;
    }
    // Without a wait the finished child would stay a zombie.
    std::thread([pid] { waitFor(pid); }).detach();
    return true;
}

int runTool(const std::vector<std::string>& argv, std::string& output)
{
    output.clear();
    if (argv.empty())
        return -1;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 stays open in the child; O_CLOEXEC closes both originals there.
    posix_spawn_file_actions_adddup2(&spawn.actions, out[1], 1);
    posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);

    // The same environment in the "C" locale, so that the output can be parsed.
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANGUAGE=", 9) != 0)
            variables.emplace_back(*e);
    variables.emplace_back("LC_ALL=C");
    std::vector<char*> env = argumentVector(variables);

    std::vector<char*> args = argumentVector(argv);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, args[0], &spawn.actions, nullptr, args.data(), env.data());
    ::close(out[1]);
    if (error != 0) {
        ::close(out[0]);
        return -1;
    }
    char buffer[4096];
    for (;;) {
        // End of file arrives only because our own write end was closed above.
        ssize_t n = posix::retryOnSignal(-1, ::read, out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Beyond the limit it reads on and discards, or the child could block on a full pipe.
        if (output.size() < 64 * 1024)
            output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    return waitFor(pid);
}

} // namespace winapi::detail
