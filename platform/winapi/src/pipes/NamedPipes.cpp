// Named pipes. Every name served by this process has one listening socket and
// one accept thread (a Listener), shared by the name's instances. A client
// connects, sends one request byte and gets one reply byte:
//   'O' (open)  -> 'M' or 'Y' (taken by a free instance of a message-type or
//                  byte-type pipe; the socket then carries the messages), 'B' (busy)
//   'Q' (query) -> 'F' (an instance is free) or 'B'; the socket is closed.
// Peers running as another user are dropped without a reply. The accept thread
// waits for the requests of all connected peers at once, each for a short
// deadline, so a peer that stays silent holds up no other.

#include "pipes/PipeClient.h"
#include "pipes/PipeEnd.h"
#include "pipes/PipeName.h"
#include "posix/Retry.h"

#include "winapi/kernel32.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace winapi {
namespace detail {

// Marks an overlapped operation as finished, for transfers as well as for pending connects.
void completeOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes)
{
    // The event is read first: once Internal changed, the caller may free the record.
    HANDLE event = overlapped->hEvent;
    // The byte count is stored before the status, because GetOverlappedResult reads the count as
    // soon as the status is no longer pending.
    std::atomic_ref<ULONG_PTR>(overlapped->InternalHigh).store(bytes);
    std::atomic_ref<ULONG_PTR>(overlapped->Internal).store(error);
    if (event)
        SetEvent(event);
}

namespace {

// The end of a read or write: reports `count` through `done` and `overlapped`
// and leaves the last error as the transfer set it.
BOOL finishTransfer(BOOL ok, DWORD count, DWORD* done, OVERLAPPED* overlapped)
{
    // Saved before completeOverlapped runs, since SetEvent may change the last error, and put back
    // at the end. After a success the last error is 0.
    DWORD error = ok ? 0 : GetLastError();
    if (done)
        *done = count;
    if (overlapped)
        completeOverlapped(overlapped, error, count);
    SetLastError(error);
    return ok;
}

} // namespace

// The transfer runs in the calling thread even when an OVERLAPPED is given, so the record is
// complete on return and the result is the real one, not ERROR_IO_PENDING. The local shared
// pointer keeps the socket alive if another thread disconnects the pipe during the read. When
// connectedSocket gives null it has set the last error.
BOOL PipeEnd::read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    DWORD count = 0;
    BOOL ok = FALSE;
    if (!buffer && size > 0)
        SetLastError(ERROR_INVALID_PARAMETER);
    else if (auto socket = connectedSocket(false))
        ok = socket->read(buffer, size, &count, m_messageRead.load());
    return finishTransfer(ok, count, done, overlapped);
}

// Mirrors read, but asks for the socket with write access.
BOOL PipeEnd::write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    DWORD count = 0;
    BOOL ok = FALSE;
    if (!buffer && size > 0)
        SetLastError(ERROR_INVALID_PARAMETER);
    else if (auto socket = connectedSocket(true))
        ok = socket->write(buffer, size, &count);
    return finishTransfer(ok, count, done, overlapped);
}

// Peeking needs read access, as read does, and honours the current read mode.
BOOL PipeEnd::peek(void* buffer, DWORD size, DWORD* copied, DWORD* total, DWORD* leftInMessage)
{
    auto socket = connectedSocket(false);
    return socket ? socket->peek(buffer, size, copied, total, leftInMessage, m_messageRead.load()) : FALSE;
}

// Gives 0 when the end is not connected or may not read.
std::size_t PipeEnd::receiveBufferCapacity()
{
    auto socket = connectedSocket(false);
    return socket ? socket->bufferCapacity() : 0;
}

