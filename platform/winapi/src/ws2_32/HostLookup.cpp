// WSAAsyncGetHostByName: IPv4 host lookups on a small pool of worker
// threads, answered as posted window messages.
#include <netdb.h>
#include <sys/socket.h>

#include "winapi/user32.h"
#include "winapi/winsock2.h"
#include "ws2_32/SocketState.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace winapi {
namespace {

// Upper limit on detached lookup threads; further requests wait in the queue until one of these is
// free.
constexpr int kMaxWorkers = 4;
constexpr int kMaxAddresses = 16;
constexpr std::size_t kMaxNameLength = 255;
// An idle worker ends after this long without a request.
constexpr auto kIdleTime = std::chrono::seconds(5);

// One lookup from call to reply. The name is a copy, but `buffer` stays the caller's memory, so it
// must remain valid until the reply is posted or the request is cancelled.
struct Request {
    std::uintptr_t id = 0;
    HWND window = nullptr;
    UINT message = 0;
    std::string name;
    char* buffer = nullptr;
    int length = 0;
    HostLookupFunction lookup = nullptr;
};

// The mutex guards every field here. `workers` counts all running threads, `idle` just those
// waiting on `wake`.
struct LookupState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Request>> queue;
    // Queued and running requests; a request leaves when it is answered or
    // cancelled.
    std::unordered_map<std::uintptr_t, std::shared_ptr<Request>> live;
    int workers = 0;
    int idle = 0;
    // Starts at 1 because the id is returned as the handle, where null means failure.
    std::uintptr_t nextId = 1;
    HostLookupFunction lookup = nullptr;
};

LookupState& lookupState()
{
    static LookupState* state = new LookupState; // workers may outlive main
    return *state;
}

int codeOfLookupError(int error)
{
    switch (error) {
    case 0:
        return 0;
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
    case EAI_MEMORY:
        return WSAENOBUFS;
    // Whatever has no closer Winsock code, EAI_FAIL and EAI_SYSTEM among them, is reported as
    // unrecoverable.
    default:
        return WSANO_RECOVERY;
    }
}

// getaddrinfo for AF_INET stream sockets; the addresses in network order.
int systemLookup(const char* name, u_long* addresses, int capacity, int* count)
{
    ::addrinfo hints{};
    hints.ai_family = PF_INET;
    // Without a fixed socket type getaddrinfo may list the same address once per type, which would
    // fill the array with duplicates.
    hints.ai_socktype = ::SOCK_STREAM;
    ::addrinfo* found = nullptr;
    int error = ::getaddrinfo(name, nullptr, &hints, &found);
    *count = 0;
    if (error != 0) {
        return error;
    }
    for (::addrinfo* entry = found; entry && *count < capacity; entry = entry->ai_next) {
        if (entry->ai_family != PF_INET || entry->ai_addrlen < sizeof(::sockaddr_in)) {
            continue;
        }
        std::uint32_t address = reinterpret_cast<const ::sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        addresses[(*count)++] = address;
    }
    ::freeaddrinfo(found);
    // A successful lookup that left no usable IPv4 entry counts as "no data", so success implies
    // at least one address.
    return *count > 0 ? 0 : EAI_NODATA;
}

// The host entry as it will lie at `base`: the record, the empty alias list,
// the address list, the addresses, the name.
std::vector<char> layOutEntry(const char* base, const std::string& name, const u_long* addresses, int count)
{
    // Offsets serve twice: added to `data` they say where to write now, added to `base` they give
    // the pointers stored in the entry, valid once the bytes are copied there. With a 32-byte
    // hostent, 8-byte pointers, a 4-byte u_long, two addresses and a 9-character name, they are
    // 32, 40, 64 and 72, 82 bytes in all.
    const std::size_t aliasesAt = sizeof(hostent);
    const std::size_t listAt = aliasesAt + sizeof(char*);
    const std::size_t addressesAt = listAt + (count + 1) * sizeof(char*);
    const std::size_t nameAt = addressesAt + count * sizeof(u_long);
    // The zero fill also supplies the null pointers that end the alias list and the address list;
    // the loop below writes just `count` of the `count + 1` slots.
    std::vector<char> bytes(nameAt + name.size() + 1, 0);
    char* data = bytes.data();
    hostent entry{};
    entry.h_name = const_cast<char*>(base + nameAt);
    entry.h_aliases = reinterpret_cast<char**>(const_cast<char*>(base + aliasesAt));
    entry.h_addrtype = static_cast<short>(AF_INET);
    entry.h_length = 4;
    entry.h_addr_list = reinterpret_cast<char**>(const_cast<char*>(base + listAt));
    std::memcpy(data, &entry, sizeof(entry));
    for (int i = 0; i < count; ++i) {
        const char* address = base + addressesAt + i * sizeof(u_long);
        std::memcpy(data + listAt + i * sizeof(char*), &address, sizeof(address));
        std::memcpy(data + addressesAt + i * sizeof(u_long), &addresses[i], sizeof(u_long));
    }
    std::memcpy(data + nameAt, name.c_str(), name.size() + 1);
    return bytes;
}

