// The clipboard's data: process-local, one owner of the open clipboard at a
// time, blocks of GlobalAlloc memory per format that the clipboard frees.

#include "winapi/user32/clipboard.h"
#include "winapi/kernel32/memory.h"
#include "winapi/user32/window.h"

#include <map>
#include <mutex>

namespace winapi {

namespace {

// `open` is separate from `opener` because null is a valid opener. `owner` changes only in
// EmptyClipboard and so survives CloseClipboard.
struct ClipboardState {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> data;
};

std::mutex g_mutex;
ClipboardState g_clipboard;

// The caller must hold g_mutex, which is not recursive.
void freeDataLocked()
{
    for (auto& [format, handle] : g_clipboard.data)
        if (handle)
            GlobalFree(handle);
    g_clipboard.data.clear();
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    std::lock_guard lock(g_mutex);
    // Opening again with the same window succeeds but is not counted, so a single CloseClipboard
    // ends it. Two callers that both pass null count as the same opener.
    if (g_clipboard.open && g_clipboard.opener != owner) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_clipboard.open = true;
    g_clipboard.opener = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard lock(g_mutex);
    if (!g_clipboard.open)
        return FALSE;
    g_clipboard.open = false;
    g_clipboard.opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard lock(g_mutex);
    if (!g_clipboard.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    freeDataLocked();
    // Ownership passes to the window that opened the clipboard; after opening with null there is
    // no owner.
    g_clipboard.owner = g_clipboard.opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    std::lock_guard lock(g_mutex);
    if (!g_clipboard.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format == 0 || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE& slot = g_clipboard.data[format];
    // The clipboard owns the stored block and frees the one it replaces, except when the same
    // handle is set again, which would otherwise leave a freed block in the slot.
    if (slot && slot != data)
        GlobalFree(slot);
    slot = data;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    std::lock_guard lock(g_mutex);
    if (!g_clipboard.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const auto it = g_clipboard.data.find(format);
    // The block still belongs to the clipboard: the caller must not free it, and it lasts only
    // until the format is replaced or the clipboard emptied.
    return it == g_clipboard.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard lock(g_mutex);
    return g_clipboard.data.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner()
{
    std::lock_guard lock(g_mutex);
    return g_clipboard.owner;
}

} // namespace winapi
