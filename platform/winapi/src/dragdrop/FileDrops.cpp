// HDROP blocks: DragAcceptFiles, DragQueryFileW, DragQueryPoint, DragFinish,
// and the harness's file drops.

#include "dragdrop/DragDrop.h"

#include "winapi/kernel32/memory.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <cstring>
#include <vector>

namespace winapi::detail {

namespace {

// The names of a locked block, or false when it is no wide DROPFILES block.
bool namesOf(HDROP drop, std::vector<std::u16string>& names, DROPFILES& header)
{
    const SIZE_T size = drop ? GlobalSize(drop) : 0;
    if (size < sizeof(DROPFILES))
        return false;
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(drop));
    if (!bytes)
        return false;
    std::memcpy(&header, bytes, sizeof header);
    // The offset must lie behind the header and inside the block, which keeps the subtraction
    // below from wrapping.
    bool ok = header.fWide && header.pFiles >= sizeof(DROPFILES) && header.pFiles < size;
    if (ok) {
        // Names up to the first empty one, never past the block's end.
        const std::size_t units = (size - header.pFiles) / sizeof(char16_t);
        std::vector<char16_t> text(units);
        // Copied rather than read in place, since the offset in the header need not be aligned for
        // 16-bit units. An odd last byte is left out by the division.
        std::memcpy(text.data(), bytes + header.pFiles, units * sizeof(char16_t));
        std::size_t at = 0;
        while (at < units && text[at]) {
            std::size_t end = at;
            while (end < units && text[end])
                ++end;
            names.emplace_back(text.data() + at, end - at);
            // Skips the terminator. If the last name runs to the block's end without one, `at`
            // passes `units` and the loop ends.
            at = end + 1;
        }
    }
    GlobalUnlock(drop);
    return ok;
}

} // namespace

// Each path gets its own NUL and the list one more: "a" and "bc" make 1 + 1 + 2 + 1 + 1 = 6 units,
// or 12 bytes after the header. The caller owns the block until it is posted.
HDROP makeFileDrop(const std::vector<std::u16string>& paths, POINT client, HWND window)
{
    std::u16string names;
    for (const std::u16string& path : paths)
        names += path + u'\0';
    names.push_back(u'\0');
    // An empty list still ends in two NULs.
    if (paths.empty())
        names.push_back(u'\0');
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(char16_t));
    if (!block)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    RECT area{};
    // Without a window there is no client area to compare with, so the point is not marked as
    // outside.
    const BOOL outside = window && GetClientRect(window, &area) && !PtInRect(&area, client);
    DROPFILES header{sizeof(DROPFILES), client, outside, TRUE};
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, names.data(), names.size() * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

bool offersFiles(IDataObject* data)
{
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data && data->QueryGetData(&format) == S_OK;
}

// Builds a new block instead of passing on the offered one, which goes away with ReleaseStgMedium
// and carries the point of its own maker, not `client`.
HDROP fileDropFromData(IDataObject* data, POINT client, HWND window)
{
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (!data || data->GetData(&format, &medium) != S_OK)
        return nullptr;
    HDROP drop = nullptr;
    std::vector<std::u16string> names;
    DROPFILES header{};
    if (medium.tymed == TYMED_HGLOBAL && namesOf(medium.hGlobal, names, header))
        drop = makeFileDrop(names, client, window);
    ReleaseStgMedium(&medium);
    return drop;
}

// Takes over the block. Once the message is posted it belongs to the receiver, which frees it with
// DragFinish.
void postFileDrop(HWND window, HDROP drop)
{
    if (drop && !PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0))
        GlobalFree(drop);
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

void DragAcceptFiles(HWND window, BOOL accept)
{
    if (!IsWindow(window))
        return;
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const DWORD changed = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
    // The hook hears only of real changes; setting the same state twice does nothing.
    if (changed != ex) {
        SetWindowLongPtrW(window, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
        dropAwarenessChanged(window);
    }
}

// One function with three questions: index 0xFFFFFFFF gives the number of names, a null buffer the
// length of one name, and otherwise the name is copied. Lengths are in units without the
// terminator, so a buffer needs one more than the length returned.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size)
{
    std::vector<std::u16string> names;
    DROPFILES header{};
    if (!namesOf(drop, names, header))
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::u16string& name = names[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // One unit is kept for the terminator: a name of 10 units with `size` 4 is cut to 3, and 3 is
    // returned. The zero test above keeps `size - 1` from wrapping.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied * sizeof(char16_t));
    buffer[copied] = 0;
    return static_cast<UINT>(copied);
}

// The point is filled in for any valid block; FALSE can also mean that it lies outside the client
// area.
BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    std::vector<std::u16string> names;
    DROPFILES header{};
    if (!point || !namesOf(drop, names, header))
        return FALSE;
    *point = header.pt;
    return !header.fNC;
}

void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(drop);
}

} // namespace winapi

namespace winapi::test {

// Gives the files to the window itself or its nearest ancestor that accepts them, and returns
// false when there is none.
bool dropFiles(HWND window, POINT client, const std::vector<std::u16string>& paths)
{
    for (HWND w = window; w && IsWindow(w);
         w = (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
            // The point arrives in the coordinates of `window`, but the receiver expects it in its
            // own.
            if (w != window)
                MapWindowPoints(window, w, &client, 1);
            HDROP drop = makeFileDrop(paths, client, w);
            if (!drop)
                return false;
            postFileDrop(w, drop);
            return true;
        }
    return false;
}

} // namespace winapi::test
