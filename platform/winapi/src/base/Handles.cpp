#include "base/KernelObject.h"

#include "winapi/kernel32.h"

#include <deque>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

// A handle is 4 * (slot + kFirstSlot) with the slot's generation in bits
// 24-30: below 2^31 (so it survives a trip through a signed 32-bit value), a
// multiple of 4, never null. A freed slot is reused only
// once kReuseAfter others have been freed after it, under the next
// generation, so a stale handle stays invalid for a long time.
constexpr std::uintptr_t kFirstSlot = 0x400;
constexpr std::size_t kSlots = (std::size_t{1} << 22) - kFirstSlot;
constexpr std::size_t kReuseAfter = 4096;

struct Slot {
    std::shared_ptr<KernelObject> object;
    std::uint8_t generation = 0;
};

struct HandleTable {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::deque<std::size_t> freed;
};

HandleTable& table()
{
    static HandleTable* t = new HandleTable; // outlives every static destructor
    return *t;
}

HANDLE handleOf(std::size_t slot, std::uint8_t generation)
{
    return reinterpret_cast<HANDLE>(((slot + kFirstSlot) << 2) | (std::uintptr_t{generation & 0x7Fu} << 24));
}

// Under the table's lock: the slot of a handle that is open, or null.
Slot* slotOf(HandleTable& t, HANDLE handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value & 3 || value > 0x7FFFFFFFu)
        return nullptr;
    const std::uintptr_t index = (value & 0xFFFFFF) >> 2;
    if (index < kFirstSlot || index - kFirstSlot >= t.slots.size())
        return nullptr;
    Slot& slot = t.slots[index - kFirstSlot];
    if (!slot.object || (slot.generation & 0x7Fu) != (value >> 24))
        return nullptr;
    return &slot;
}

} // namespace

HANDLE registerHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    std::size_t index;
    if (t.freed.size() > kReuseAfter || (t.slots.size() >= kSlots && !t.freed.empty())) {
        index = t.freed.front();
        t.freed.pop_front();
        ++t.slots[index].generation;
    } else if (t.slots.size() < kSlots) {
        index = t.slots.size();
        t.slots.emplace_back();
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Slot& slot = t.slots[index];
    slot.object = std::move(object);
    return handleOf(index, slot.generation);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    Slot* slot = slotOf(t, handle);
    return slot ? slot->object : nullptr;
}

bool unregisterHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> doomed; // destroyed outside the table's lock
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    Slot* slot = slotOf(t, handle);
    if (!slot)
        return false;
    doomed = std::move(slot->object);
    t.freed.push_back(static_cast<std::size_t>(slot - t.slots.data()));
    closedHandles.fetch_add(1, std::memory_order_release);
    return true;
}

DWORD currentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

} // namespace detail

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!detail::unregisterHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace winapi
