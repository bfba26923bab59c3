// Programs started directly (ShellExecuteExW) and their process handles.
#include "base/KernelObject.h"
#include "base/Text.h"
#include "files/ChildProcess.h"
#include "files/FileSystem.h"
#include "posix/Retry.h"
#include "winapi/kernel32.h"
#include "winapi/shell32.h"

#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed unchanged to the spawn calls below, so a child inherits this process's environment as it
// is at that moment.
extern char** environ;

namespace winapi {
namespace detail {
namespace {

// Signalled once the child has ended. Fields under waitMutex(). The child is
// reaped only after `exited` is set, so while it is false the pid cannot
// name another process and a kill reaches the child.
class Process : public Waitable {
public:
    explicit Process(pid_t id) : pid(id) {}
    bool isSignaled(DWORD) override { return exited; }

    // Constant, so reap() and GetProcessId read it without the lock.
    const pid_t pid;
    bool exited = false;
    // Set by TerminateProcess; it makes reap() report `terminateCode` in place of the status the
    // signal left.
    bool terminated = false;
    DWORD terminateCode = 0;
    // Stays STILL_ACTIVE until reap() records the end, which is what GetExitCodeProcess hands out
    // for a running child.
    DWORD exitCode = STILL_ACTIVE;
};

// A normal exit keeps its status, so exit(3) gives 3. Death by a signal gives 128 plus its number,
// as shells report it: SIGKILL (9) becomes 137.
DWORD exitCodeOf(const siginfo_t& info)
{
    if (info.si_code == CLD_EXITED)
        return static_cast<DWORD>(info.si_status);
    return 128u + static_cast<DWORD>(info.si_status);
}

// Blocks until the child ends, so it runs on a detached thread of its own. The shared pointer
// keeps the object alive there even when no handle refers to it.
void reap(const std::shared_ptr<Process>& process)
{
    siginfo_t info{};
    // WNOWAIT leaves the ended child as a zombie, so its pid stays taken until `exited` is set.
    // Reaping it here would let the system reuse the pid while TerminateProcess could still signal
    // it.
    if (posix::retryOnSignal(-1, ::waitid, P_PID, static_cast<id_t>(process->pid), &info,
                             WEXITED | WNOWAIT) != 0) {
        // When the wait itself fails the status is unknown. The child then counts as killed (137),
        // so that waiters still wake up instead of hanging.
        info.si_code = CLD_KILLED;
        info.si_status = SIGKILL;
    }
    {
        std::lock_guard lock(Waitable::waitMutex());
        // Written before `exited` under the same lock, so nobody who sees the process ended can
        // still read STILL_ACTIVE.
        process->exitCode = process->terminated ? process->terminateCode : exitCodeOf(info);
        process->exited = true;
    }
    Waitable::notifyWaiters();
    // This second wait frees the zombie and its pid. The status is dropped because `info` already
    // supplied the exit code.
    int status = 0;
    posix::retryOnSignal(-1, ::waitpid, process->pid, &status, 0);
}

// Only `text` is lowered, so `tail` must be given in lower case: "A.EXE" ends with ".exe", but
// nothing containing capitals would match a capital tail.
bool endsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        auto a = static_cast<unsigned char>(text[text.size() - tail.size() + i]);
        if (std::tolower(a) != tail[i])
            return false;
    }
    return true;
}

// The regular-file test is needed because folders usually pass X_OK too. stat follows links, so a
// link to a program counts.
bool isExecutable(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The executable a name stands for, or empty.
std::string executableFor(const std::string& file)
{
    // The name as given wins; only then is a Windows-style suffix dropped, so "bin/tool.exe" can
    // start "bin/tool". PATH is not searched, and a relative name is checked against the current
    // folder.
    if (isExecutable(file))
        return file;
    if (endsWithNoCase(file, ".exe")) {
        std::string bare = file.substr(0, file.size() - 4);
        if (isExecutable(bare))
            return bare;
    }
    return {};
}

// Runs of spaces yield no empty words: "a  b " gives "a" and "b". Text that is empty or all spaces
// gives an empty list.
std::vector<std::string> splitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // word is collected.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Widened to pointer size first, as the code travels in a handle. By the shell's convention values
// above 32 mean success, so 42 is success and the SE_ERR codes are failures.
HINSTANCE result(INT code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
}

// A document opened as ShellExecuteW does, the opener's process handed out:
// its exit code says whether it found a program for the file.
BOOL openWatched(LPSHELLEXECUTEINFOW info)
{
    int error = 0;
    const std::vector<std::vector<std::string>> openers =
        desktopOpeners(info->lpVerb, info->lpFile, info->lpParameters, error);
    // No openers means the request was refused before anything started, and `error` holds the
    // reason, either an SE_ERR code or a system error.
    if (openers.empty()) {
        info->hInstApp = result(error);
        SetLastError(error == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : static_cast<DWORD>(error));
        return FALSE;
    }
    std::string folder = info->lpDirectory && *info->lpDirectory ? toUtf8(info->lpDirectory) : std::string();
    int spawnError = ENOENT;
    for (const std::vector<std::string>& opener : openers) {
        SpawnActions spawn;
        // The opener gets an empty standard input, and the next action closes descriptors from 3
        // up, so it keeps nothing of ours open but output and error.
        posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&spawn.actions, folder.c_str());
        std::vector<char*> argv = argumentVector(opener);
        pid_t pid = 0;
        // The opener is a bare tool name, so the variant that searches PATH is used. It returns
        // the error number rather than setting errno.
        spawnError = ::posix_spawnp(&pid, argv[0], &spawn.actions, nullptr, argv.data(), environ);
        if (spawnError != 0)
            continue;
        auto process = std::make_shared<Process>(pid);
        std::thread([process] { reap(process); }).detach();
        // Registered without looking at the mask, since the caller comes here only when
        // SEE_MASK_NOCLOSEPROCESS is set.
        info->hProcess = registerHandle(process);
        info->hInstApp = result(42);
        SetLastError(NO_ERROR);
        return TRUE;
    }
    // Judged by the last opener tried: if that tool is not installed, the file counts as having no
    // program.
    const bool missing = spawnError == ENOENT;
    info->hInstApp = result(missing ? SE_ERR_NOASSOC : SE_ERR_ACCESSDENIED);
    SetLastError(missing ? ERROR_NO_ASSOCIATION : ERROR_ACCESS_DENIED);
    return FALSE;
}

} // namespace
} // namespace detail