// PIPE_NOWAIT is refused, and so is message reading on a byte-type pipe, which has no message
// boundaries. The byte read mode is the absence of the message flag, so a mode of 0 selects it.
BOOL PipeEnd::setReadMode(DWORD mode)
{
    if ((mode & PIPE_NOWAIT) || ((mode & PIPE_READMODE_MESSAGE) && !m_messageType)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_messageRead = (mode & PIPE_READMODE_MESSAGE) != 0;
    return TRUE;
}

namespace {

constexpr char requestOpen = 'O';
constexpr char requestQuery = 'Q';
constexpr char replyMessagePipe = 'M';
constexpr char replyBytePipe = 'Y';
constexpr char replyBusy = 'B';
constexpr char replyFree = 'F';

// How long a connected peer has to send its request. The accept thread serves
// other peers meanwhile, so a silent one delays nobody.
constexpr int handshakeDeadlineMs = 2000;
// Peers whose request is awaited at once; one more ends the oldest wait.
constexpr std::size_t maxPendingHandshakes = 64;
// How long a client waits for the reply (failure guard: the server answers at once).
constexpr int replyTimeoutMs = 5000;

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The terminator must fit too: with the 108 bytes that Linux provides, the longest path has
    // 107 characters.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Used by the client to check the server, as the accept thread checks the client. Credentials that
// cannot be read count as another user.
bool sameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

class PipeInstance;

// Serves one pipe name. Each PipeInstance holds a shared pointer to it, while it knows the
// instances by raw pointer. Where both mutexes are needed, the registry's is taken before this
// one. stop() must be called without this mutex, because it joins the accept thread, which takes
// it in serve().
class Listener {
public:
    // Binds the socket of `path` and starts the accept thread; null with the
    // last error set.
    static std::shared_ptr<Listener> create(const std::string& path, DWORD maxInstances, bool messageType);
    ~Listener() { stop(); }

    // Ends the accept thread, closes the socket and removes its file.
    void stop();

    const std::string path;
    const DWORD maxInstances;
    const bool messageType;
    std::mutex mutex; // the instance list and every instance's connection state
    // Signalled when an instance is connected, disconnected, cancelled or destroyed; blocking
    // connects and waitOverlapped sleep on it.
    std::condition_variable changed;
    std::vector<PipeInstance*> instances; // in creation order; each removes itself

private:
    Listener(std::string socketPath, DWORD max, bool type)
        : path(std::move(socketPath)), maxInstances(max), messageType(type)
    {
    }
    void run();
    // Answers the request of a peer whose socket turned readable and closes
    // the socket unless an instance took it; true when no request is there yet.
    bool serve(int fd, pid_t peer);

    int m_fd = -1;
    // An eventfd that stop() writes to, which ends the accept thread's poll.
    int m_wakeFd = -1;
    // With m_inode this identifies the socket file we created, so stop() does not remove a file
    // that has since taken the same path. An m_inode of 0 means that we have none.
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::thread m_thread;
};

// The listeners by socket path. Instances are added and removed under its
// mutex, so a name's listener starts and stops with its first and last instance.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Listener>> listeners;
};

Registry& registry()
{
    static Registry* r = new Registry; // outlives every static destructor
    return *r;
}

// A new instance starts as Listening and can take a client before ConnectNamedPipe is called.
// attach() moves it to Connected, disconnect() to Disconnected, and connect() back to Listening.
enum class State { Listening, Connected, Disconnected };

// The server end of a pipe. Its state, socket, peer and pending connect are guarded by the
// listener's mutex, since the accept thread changes them through attach().
class PipeInstance : public PipeEnd {
public:
    PipeInstance(std::shared_ptr<Listener> listener, DWORD access, bool messageType, bool messageRead)
        : PipeEnd(messageType, messageRead), m_listener(std::move(listener)), m_access(access)
    {
    }
    ~PipeInstance() override;

    BOOL connect(OVERLAPPED* overlapped);
    BOOL disconnect();
    BOOL clientProcessId(ULONG* pid);
    void waitOverlapped(OVERLAPPED* overlapped);
    void cancel();

    // Under the listener's mutex, by the accept thread.
    bool takesClient() const { return m_state == State::Listening; }
    void attach(std::shared_ptr<PipeSocket> socket, pid_t peer);

protected:
    std::shared_ptr<PipeSocket> connectedSocket(bool forWriting) override;

private:
    // Keeps the listener alive until the destructor of the last instance has stopped it.
    const std::shared_ptr<Listener> m_listener;
    const DWORD m_access;
    State m_state = State::Listening;
    // Set while the state is Connected and null otherwise.
    std::shared_ptr<PipeSocket> m_socket;
    pid_t m_peer = 0;
    // The caller's record for an overlapped connect, not owned. It is non-null only while the
    // state is Listening, and there is one at a time.
    OVERLAPPED* m_pendingConnect = nullptr;
};

// The client end. It has its socket from the start and keeps it for life, so it needs no lock or
// state. It starts in byte read mode even on a message-type pipe; SetNamedPipeHandleState can
// change that.
class PipeClientEnd : public PipeEnd {
public:
    PipeClientEnd(std::shared_ptr<PipeSocket> socket, bool messageType)
        : PipeEnd(messageType, false), m_socket(std::move(socket))
    {
    }

protected:
    std::shared_ptr<PipeSocket> connectedSocket(bool) override { return m_socket; }

public:
    DWORD serverProcessId() const { return m_socket->peerProcessId(); }

private:
    const std::shared_ptr<PipeSocket> m_socket;
};

// Acquires socket, file and thread in that order. A failure on the way just returns null: the
// destructor calls stop(), which closes what is open and leaves the path alone while m_inode is
// still 0.
std::shared_ptr<Listener> Listener::create(const std::string& path, DWORD maxInstances, bool messageType)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    std::shared_ptr<Listener> listener(new Listener(path, maxInstances, messageType));
    listener->m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listener->m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (listener->m_fd < 0 || listener->m_wakeFd < 0) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    const auto* addr = reinterpret_cast<const sockaddr*>(&address);
    int bound = ::bind(listener->m_fd, addr, sizeof address);
    if (bound != 0 && errno == EADDRINUSE) {
        // A live server answers; a socket file left by a process that died does not.
        struct stat info {};
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = probe >= 0 && ::connect(probe, addr, sizeof address) == 0;
        // The file is removed only if the connect was refused and the path really is a socket. If
        // the probe failed for another reason, or the path is something else, the bind stays
        // failed and the caller gets ERROR_ACCESS_DENIED.
        bool stale =
            !live && errno == ECONNREFUSED && ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
        if (probe >= 0)
            ::close(probe);
        if (stale && ::unlink(path.c_str()) == 0)
            bound = ::bind(listener->m_fd, addr, sizeof address);
    }
    struct stat file {};
    if (bound != 0 || ::listen(listener->m_fd, SOMAXCONN) != 0 || ::lstat(path.c_str(), &file) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    listener->m_device = file.st_dev;
    listener->m_inode = file.st_ino;
    // Started last, because run() uses the descriptors set above. A raw pointer is enough: stop()
    // joins the thread before the listener is gone.
    listener->m_thread = std::thread([raw = listener.get()] { raw->run(); });
    return listener;
}

// Can be called again, as the destructor does after an explicit stop: the thread is no longer
// joinable and both descriptors are -1.
void Listener::stop()
{
    if (m_thread.joinable()) {
        // An eventfd takes its counter as exactly eight bytes. The join comes before the
        // descriptors are closed, so the thread cannot poll a number that has been reused.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_fd >= 0) {
        struct stat info {};
        if (m_inode != 0 && ::lstat(path.c_str(), &info) == 0 && info.st_dev == m_device &&
            info.st_ino == m_inode)
            ::unlink(path.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
}

// Each round ends the waits that have expired, polls, serves the peers that turned readable and
// accepts at most one new peer. Further connections stay in the backlog, and poll reports them in
// the next round.
void Listener::run()
{
    using Clock = std::chrono::steady_clock;
    struct Handshake {
        int fd;
        pid_t peer;
        Clock::time_point deadline;
    };
    // Oldest first; all have the same deadline after their accept, so the
    // first one ends first.
    std::array<Handshake, maxPendingHandshakes> pending{};
    std::size_t count = 0;
    // Slot 0 is the wake descriptor, slot 1 the listening socket, and slot i + 2 belongs to
    // pending[i].
    std::array<pollfd, maxPendingHandshakes + 2> fds{};
    auto dropOldest = [&] {
        ::close(pending[0].fd);
        // Moving the rest down by one keeps the oldest first, on which the deadline checks depend.
        std::move(pending.begin() + 1, pending.begin() + count, pending.begin());
        --count;
    };
    for (;;) {
        const auto now = Clock::now();
        while (count > 0 && pending[0].deadline <= now)
            dropOldest();
        int timeout = -1;
        // Rounded up, since rounding down would wake the loop before the deadline: 1.2 ms left
        // gives a timeout of 2. With nobody pending the poll has no time limit.
        if (count > 0)
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(pending[0].deadline - now).count());
        fds[0] = {m_wakeFd, POLLIN, 0};
        fds[1] = {m_fd, POLLIN, 0};
        for (std::size_t i = 0; i < count; ++i)
            fds[i + 2] = {pending[i].fd, POLLIN, 0};
        if (posix::retryOnSignal(-1, ::poll, fds.data(), count + 2, timeout) < 0)
            break;
        if (fds[0].revents)
            break;
        // Closes the gaps in place: if the second of three peers is done, the third moves to slot
        // 1 and count becomes 2. Peers not kept need no close here, as serve() has closed or
        // handed over their socket.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!fds[i + 2].revents || serve(pending[i].fd, pending[i].peer))
                pending[kept++] = pending[i];
        }
        // New peers are added after this point, so the indices into fds still matched pending in
        // the loop above.
        count = kept;
        if (!(fds[1].revents & POLLIN))
            continue;
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
                ::close(fd);
                continue;
            }
            // Makes room at the cost of the peer that has waited longest.
            if (count == pending.size())
                dropOldest();
            pending[count++] = {fd, peer.pid, Clock::now() + std::chrono::milliseconds(handshakeDeadlineMs)};
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The connection is still in the backlog, so the main poll would return at once.
            // Waiting on the wake descriptor instead of sleeping lets stop() through without
            // delay.
            pollfd wake = {m_wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, 100) > 0)
                break; // out of descriptors: wait a little instead of spinning
        }
    }
    // Peers that have sent no request yet are cut off without a reply.
    for (std::size_t i = 0; i < count; ++i)
        ::close(pending[i].fd);
}

