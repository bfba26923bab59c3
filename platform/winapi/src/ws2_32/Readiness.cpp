// select and the event calls of WS2_32, both over poll.
#include <poll.h>

#include "posix/Retry.h"
#include "winapi/winsock2.h"
#include "ws2_32/SocketState.h"

#include <climits>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace winapi {
namespace {

using ws2_32::checkStarted;
using ws2_32::descriptorOf;
using ws2_32::failFromErrno;
using ws2_32::failWith;

// The milliseconds of a Windows time-out for poll; -1 without one.
int pollTimeout(const timeval* timeout)
{
    if (!timeout)
        return -1;
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0)
        return 0;
    // Rounds up, so a short wait does not become a mere check: 1 s and 1500 µs give 1000 + 2 =
    // 1002 ms, and 500 µs give 1 ms. The sum is made in long long and then capped at INT_MAX.
    long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// A hang-up counts as readable because a receive then returns at once, with the end of the stream.
// poll reports POLLHUP and POLLERR even when they were not requested.
constexpr short kReadable = POLLIN | POLLHUP | POLLRDHUP;
constexpr short kWritable = POLLOUT | POLLERR | POLLHUP;
// A pending socket error is how poll shows a failed connect.
constexpr short kExceptional = POLLPRI | POLLERR;

// Keeps the entries of the set whose socket shows one of the conditions.
void keepReady(fd_set* set, const std::vector<::pollfd>& polled, short conditions, int& count)
{
    if (!set)
        return;
    // Compacts in place, which works because `kept` never passes `i`. Of sockets 5, 7 and 9 with 7
    // and 9 ready, the array starts with 7, 9 and fd_count becomes 2.
    u_int kept = 0;
    for (u_int i = 0; i < set->fd_count; ++i) {
        SOCKET s = set->fd_array[i];
        for (const ::pollfd& p : polled) {
            if (p.fd == descriptorOf(s)) {
                if (p.revents & conditions)
                    set->fd_array[kept++] = s;
                // One entry per descriptor is enough to look at, since select merges duplicates
                // before polling.
                break;
            }
        }
    }
    set->fd_count = kept;
    count += static_cast<int>(kept);
}

// What an event object records. Events live in a table, so a value that is
// no live event is refused instead of followed.
struct EventRecord {
    // INVALID_SOCKET means that the event is tied to no socket; waiting on it then fails.
    SOCKET socket = INVALID_SOCKET;
    long networkEvents = 0;
};

// Owns the records from WSACreateEvent to WSACloseEvent. The mutex guards the set and the fields
// of its records.
struct EventTable {
    std::mutex mutex;
    std::unordered_set<EventRecord*> events;
};

EventTable& eventTable()
{
    static EventTable* table = new EventTable;
    return *table;
}

// Translates the requested network events into a poll mask. A failed connect needs no bit of its
// own, as poll reports POLLERR unasked.
short pollEventsOf(long networkEvents)
{
    short events = 0;
    if (networkEvents & (FD_READ | FD_CLOSE | FD_ACCEPT))
        events |= POLLIN | POLLRDHUP;
    if (networkEvents & FD_OOB)
        events |= POLLPRI;
    if (networkEvents & (FD_WRITE | FD_CONNECT))
        events |= POLLOUT;
    return events;
}

} // namespace

// Detaches the socket from its events, which stay valid handles. Otherwise a record would keep a
// descriptor number that the system can give to another socket.
void ws2_32::forgetSocketEvents(SOCKET s)
{
    EventTable& table = eventTable();
    std::lock_guard lock(table.mutex);
    for (EventRecord* record : table.events) {
        if (record->socket == s) {
            record->socket = INVALID_SOCKET;
            record->networkEvents = 0;
        }
    }
}

// The first parameter is ignored. The sets are merged into one poll list and rewritten only after
// all checks have passed, so a failed call leaves them as they were.
int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout)
{
    if (!checkStarted())
        return SOCKET_ERROR;
    std::vector<::pollfd> polled;
    // Merges by descriptor: a socket in both the read and the write set gets one entry with
    // POLLIN, POLLRDHUP and POLLOUT. False means that a value cannot be a descriptor.
    auto add = [&](const fd_set* set, short events) -> bool {
        if (!set)
            return true;
        for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
            int fd = descriptorOf(set->fd_array[i]);
            if (fd < 0)
                return false;
            bool found = false;
            for (::pollfd& p : polled) {
                if (p.fd == fd) {
                    p.events |= events;
                    found = true;
                    break;
                }
            }
            if (!found)
                polled.push_back(::pollfd{fd, events, 0});
        }
        return true;
    };
    if (!add(readfds, POLLIN | POLLRDHUP) || !add(writefds, POLLOUT) || !add(exceptfds, POLLPRI))
        return failWith(WSAENOTSOCK);
    if (polled.empty())
        return failWith(WSAEINVAL); // as on Windows: nothing to wait for
    int ready = posix::retryOnSignal(-1, ::poll, polled.data(), static_cast<::nfds_t>(polled.size()),
                                     pollTimeout(timeout));
    if (ready < 0)
        return failFromErrno();
    for (const ::pollfd& p : polled) {
        // poll reports a descriptor that is not open as ready with POLLNVAL instead of failing, so
        // it has to be looked for.
        if (p.revents & POLLNVAL)
            return failWith(WSAENOTSOCK);
    }
    // Counts set entries, not sockets: one that is both readable and writable adds 2. After a
    // time-out no condition is set, so the sets are emptied and the result is 0.
    int count = 0;
    keepReady(readfds, polled, kReadable, count);
    keepReady(writefds, polled, kWritable, count);
    keepReady(exceptfds, polled, kExceptional, count);
    return count;
}

