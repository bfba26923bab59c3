// Folder listing. The names are read when the search starts, so deleting
// entries during the walk is safe; each entry is described (lstat) when it is
// handed out, and entries gone by then are skipped.
#include "base/KernelObject.h"
#include "base/Text.h"
#include "files/FileSystem.h"
#include "winapi/kernel32/files.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

// State of one search: an open folder, the names found at the start and the index of the next one.
// The object owns the descriptor and closes it when it is destroyed.
class FileSearch : public KernelObject {
public:
    FileSearch(int folder, std::vector<std::string> names) : m_folder(folder), m_names(std::move(names)) {}
    ~FileSearch() override { ::close(m_folder); }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // The next entry that still exists; false at the end.
    bool next(WIN32_FIND_DATAW& data)
    {
        // Threads that share a search handle take turns, so the index moves one entry at a time
        // and no name is handed out twice by a race.
        std::lock_guard lock(m_mutex);
        while (m_next < m_names.size()) {
            // The index advances before the test, so a name that cannot be examined is passed over
            // once and not tried again.
            const std::string& name = m_names[m_next++];
            struct stat st;
            // Going by the descriptor keeps the search in the opened folder even if that is
            // renamed or the current directory changes.
            if (::fstatat(m_folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                describe(name, st, data);
                return true;
            }
        }
        return false;
    }

    static void describe(const std::string& name, const struct stat& st, WIN32_FIND_DATAW& data)
    {
        // Later steps rely on the zeros: they end cFileName and leave the size at 0 for anything
        // but a regular file.
        std::memset(&data, 0, sizeof data);
        data.dwFileAttributes = attributesOf(st);
        data.ftCreationTime = fileTimeOf(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        data.ftLastAccessTime = fileTimeOf(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        data.ftLastWriteTime = fileTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            auto size = static_cast<ULONGLONG>(st.st_size);
            // A file of 5368709120 bytes gives high 1 and low 1073741824, as 1 * 2^32 + 1073741824
            // is the size.
            data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
        }
        std::u16string text = toUtf16(name);
        // One unit stays free for the terminator, so longer names are cut; text.copy adds none
        // itself.
        text.resize(std::min<std::size_t>(text.size(), MAX_PATH - 1));
        text.copy(data.cFileName, text.size());
    }

private:
    int m_folder;
    std::vector<std::string> m_names;
    std::size_t m_next = 0;
    std::mutex m_mutex;
};

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' any run, '?' any one byte of a name; ASCII letters match either case.
bool matches(const char* pattern, const char* name)
{
    // `star` is the last '*' seen and `resume` the place in the name where its run ends. On a
    // mismatch the run grows by one byte and matching restarts behind the star. For "*.txt" and
    // "a.b.txt" the run grows until it covers "a.b".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lowerAscii(*pattern) == lowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "abc*" accepts "abc"; anything else left in the
    // pattern means the name was too short.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

} // namespace
} // namespace detail

using namespace detail;

HANDLE FindFirstFileW(LPCWSTR patternPath, LPWIN32_FIND_DATAW data)
{
    std::string full;
    if (!posixPath(patternPath, full))
        return INVALID_HANDLE_VALUE;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
    std::string pattern = slash == std::string::npos ? full : full.substr(slash + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : errorFromErrno(errno, folder));
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    // A plain name needs no listing; the first next() tells whether it exists. It goes to the file
    // system as written, so the ASCII case folding of matches() does not apply.
    if (pattern.find_first_of("*?") == std::string::npos) {
        names.push_back(pattern);
    } else {
        // matches() would demand a dot, but on Windows "*.*" means all names, including one such
        // as "README".
        if (pattern == "*.*")
            pattern = "*";
        // closedir closes the descriptor it was given, so the listing works on a duplicate and fd
        // stays open for the fstatat calls.
        int listing = ::dup(fd);
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            DWORD error = errorFromErrno(errno, folder);
            ::close(fd);
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        while (dirent* entry = ::readdir(dir))
            if (matches(pattern.c_str(), entry->d_name))
                names.push_back(entry->d_name);
        ::closedir(dir);
    }

    // From here the search object owns fd, so the return below needs no close of its own.
    auto search = std::make_shared<FileSearch>(fd, std::move(names));
    // Fails when nothing matched and also when each matching entry vanished after the listing.
    if (!search->next(*data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(NO_ERROR);
    return registerHandle(search);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    auto search = lookupHandleAs<FileSearch>(find);
    if (!search)
        return fail(ERROR_INVALID_HANDLE);
    if (!data)
        return fail(ERROR_INVALID_PARAMETER);
    // At the end `data` keeps its old content, as only a found entry is written to it.
    if (!search->next(*data))
        return fail(ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // The type is checked before unregistering, so a handle of another kind is refused and stays
    // registered.
    if (!lookupHandleAs<FileSearch>(find) || !unregisterHandle(find))
        return fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

} // namespace winapi