bool Listener::serve(int fd, pid_t peer)
{
    char request = 0;
    // Does not block even if poll reported the socket without data. A result of 0 means the peer
    // has closed, and it is handled like an unknown request.
    ssize_t n = posix::retryOnSignal(-1, ::recv, fd, &request, 1, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
    if (n != 1 || (request != requestOpen && request != requestQuery)) {
        ::close(fd);
        return false;
    }
    // Held from the choice of an instance until it is attached, so the instance can be neither
    // destroyed nor taken out of Listening in between.
    std::lock_guard lock(mutex);
    // The oldest instance that is listening gets the client.
    auto free =
        std::find_if(instances.begin(), instances.end(), [](PipeInstance* i) { return i->takesClient(); });
    // Examples: with no free instance both requests get 'B'; with one free, a query gets 'F' and
    // an open on a byte-type pipe gets 'Y'.
    char reply = free == instances.end()   ? replyBusy
                 : request == requestQuery ? replyFree
                 : messageType             ? replyMessagePipe
                                           : replyBytePipe;
    if (request == requestQuery || reply == replyBusy) {
        ::send(fd, &reply, 1, MSG_NOSIGNAL);
        ::close(fd);
        return false;
    }
    // Connected before the client hears of it, so the client's open returns
    // only once a connect on the server side is complete.
    try {
        (*free)->attach(std::make_shared<PipeSocket>(fd, messageType), peer);
    } catch (...) {
        ::close(fd); // out of memory: the client reads the end of the stream
        return false;
    }
    ::send(fd, &reply, 1, MSG_NOSIGNAL); // a client that already left finds a broken pipe
    // Wakes a blocking connect, which then sees the Connected state.
    changed.notify_all();
    return false;
}

// The registry's mutex is held throughout, so CreateNamedPipeW cannot add an instance to a
// listener that is being stopped. The accept thread does not take that mutex, so joining it here
// cannot deadlock.
PipeInstance::~PipeInstance()
{
    Registry& r = registry();
    std::lock_guard registryLock(r.mutex);
    {
        std::lock_guard lock(m_listener->mutex);
        std::erase(m_listener->instances, this);
        // Dropping our pointer would not be enough, because a read or write in another thread may
        // hold its own copy of it.
        if (m_socket)
            m_socket->shutdown();
        // A pending connect is dropped without touching its record, which the
        // caller may free once CloseHandle returned.
        m_pendingConnect = nullptr;
        m_listener->changed.notify_all();
    }
    // Readable without the listener's mutex, which must be free for stop(): the list changes only
    // under the registry's mutex, held here.
    if (m_listener->instances.empty()) {
        auto it = r.listeners.find(m_listener->path);
        if (it != r.listeners.end() && it->second == m_listener)
            r.listeners.erase(it);
        m_listener->stop();
    }
}

// Called by serve() with the listener's mutex held. The state is set before the pending connect is
// completed, so whoever its event wakes finds the instance connected.
void PipeInstance::attach(std::shared_ptr<PipeSocket> socket, pid_t peer)
{
    m_socket = std::move(socket);
    m_peer = peer;
    m_state = State::Connected;
    if (m_pendingConnect) {
        completeOverlapped(m_pendingConnect, 0, 0);
        m_pendingConnect = nullptr;
    }
}

// Gives a transfer its own reference to the socket, or null with the reason as last error. The
// lock covers just this lookup, so a long read does not hold up the accept thread or a disconnect.
std::shared_ptr<PipeSocket> PipeInstance::connectedSocket(bool forWriting)
{
    // The duplex access contains both bits and so passes for either direction.
    if (!(m_access & (forWriting ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::lock_guard lock(m_listener->mutex);
    switch (m_state) {
    case State::Connected:
        return m_socket;
    case State::Listening:
        SetLastError(ERROR_PIPE_LISTENING);
        return nullptr;
    case State::Disconnected:
        break;
    }
    SetLastError(ERROR_PIPE_NOT_CONNECTED);
    return nullptr;
}

// An overlapped connect is recorded and left to attach() to complete; without a record the call
// blocks. If a client has come first, it returns FALSE with ERROR_PIPE_CONNECTED, which for the
// caller means a usable connection.
BOOL PipeInstance::connect(OVERLAPPED* overlapped)
{
    std::unique_lock lock(m_listener->mutex);
    if (m_state == State::Connected) {
        // A client that has come and gone gives ERROR_NO_DATA; the instance must be disconnected
        // before it can take another.
        SetLastError(m_socket->peerGone() ? ERROR_NO_DATA : ERROR_PIPE_CONNECTED);
        return FALSE;
    }
    if (m_pendingConnect) {
        SetLastError(ERROR_PIPE_LISTENING);
        return FALSE;
    }
    // After a disconnect, this is what offers the instance to clients again.
    m_state = State::Listening;
    if (overlapped) {
        // The event is reset and the record marked pending before it becomes visible in
        // m_pendingConnect. The mutex is held all along, so attach() cannot complete it halfway.
        if (overlapped->hEvent)
            ResetEvent(overlapped->hEvent);
        std::atomic_ref<ULONG_PTR>(overlapped->InternalHigh).store(0);
        std::atomic_ref<ULONG_PTR>(overlapped->Internal).store(overlappedPending);
        m_pendingConnect = overlapped;
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    // Releases the mutex while it sleeps, which the accept thread needs to attach a client.
    m_listener->changed.wait(lock, [this] { return m_state != State::Listening; });
    if (m_state == State::Connected)
        return TRUE;
    SetLastError(ERROR_PIPE_NOT_CONNECTED);
    return FALSE;
}

// Fails while the instance is listening, so there is no pending connect to deal with here.
// Disconnecting twice succeeds.
BOOL PipeInstance::disconnect()
{
    std::lock_guard lock(m_listener->mutex);
    if (m_state == State::Listening) {
        SetLastError(ERROR_PIPE_LISTENING);
        return FALSE;
    }
    if (m_socket) {
        // Shut down first, because a transfer in another thread may keep the socket object alive
        // after the reset.
        m_socket->shutdown();
        m_socket.reset();
    }
    m_state = State::Disconnected;
    m_peer = 0;
    m_listener->changed.notify_all();
    return TRUE;
}

// The id is the one the kernel reported when the connection was accepted.
BOOL PipeInstance::clientProcessId(ULONG* pid)
{
    std::lock_guard lock(m_listener->mutex);
    if (m_state != State::Connected) {
        SetLastError(ERROR_PIPE_NOT_CONNECTED);
        return FALSE;
    }
    *pid = static_cast<ULONG>(m_peer);
    return TRUE;
}

// Sleeps until the connect is completed or cancelled. The second condition ends the wait for a
// record that is not, or no longer, pending on this instance, so the caller has to look at the
// status again.
void PipeInstance::waitOverlapped(OVERLAPPED* overlapped)
{
    std::unique_lock lock(m_listener->mutex);
    std::atomic_ref<ULONG_PTR> status(overlapped->Internal);
    m_listener->changed.wait(
        lock, [&] { return status.load() != overlappedPending || m_pendingConnect != overlapped; });
}

// Aborts a pending overlapped connect and nothing else. The instance stays Listening, so a client
// can still take it.
void PipeInstance::cancel()
{
    std::lock_guard lock(m_listener->mutex);
    if (m_pendingConnect) {
        completeOverlapped(m_pendingConnect, ERROR_OPERATION_ABORTED, 0);
        m_pendingConnect = nullptr;
        m_listener->changed.notify_all();
    }
}

// Connects to the pipe's socket and makes one request; the error code, or 0
// with the reply. For an accepted open, *fd keeps the connected socket.
DWORD askServer(const std::string& path, char request, char& reply, int* fd)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return ERROR_FILENAME_EXCED_RANGE;
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return ERROR_TOO_MANY_OPEN_FILES;
    DWORD error = 0;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A missing file and a refused connection both mean that nobody serves the name.
        error = errno == EAGAIN                     ? ERROR_PIPE_BUSY
                : errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED
                                                    : ERROR_FILE_NOT_FOUND;
    } else if (!sameUser(s)) {
        error = ERROR_ACCESS_DENIED;
    } else if (::send(s, &request, 1, MSG_NOSIGNAL) != 1) {
        error = ERROR_FILE_NOT_FOUND;
    } else {
        pollfd p = {s, POLLIN, 0};
        if (posix::retryOnSignal(-1, ::poll, &p, 1, replyTimeoutMs) <= 0)
            error = ERROR_PIPE_BUSY; // the serving process does not answer
        else if (::recv(s, &reply, 1, 0) != 1)
            error = ERROR_FILE_NOT_FOUND; // the name is going away
    }
    // A busy reply is no error here: the result is 0 and *fd stays untouched, which openPipeClient
    // reads as a busy pipe. Queries pass no fd, so their socket is closed below.
    if (error == 0 && fd && (reply == replyMessagePipe || reply == replyBytePipe)) {
        *fd = s;
        return 0;
    }
    ::close(s);
    return error;
}

// Widens each byte as Latin-1. Without the cast to unsigned char, a signed char 0xE9 would become
// 0xFFE9 instead of 0x00E9.
std::u16string fromCodePage(LPCSTR text)
{
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

} // namespace

bool isPipePath(LPCWSTR path)
{
    std::u16string name;
    return pipeNameOf(path, name);
}

// Asks the server for an instance and wraps the connected socket in a handle. The two unnamed
// arguments have no effect. The reply also tells the client whether the pipe carries messages.
HANDLE openPipeClient(LPCWSTR path, DWORD, DWORD)
{
    try {
        std::string socketPath = socketPathForPipe(path);
        if (socketPath.empty())
            return INVALID_HANDLE_VALUE;
        char reply = 0;
        int fd = -1;
        DWORD error = askServer(socketPath, requestOpen, reply, &fd);
        if (error == 0 && fd < 0)
            error = ERROR_PIPE_BUSY;
        if (error != 0) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        std::shared_ptr<PipeSocket> socket;
        // Until the PipeSocket exists nobody owns the descriptor, so a failed allocation has to
        // close it here.
        try {
            socket = std::make_shared<PipeSocket>(fd, reply == replyMessagePipe);
        } catch (...) {
            ::close(fd);
            throw;
        }
        HANDLE handle =
            registerHandle(std::make_shared<PipeClientEnd>(std::move(socket), reply == replyMessagePipe));
        SetLastError(NO_ERROR);
        return handle;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

} // namespace detail

using detail::PipeEnd;
using detail::PipeInstance;

// Adds an instance to the name's listener, starting one for the first. The unnamed arguments,
// among them the buffer sizes and the default timeout, have no effect.
HANDLE CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD, DWORD, DWORD,
                        LPSECURITY_ATTRIBUTES)
{
    const DWORD access = openMode & PIPE_ACCESS_DUPLEX;
    const bool messageType = (pipeMode & PIPE_TYPE_MESSAGE) != 0;
    const bool messageRead = (pipeMode & PIPE_READMODE_MESSAGE) != 0;
    if (!name || access == 0 || (pipeMode & PIPE_NOWAIT) || (messageRead && !messageType) ||
        maxInstances == 0 || maxInstances > PIPE_UNLIMITED_INSTANCES) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    try {
        std::string path = detail::socketPathForPipe(name);
        if (path.empty())
            return INVALID_HANDLE_VALUE;
        // Declared outside the locked block, and given its handle after it: the instance's
        // destructor takes the registry's mutex, so it must not run while this thread holds that.
        std::shared_ptr<PipeInstance> instance;
        {
            detail::Registry& r = detail::registry();
            // Held from the lookup until the instance is listed; otherwise the last other instance
            // could stop the listener in between.
            std::lock_guard lock(r.mutex);
            std::shared_ptr<detail::Listener> listener;
            auto it = r.listeners.find(path);
            bool created = it == r.listeners.end();
            if (!created) {
                listener = it->second;
                // The limit is that of the call that created the listener; later calls are
                // measured against it, whatever maximum they pass. Their pipe type has to match as
                // well.
                DWORD error =
                    (openMode & FILE_FLAG_FIRST_PIPE_INSTANCE) || listener->messageType != messageType
                        ? ERROR_ACCESS_DENIED
                    : listener->instances.size() >= listener->maxInstances ? ERROR_PIPE_BUSY
                                                                           : 0;
                if (error) {
                    SetLastError(error);
                    return INVALID_HANDLE_VALUE;
                }
            } else {
                listener = detail::Listener::create(path, maxInstances, messageType);
                if (!listener)
                    return INVALID_HANDLE_VALUE;
            }
            try {
                if (created)
                    r.listeners.emplace(path, listener);
                std::lock_guard instancesLock(listener->mutex);
                // Room is made first, so push_back cannot throw once the instance exists and the
                // handler below has no instance to take back.
                listener->instances.reserve(listener->instances.size() + 1);
                instance = std::make_shared<PipeInstance>(listener, access, messageType, messageRead);
                listener->instances.push_back(instance.get());
            } catch (...) {
                // A listener that was there before belongs to other instances and keeps running.
                // The lock on its list was released on leaving the try block, so stop() can join
                // the accept thread.
                if (created) {
                    r.listeners.erase(path);
                    listener->stop();
                }
                throw;
            }
        }
        return detail::registerHandle(std::move(instance));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

HANDLE CreateNamedPipeA(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                        DWORD inBufferSize, DWORD defaultTimeout, LPSECURITY_ATTRIBUTES security)
{
    // Checked here because fromCodePage reads the text before CreateNamedPipeW could reject a null
    // name.
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string wide;
    try {
        wide = detail::fromCodePage(name);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return CreateNamedPipeW(wide.c_str(), openMode, pipeMode, maxInstances, outBufferSize, inBufferSize,
                            defaultTimeout, security);
}

namespace {

// The server instance behind `pipe`, or null with the last error set.
std::shared_ptr<PipeInstance> serverInstance(HANDLE pipe)
{
    // The shared pointer keeps the object alive for the whole call, even if the handle is closed
    // during a blocking connect. A valid handle of another kind gives ERROR_INVALID_FUNCTION, an
    // unknown one ERROR_INVALID_HANDLE.
    auto object = detail::lookupHandle(pipe);
    auto instance = std::dynamic_pointer_cast<PipeInstance>(object);
    if (!instance)
        SetLastError(object ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return instance;
}

} // namespace

BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped)
{
    auto instance = serverInstance(pipe);
    return instance ? instance->connect(overlapped) : FALSE;
}

BOOL DisconnectNamedPipe(HANDLE pipe)
{
    auto instance = serverInstance(pipe);
    return instance ? instance->disconnect() : FALSE;
}

BOOL GetNamedPipeClientProcessId(HANDLE pipe, ULONG* clientProcessId)
{
    if (!clientProcessId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto instance = serverInstance(pipe);
    return instance ? instance->clientProcessId(clientProcessId) : FALSE;
}

BOOL GetNamedPipeServerProcessId(HANDLE pipe, ULONG* serverProcessId)
{
    if (!serverProcessId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Works on client ends; a server instance is refused as an invalid handle.
    auto end = detail::lookupHandleAs<detail::PipeClientEnd>(pipe);
    if (!end) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD pid = end->serverProcessId();
    if (pid == 0) {
        SetLastError(ERROR_PIPE_NOT_CONNECTED);
        return FALSE;
    }
    *serverProcessId = pid;
    return TRUE;
}

// Queries the server repeatedly until an instance is free or time runs out. A name that nobody
// serves fails at once instead of being waited for. Success reserves nothing: another client may
// take the instance before the caller opens it.
BOOL WaitNamedPipeW(LPCWSTR name, DWORD timeout)
{
    using Clock = std::chrono::steady_clock;
    try {
        std::string path = detail::socketPathForPipe(name);
        if (path.empty())
            return FALSE;
        const bool forever = timeout == NMPWAIT_WAIT_FOREVER;
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(timeout == NMPWAIT_USE_DEFAULT_WAIT ? 50 : timeout);
        for (;;) {
            char reply = 0;
            DWORD error = detail::askServer(path, detail::requestQuery, reply, nullptr);
            if (error == ERROR_FILE_NOT_FOUND) {
                SetLastError(error);
                return FALSE;
            }
            // Other outcomes, such as busy or access denied, lead to another attempt until the
            // deadline.
            if (error == 0 && reply == detail::replyFree)
                return TRUE;
            auto now = Clock::now();
            if (!forever && now >= deadline) {
                SetLastError(ERROR_SEM_TIMEOUT);
                return FALSE;
            }
            // The server cannot tell us when an instance becomes free: ask again shortly.
            auto pause = std::chrono::milliseconds(10);
            // Shortens the last sleep to what is left. The added millisecond makes up for the
            // rounding down: 3.4 ms left gives 3 + 1 = 4, which passes the deadline, and the pause
            // cannot become zero.
            if (!forever)
                pause =
                    std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                        std::chrono::milliseconds(1));
            std::this_thread::sleep_for(pause);
        }
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD bytesRead, LPDWORD totalBytesAvailable,
                   LPDWORD bytesLeftThisMessage)
{
    auto end = detail::lookupHandleAs<PipeEnd>(pipe);
    if (!end) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return end->peek(buffer, size, bytesRead, totalBytesAvailable, bytesLeftThisMessage);
}

BOOL SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD, LPDWORD)
{
    auto end = detail::lookupHandleAs<PipeEnd>(pipe);
    if (!end) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Without a mode there is nothing to change, and the call succeeds. The two unnamed arguments
    // are ignored.
    return mode ? end->setReadMode(*mode) : TRUE;
}

// Takes the outcome from the record itself, as completeOverlapped stored it; the handle is needed
// just to wait for an operation that is still pending.
BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait)
{
    if (!overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::atomic_ref<ULONG_PTR> status(overlapped->Internal);
    if (status.load() == detail::overlappedPending) {
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        // A server instance can wait without an event, on the listener's condition variable. Other
        // handles need the record's event.
        if (auto instance = detail::lookupHandleAs<PipeInstance>(handle)) {
            instance->waitOverlapped(overlapped);
        } else if (overlapped->hEvent) {
            // The status decides, not the event, which something else may have set.
            while (status.load() == detail::overlappedPending)
                if (WaitForSingleObject(overlapped->hEvent, INFINITE) == WAIT_FAILED)
                    return FALSE;
        } else {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (status.load() == detail::overlappedPending) {
            SetLastError(ERROR_OPERATION_ABORTED); // the handle was closed meanwhile
            return FALSE;
        }
    }
    // Stored even if the operation failed, so the caller learns how much was transferred before
    // the error.
    if (transferred)
        *transferred = static_cast<DWORD>(std::atomic_ref<ULONG_PTR>(overlapped->InternalHigh).load());
    DWORD error = static_cast<DWORD>(status.load());
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CancelIo(HANDLE handle)
{
    auto object = detail::lookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A pending connect is the one operation that outlives its call, since reads and writes finish
    // in theirs. Other valid handles therefore succeed with nothing to cancel.
    if (auto instance = std::dynamic_pointer_cast<PipeInstance>(object))
        instance->cancel();
    return TRUE;
}

} // namespace winapi