// Runs the blocking lookup without the lock, then takes it to claim the request and deliver the
// result. The caller must not hold the mutex.
void answer(const Request& request)
{
    u_long addresses[kMaxAddresses];
    int count = 0;
    HostLookupFunction lookup = request.lookup ? request.lookup : &systemLookup;
    int code = codeOfLookupError(lookup(request.name.c_str(), addresses, kMaxAddresses, &count));
    // A replacement lookup may report success without addresses; systemLookup does not.
    if (code == 0 && count <= 0) {
        code = WSANO_DATA;
    }
    std::vector<char> entry;
    WORD size = 0;
    if (code == 0) {
        entry = layOutEntry(request.buffer, request.name, addresses, std::min(count, kMaxAddresses));
        // Set before the length check, so a WSAENOBUFS reply still tells the window how many bytes
        // are needed. The limits of 16 addresses and 255 name characters keep the size well within
        // a WORD.
        size = static_cast<WORD>(entry.size());
        if (static_cast<int>(entry.size()) > request.length) {
            code = WSAENOBUFS;
        }
    }
    LookupState& state = lookupState();
    std::lock_guard lock(state.mutex);
    // Whoever erases the id owns the outcome. Copying and posting under the same lock means that
    // after a successful cancel the buffer is not written and no message is posted.
    if (state.live.erase(request.id) == 0) {
        return; // cancelled
    }
    if (code == 0) {
        std::memcpy(request.buffer, entry.data(), entry.size());
    }
    PostMessageW(request.window, request.message, static_cast<WPARAM>(request.id),
                 WSAMAKEASYNCREPLY(size, static_cast<WORD>(code)));
}

// Holds the lock except while answering, so the counters and the queue are always judged together.
void workerLoop()
{
    LookupState& state = lookupState();
    std::unique_lock lock(state.mutex);
    for (;;) {
        ++state.idle;
        // The result is the predicate's value, so a request that arrives just as the time runs out
        // is still taken rather than left behind by an ending worker.
        bool woken = state.wake.wait_for(lock, kIdleTime, [&] { return !state.queue.empty(); });
        --state.idle;
        if (!woken) {
            // Lowered under the lock that saw the empty queue, so the next request counts one
            // worker fewer and can start a replacement.
            --state.workers;
            return;
        }
        std::shared_ptr<Request> request = std::move(state.queue.front());
        state.queue.pop_front();
        if (!state.live.count(request->id)) {
            continue; // cancelled while queued
        }
        // answer locks this mutex itself and may block for long in the lookup; new requests and
        // cancels go on meanwhile.
        lock.unlock();
        answer(*request);
        lock.lock();
    }
}

} // namespace

HANDLE WSAAsyncGetHostByName(HWND window, u_int message, const char* name, char* buffer, int bufferLength)
{
    if (!ws2_32::checkStarted()) {
        return nullptr;
    }
    if (!name || !buffer) {
        WSASetLastError(WSAEFAULT);
        return nullptr;
    }
    if (!window || std::strlen(name) > kMaxNameLength) {
        WSASetLastError(WSAEINVAL);
        return nullptr;
    }
    auto request = std::make_shared<Request>();
    request->window = window;
    request->message = message;
    request->name = name;
    request->buffer = buffer;
    request->length = bufferLength;
    LookupState& state = lookupState();
    std::lock_guard lock(state.mutex);
    request->id = state.nextId++;
    // Fixed at the time of the request, so changing the lookup later does not affect requests
    // already queued.
    request->lookup = state.lookup;
    state.live.emplace(request->id, request);
    state.queue.push_back(request);
    // Idle workers count until they have woken, so more requests than idle
    // workers need a new one.
    if (static_cast<int>(state.queue.size()) > state.idle && state.workers < kMaxWorkers) {
        ++state.workers;
        std::thread(&workerLoop).detach();
    }
    state.wake.notify_one();
    return reinterpret_cast<HANDLE>(request->id);
}

// Removes the id from `live` and leaves the queue entry for a worker to drop. An unknown, answered
// or already cancelled handle fails with WSAEINVAL.
int WSACancelAsyncRequest(HANDLE asyncTaskHandle)
{
    if (!ws2_32::checkStarted()) {
        return SOCKET_ERROR;
    }
    LookupState& state = lookupState();
    std::lock_guard lock(state.mutex);
    if (state.live.erase(reinterpret_cast<std::uintptr_t>(asyncTaskHandle)) == 0) {
        return ws2_32::failWith(WSAEINVAL);
    }
    return 0;
}

// Returns the previous function so that the caller can restore it; null selects systemLookup
// again.
HostLookupFunction setHostLookupForTesting(HostLookupFunction lookup)
{
    LookupState& state = lookupState();
    std::lock_guard lock(state.mutex);
    HostLookupFunction old = state.lookup;
    state.lookup = lookup;
    return old;
}

} // namespace winapi
