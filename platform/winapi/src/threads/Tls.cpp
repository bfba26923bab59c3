/*
 * Implements Windows TLS indexes directly as pthread keys, the index being the key's number. A
 * bitmap shared by all threads records the live keys: TlsAlloc sets a bit, TlsFree clears it, and
 * the other calls consult it first.
 */
#include "winapi/kernel32.h"

#include <atomic>

#include <pthread.h>

namespace winapi {
namespace {

// Which pthread keys TlsAlloc handed out, so that a stale or foreign index is
// refused instead of passed to pthread (where it would be undefined).
constexpr DWORD kMaxIndex = 1024;
std::atomic<std::uint64_t> g_live[kMaxIndex / 64];

bool isLive(DWORD index)
{
    // The bound is tested before the array is touched. Index 70 is bit 6 of word 1.
    return index < kMaxIndex && (g_live[index / 64].load(std::memory_order_acquire) >> (index % 64)) & 1;
}

} // namespace

DWORD TlsAlloc()
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return TLS_OUT_OF_INDEXES;
    }
    if (key >= kMaxIndex) {
        pthread_key_delete(key);
        SetLastError(ERROR_NO_MORE_ITEMS);
        return TLS_OUT_OF_INDEXES;
    }
    g_live[key / 64].fetch_or(std::uint64_t(1) << (key % 64), std::memory_order_release);
    return static_cast<DWORD>(key);
}

BOOL TlsFree(DWORD index)
{
    if (!isLive(index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared before the key is deleted: afterwards pthread may give the same number to another
    // TlsAlloc, whose fresh bit this would erase.
    g_live[index / 64].fetch_and(~(std::uint64_t(1) << (index % 64)), std::memory_order_acq_rel);
    pthread_key_delete(static_cast<pthread_key_t>(index));
    return TRUE;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    if (!isLive(index) || pthread_setspecific(static_cast<pthread_key_t>(index), value) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

LPVOID TlsGetValue(DWORD index)
{
    if (!isLive(index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A stored null is legitimate, so the last error tells it from a refused index.
    SetLastError(ERROR_SUCCESS);
    return pthread_getspecific(static_cast<pthread_key_t>(index));
}

} // namespace winapi