WSAEVENT WSACreateEvent()
{
    if (!checkStarted())
        return WSA_INVALID_EVENT;
    auto* record = new (std::nothrow) EventRecord;
    if (!record) {
        failWith(WSA_NOT_ENOUGH_MEMORY);
        return WSA_INVALID_EVENT;
    }
    EventTable& table = eventTable();
    std::lock_guard lock(table.mutex);
    table.events.insert(record);
    // The handle is the record's address, which the other calls look up in the table before they
    // follow it.
    return record;
}

int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents)
{
    if (!checkStarted())
        return SOCKET_ERROR;
    if (descriptorOf(s) < 0)
        return failWith(WSAENOTSOCK);
    u_long nonBlocking = 1;
    // A non-zero mask makes the socket non-blocking; a zero mask just ends the association and
    // leaves the mode alone.
    if (networkEvents != 0 && ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return SOCKET_ERROR;
    EventTable& table = eventTable();
    std::lock_guard lock(table.mutex);
    auto* record = static_cast<EventRecord*>(event);
    if (!table.events.count(record))
        return failWith(WSA_INVALID_HANDLE);
    record->socket = networkEvents != 0 ? s : INVALID_SOCKET;
    record->networkEvents = networkEvents;
    return 0;
}

BOOL WSAResetEvent(WSAEVENT event)
{
    if (!checkStarted())
        return FALSE;
    // Only the handle is checked. No signalled state is stored, because each wait asks poll
    // afresh, so there is nothing to clear.
    EventTable& table = eventTable();
    std::lock_guard lock(table.mutex);
    if (!table.events.count(static_cast<EventRecord*>(event))) {
        failWith(WSA_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WSACloseEvent(WSAEVENT event)
{
    if (!checkStarted())
        return FALSE;
    EventTable& table = eventTable();
    std::lock_guard lock(table.mutex);
    auto* record = static_cast<EventRecord*>(event);
    // Erasing compares the pointer by value, so an unknown handle is refused before anything is
    // dereferenced or deleted.
    if (!table.events.erase(record)) {
        failWith(WSA_INVALID_HANDLE);
        return FALSE;
    }
    delete record;
    return TRUE;
}

// Waits on exactly one event by polling its socket. The two BOOL parameters are ignored.
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL, DWORD timeout, BOOL)
{
    if (!checkStarted())
        return WSA_WAIT_FAILED;
    if (count != 1 || !events) {
        failWith(WSA_INVALID_PARAMETER);
        return WSA_WAIT_FAILED;
    }
    ::pollfd p{-1, 0, 0};
    {
        // The descriptor and mask are copied and the lock released before poll; a long wait would
        // otherwise block every other event call.
        EventTable& table = eventTable();
        std::lock_guard lock(table.mutex);
        auto* record = static_cast<EventRecord*>(events[0]);
        if (!table.events.count(record)) {
            failWith(WSA_INVALID_HANDLE);
            return WSA_WAIT_FAILED;
        }
        p.fd = descriptorOf(record->socket);
        p.events = pollEventsOf(record->networkEvents);
    }
    if (p.fd < 0) {
        // No socket (never associated, or closed since): nothing would set it.
        failWith(WSA_INVALID_PARAMETER);
        return WSA_WAIT_FAILED;
    }
    // WSA_INFINITE is tested first, as it is above INT_MAX and would otherwise be capped to a
    // finite wait. A time-out of 3000000000 becomes 2147483647.
    int ms = timeout == WSA_INFINITE ? -1 : static_cast<int>(timeout > INT_MAX ? INT_MAX : timeout);
    int ready = posix::retryOnSignal(-1, ::poll, &p, ::nfds_t{1}, ms);
    if (ready < 0) {
        failFromErrno();
        return WSA_WAIT_FAILED;
    }
    if (ready == 0)
        return WSA_WAIT_TIMEOUT;
    if (p.revents & POLLNVAL) {
        failWith(WSAENOTSOCK);
        return WSA_WAIT_FAILED;
    }
    return WSA_WAIT_EVENT_0;
}

} // namespace winapi