// Takes one of three routes: a name that resolves to an executable is spawned here, a document
// whose process is wanted goes to openWatched, and another document goes to ShellExecuteW. A FALSE
// return comes with the last error set.
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info)
{
    using namespace detail;
    if (!info || info->cbSize < sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared before anything can fail, so the caller finds a handle here only if one was
    // registered.
    info->hProcess = nullptr;
    if (!info->lpFile || !*info->lpFile) {
        info->hInstApp = result(ERROR_FILE_NOT_FOUND);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string program = executableFor(toUtf8(info->lpFile));
    if (program.empty() && (info->fMask & SEE_MASK_NOCLOSEPROCESS))
        return openWatched(info);
    if (program.empty()) {
        info->hInstApp = ShellExecuteW(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters,
                                       info->lpDirectory, info->nShow);
        // ShellExecuteW reports through its return value, so a code of 32 or less is turned into
        // FALSE and a last error.
        auto code = static_cast<INT>(reinterpret_cast<INT_PTR>(info->hInstApp));
        if (code <= 32) {
            SetLastError(code == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : static_cast<DWORD>(code));
            return FALSE;
        }
        return TRUE;
    }
    std::string verb = info->lpVerb ? toUtf8(info->lpVerb) : std::string();
    if (!verb.empty() && verb != "open") {
        info->hInstApp = result(SE_ERR_NOASSOC);
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }

    // The resolved path becomes argv[0], and the parameters follow as separate words.
    std::vector<std::string> words{program};
    if (info->lpParameters)
        for (std::string& word : splitAtBlanks(toUtf8(info->lpParameters)))
            words.push_back(std::move(word));
    std::vector<char*> argv = argumentVector(words);

    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    // Beyond the stand-in's own close-on-exec descriptors, nothing that
    // others opened without the flag reaches the child either.
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);
    std::string folder = info->lpDirectory && *info->lpDirectory ? toUtf8(info->lpDirectory) : std::string();
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&spawn.actions, folder.c_str());
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
    if (error != 0) {
        DWORD code = errorFromErrno(error, program);
        // `hInstApp` must stay at 32 or below to read as a failure, so a larger code is replaced
        // by SE_ERR_ACCESSDENIED there, while the last error keeps the real one.
        info->hInstApp = result(static_cast<INT>(code <= 32 ? code : SE_ERR_ACCESSDENIED));
        SetLastError(code);
        return FALSE;
    }
    auto process = std::make_shared<Process>(pid);
    // Started even when no handle is wanted, since otherwise the ended child would remain a
    // zombie.
    std::thread([process] { reap(process); }).detach();
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = registerHandle(process);
    info->hInstApp = result(42);
    SetLastError(NO_ERROR);
    return TRUE;
}

// Still answers after the child has ended, because the pid is kept in the object. Zero means the
// handle is not a process.
DWORD GetProcessId(HANDLE handle)
{
    auto process = detail::lookupHandleAs<detail::Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(process->pid);
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode)
{
    auto process = detail::lookupHandleAs<detail::Process>(handle);
    if (!process || !exitCode) {
        // A bad handle is reported ahead of a null `exitCode`.
        SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(detail::Waitable::waitMutex());
    *exitCode = process->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    auto process = detail::lookupHandleAs<detail::Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Held through the kill, so reap() cannot mark the child ended and free its pid between the
    // test and the signal.
    std::lock_guard lock(detail::Waitable::waitMutex());
    if (process->exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The first call decides the code: terminating with 1 and then with 2 still reports 1.
    if (!process->terminated) {
        process->terminated = true;
        process->terminateCode = exitCode;
    }
    ::kill(process->pid, SIGKILL);
    // Returns without waiting for the end; until reap() has noted it, GetExitCodeProcess still
    // gives STILL_ACTIVE.
    return TRUE;
}

} // namespace winapi
