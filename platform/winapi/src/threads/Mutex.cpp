#include "threads/MutexOwnership.h"

#include "base/KernelObject.h"
#include "base/Text.h"
#include "winapi/kernel32.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

class Mutex;

// The mutexes a thread has owned; checked when the thread ends.
struct OwnedMutexes {
    DWORD tid = currentThreadId();
    std::vector<std::weak_ptr<Mutex>> mutexes;
    ~OwnedMutexes() { abandonAll(); }
    void abandonAll();
};

OwnedMutexes& ownedMutexes()
{
    thread_local OwnedMutexes owned;
    return owned;
}

// State under Waitable::waitMutex(). A named mutex also holds an flock on its
// lock file while some thread of this process owns it (or a wait has just
// found it free); other processes see it as owned then. A wait for all of
// several objects that finds the mutex free but another object not signalled
// keeps the file lock until the mutex is next owned and released here. Lock
// files stay in the folder: removing one could split waiters between two files.
class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
public:
    Mutex(std::string name, int lockFile) : m_name(std::move(name)), m_lockFile(lockFile) {}
    ~Mutex() override;

    bool isSignaled(DWORD tid) override
    {
        if (m_owner == tid)
            return true;
        if (m_owner != 0)
            return false;
        if (m_lockFile < 0 || m_fileLocked)
            return true;
        m_fileLocked = ::flock(m_lockFile, LOCK_EX | LOCK_NB) == 0;
        return m_fileLocked;
    }

    DWORD acquire(DWORD tid) override
    {
        if (m_owner == tid) {
            ++m_count;
            return WAIT_OBJECT_0;
        }
        m_owner = tid;
        m_count = 1;
        remember();
        if (m_abandoned) {
            m_abandoned = false;
            return WAIT_ABANDONED;
        }
        return WAIT_OBJECT_0;
    }

    bool needsPolling() const override { return m_lockFile >= 0; }

    // Under waitMutex(). False when `tid` is not the owner.
    bool release(DWORD tid)
    {
        if (m_owner != tid || m_count == 0)
            return false;
        if (--m_count == 0)
            free();
        return true;
    }

    // Under waitMutex().
    void abandonBy(DWORD tid)
    {
        if (m_owner != tid)
            return;
        m_count = 0;
        m_abandoned = true;
        free();
    }

    DWORD owner() const { return m_owner; }

private:
    void free()
    {
        m_owner = 0;
        if (m_fileLocked) {
            ::flock(m_lockFile, LOCK_UN);
            m_fileLocked = false;
        }
    }

    void remember()
    {
        auto& owned = ownedMutexes().mutexes;
        std::erase_if(owned, [](const std::weak_ptr<Mutex>& m) {
            auto locked = m.lock();
            return !locked || locked->owner() != ownedMutexes().tid;
        });
        owned.push_back(weak_from_this());
    }

    std::string m_name; // empty for an unnamed mutex
    int m_lockFile;     // -1 for an unnamed mutex
    bool m_fileLocked = false;
    DWORD m_owner = 0;
    DWORD m_count = 0;
    bool m_abandoned = false;
};

void OwnedMutexes::abandonAll()
{
    bool changed = false;
    {
        std::lock_guard lock(Waitable::waitMutex());
        for (auto& weak : mutexes) {
            if (auto m = weak.lock()) {
                changed = changed || m->owner() == tid;
                m->abandonBy(tid);
            }
        }
        mutexes.clear();
    }
    if (changed)
        Waitable::notifyWaiters();
}

// One object per name in this process.
struct NameTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<Mutex>> mutexes;
};

NameTable& names()
{
    static NameTable* t = new NameTable;
    return *t;
}

Mutex::~Mutex()
{
    if (m_lockFile >= 0)
        ::close(m_lockFile);
    if (!m_name.empty()) {
        NameTable& t = names();
        std::lock_guard lock(t.mutex);
        auto it = t.mutexes.find(m_name);
        if (it != t.mutexes.end() && it->second.expired())
            t.mutexes.erase(it);
    }
}

std::uint64_t fnv1a(const std::string& text, std::uint64_t seed)
{
    std::uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// A file name that cannot leave the runtime folder: letters, digits, '-' and
// '_' stay, every other byte becomes "%XX"; long names are hashed.
std::string lockFileName(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    if (escaped.size() > 180) {
        char digest[40];
        std::snprintf(digest, sizeof digest, "#%016llx%016llx",
                      static_cast<unsigned long long>(fnv1a(name, 0xCBF29CE484222325ull)),
                      static_cast<unsigned long long>(fnv1a(name, 0x84222325CBF29CE4ull)));
        escaped = digest;
    }
    return "mutex-" + escaped + ".lock";
}

DWORD errorFromErrno(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// The named object, made when new; null with the last error set on failure.
std::shared_ptr<Mutex> openNamed(const std::string& name, bool& existed)
{
    NameTable& t = names();
    std::lock_guard lock(t.mutex);
    auto& slot = t.mutexes[name];
    if (auto existing = slot.lock()) {
        existed = true;
        return existing;
    }
    existed = false;
    const std::string folder = runtimeFolder();
    if (folder.empty())
        return nullptr; // runtimeFolder set the error
    const std::string path = folder + lockFileName(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(errorFromErrno(errno));
        return nullptr;
    }
    auto mutex = std::make_shared<Mutex>(name, fd);
    slot = mutex;
    return mutex;
}

} // namespace

void abandonMutexesOfCurrentThread()
{
    ownedMutexes().abandonAll();
}

} // namespace detail

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    std::shared_ptr<detail::Mutex> mutex;
    bool existed = false;
    const std::string utf8 = name ? detail::toUtf8(name) : std::string();
    if (utf8.empty()) {
        mutex = std::make_shared<detail::Mutex>(std::string(), -1);
    } else {
        mutex = detail::openNamed(utf8, existed);
        if (!mutex)
            return nullptr;
    }
    if (initialOwner && !existed) { // an existing mutex ignores the flag
        const DWORD tid = detail::currentThreadId();
        std::lock_guard lock(detail::Waitable::waitMutex());
        if (mutex->isSignaled(tid))
            mutex->acquire(tid);
    }
    HANDLE handle = detail::registerHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = detail::lookupHandleAs<detail::Mutex>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool released;
    {
        std::lock_guard lock(detail::Waitable::waitMutex());
        released = mutex->release(detail::currentThreadId());
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    detail::Waitable::notifyWaiters();
    return TRUE;
}

} // namespace winapi
