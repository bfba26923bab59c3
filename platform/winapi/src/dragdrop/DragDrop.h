#pragma once
// Internal: what the drag loop, the drop targets, the file drops and the
// XDND receiver share.

#include "winapi/ole32/dragdrop.h"
#include "winapi/shell32.h"

#include <string>
#include <vector>

namespace winapi::detail {

// A drop target found at a screen point: the registered window and its
// target (with a reference the holder releases), or a window that accepts
// files without a registered target.
struct DropSite {
    HWND window = nullptr;
    IDropTarget* target = nullptr;
    bool filesOnly = false;

    DropSite() = default;
    DropSite(const DropSite&) = delete;
    DropSite& operator=(const DropSite&) = delete;
    DropSite(DropSite&& other) noexcept;
    DropSite& operator=(DropSite&& other) noexcept;
    ~DropSite();
    bool operator==(const DropSite& other) const { return window == other.window && target == other.target; }
};

// The registered window under `screen` or its nearest registered ancestor,
// else the nearest ancestor accepting files; none when `top` is set and the
// point is outside that top-level window.
DropSite dropSiteAt(POINT screen, HWND top = nullptr);
// Whether the window or one of its children has a registered target.
bool hasDropTargets(HWND topLevel);

// A new HDROP (a global block) with the paths, its point in the window's
// client coordinates (fNC set when it lies outside the client area).
HDROP makeFileDrop(const std::vector<std::u16string>& paths, POINT client, HWND window);
// A copy of a CF_HDROP block offered by a data object, with `client` as its
// point; null when the data offers none.
HDROP fileDropFromData(IDataObject* data, POINT client, HWND window);
bool offersFiles(IDataObject* data);
// Posts WM_DROPFILES with the drop to the window; frees it when that fails.
void postFileDrop(HWND window, HDROP drop);

// Told when a window's WS_EX_ACCEPTFILES or registration changes, so that a
// display backend can mark its top-level window (XdndAware).
using DropAwarenessHook = void (*)(HWND topLevel);
void setDropAwarenessHook(DropAwarenessHook hook);
void dropAwarenessChanged(HWND window);

// The paths of the "file:" URIs of a text/uri-list, percent-decoded; other
// schemes, hosts other than "" and "localhost" and encoded NULs are left out.
std::vector<std::u16string> pathsOfUriList(const std::string& list);

// Joins the XDND receiver to the X11 backend of the calling thread, when one
// is installed (Xdnd.cpp).
void installXdnd();

} // namespace winapi::detail
