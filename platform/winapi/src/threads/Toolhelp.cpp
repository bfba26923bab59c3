/*
 * Lists the running processes from /proc and hands them out one at a time.
 * CreateToolhelp32Snapshot reads everything once, sorts it by process id and registers the result
 * as a handle; Process32FirstW and Process32NextW both go through nextProcess, which moves a
 * cursor kept in the snapshot. Processes that start or end later do not change an existing
 * snapshot.
 */
#include "base/KernelObject.h"
#include "base/Text.h"
#include "winapi/kernel32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

// The list is complete before the handle exists and is only read afterwards; the mutex is for the
// cursor, which callers sharing the handle advance together.
class ProcessSnapshot : public KernelObject {
public:
    std::vector<PROCESSENTRY32W> processes;
    std::size_t next = 0;
    std::mutex mutex;
};

std::string readLink(const std::string& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminator and cuts long targets silently, so a completely filled buffer
    // counts as failure, like an error, and gives an empty string.
    return length > 0 && static_cast<std::size_t>(length) < sizeof target ? std::string(target, length)
                                                                          : std::string();
}

// One process from /proc/<pid>; false when it has gone or cannot be read.
bool readProcess(const std::string& pid, PROCESSENTRY32W& entry)
{
    std::ifstream statFile("/proc/" + pid + "/stat");
    std::string stat;
    if (!std::getline(statFile, stat))
        return false;
    // "pid (comm) state ppid ...": the command may hold spaces and ')'.
    const std::size_t open = stat.find('(');
    // Searched from the end, so "42 (a) b) S 1" yields the command "a) b".
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::string command = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    unsigned long parent = 0;
    fields >> state >> parent;
    std::string skipped;
    // State and parent were fields 3 and 4; skipping 15 more passes fields 5 to 19.
    for (int i = 0; i < 15 && fields >> skipped; ++i) { // up to num_threads, field 20
    }
    long threads = 0;
    fields >> threads;

    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10));
    entry.th32ParentProcessID = static_cast<DWORD>(parent);
    entry.cntThreads = static_cast<DWORD>(threads > 0 ? threads : 0);
    entry.pcPriClassBase = 8; // normal

    // The program file's name where we may read it, else the command name.
    std::string exe = readLink("/proc/" + pid + "/exe");
    // Linux appends this to the link once the program file has been removed; without the cut it
    // would end up in the reported name.
    const std::string deleted = " (deleted)";
    if (exe.ends_with(deleted))
        exe.resize(exe.size() - deleted.size());
    // With no slash in the path, rfind gives npos and npos + 1 wraps to 0, which keeps the whole
    // string.
    const std::string name = exe.empty() ? command : exe.substr(exe.rfind('/') + 1);
    const std::u16string wide = toUtf16(name);
    // Leaves one unit free, so the zeroed entry keeps its terminator.
    const std::size_t units = std::min<std::size_t>(wide.size(), std::size(entry.szExeFile) - 1);
    std::memcpy(entry.szExeFile, wide.data(), units * sizeof(WCHAR));
    return true;
}

BOOL nextProcess(HANDLE handle, PROCESSENTRY32W* entry, bool first)
{
    auto snapshot = lookupHandleAs<ProcessSnapshot>(handle);
    if (!snapshot) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller must set dwSize before each call, as in Windows.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    std::lock_guard lock(snapshot->mutex);
    if (first)
        snapshot->next = 0;
    // The cursor stays at the end, so further calls keep failing until Process32FirstW resets it.
    if (snapshot->next >= snapshot->processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // The copy overwrites the whole entry, so the caller's own size is saved and put back.
    const DWORD size = entry->dwSize;
    *entry = snapshot->processes[snapshot->next++];
    entry->dwSize = size;
    return TRUE;
}

} // namespace
} // namespace detail

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (flags != TH32CS_SNAPPROCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<detail::ProcessSnapshot>();
    while (dirent* item = ::readdir(proc)) {
        const std::string name = item->d_name;
        // Only names made entirely of digits are processes; /proc holds other entries too.
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        PROCESSENTRY32W entry;
        // A process that ends between the listing and this read is simply left out.
        if (detail::readProcess(name, entry))
            snapshot->processes.push_back(entry);
    }
    ::closedir(proc);
    std::sort(
        snapshot->processes.begin(), snapshot->processes.end(),
        [](const PROCESSENTRY32W& a, const PROCESSENTRY32W& b) { return a.th32ProcessID < b.th32ProcessID; });
    return detail::registerHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry)
{
    return detail::nextProcess(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry)
{
    return detail::nextProcess(snapshot, entry, false);
}

} // namespace winapi
