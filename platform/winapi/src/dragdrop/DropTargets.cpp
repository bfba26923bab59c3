// Drop targets registered per window, found under a screen point.

#include "dragdrop/DragDrop.h"

#include "base/FailureSwitches.h"
#include "user32/WindowManager.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace winapi::detail {

namespace {

// One entry per window. The table owns one reference to the target; `observer` is the handle
// needed to remove the message observer again.
struct Registration {
    IDropTarget* target;
    int observer;
};

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<HWND, Registration>& registry()
{
    static std::map<HWND, Registration> table;
    return table;
}

DropAwarenessHook g_awarenessHook = nullptr;

// The registration's target with a reference added, or null.
IDropTarget* registeredTarget(HWND window)
{
    std::lock_guard lock(registryMutex());
    auto it = registry().find(window);
    if (it == registry().end())
        return nullptr;
    // The reference is added under the lock. Otherwise a revoke on another thread could release
    // the last one between the lookup and the AddRef.
    it->second.target->AddRef();
    return it->second.target;
}

// Removes the entry and gives up the table's reference. Release can run the target's own code,
// which may come back to this registry, and the mutex is not recursive. A window without an entry
// is ignored, so a second call does no harm.
void forget(HWND window)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard lock(registryMutex());
        auto it = registry().find(window);
        if (it == registry().end())
            return;
        target = it->second.target;
        registry().erase(it);
    }
    target->Release(); // outside the lock
}

} // namespace

// The source is left without a target, so its destructor does not release the reference that moved
// here.
DropSite::DropSite(DropSite&& other) noexcept
    : window(std::exchange(other.window, nullptr)), target(std::exchange(other.target, nullptr)),
      filesOnly(other.filesOnly)
{
}

DropSite& DropSite::operator=(DropSite&& other) noexcept
{
    // Without this test a self-assignment would release the very target it is about to keep.
    if (this != &other) {
        if (target)
            target->Release();
        window = std::exchange(other.window, nullptr);
        target = std::exchange(other.target, nullptr);
        filesOnly = other.filesOnly;
    }
    return *this;
}

DropSite::~DropSite()
{
    if (target)
        target->Release();
}

DropSite dropSiteAt(POINT screen, HWND top)
{
    DropSite site;
    HWND window = WindowFromPoint(screen);
    if (!window || (top && GetAncestor(window, GA_ROOT) != top))
        return site;
    // Climbs from the window under the point through its parents and stops after the first one
    // that is not a child, as GetParent of a popup would give its owner.
    for (HWND w = window; w; w = (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
        if (IDropTarget* target = registeredTarget(w)) {
            site.window = w;
            site.target = target;
            return site;
        }
        // Only the nearest window accepting files is noted, and the climb goes on: a registered
        // target further up still takes precedence.
        if (!site.window && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
            site.window = w;
            site.filesOnly = true;
        }
    }
    return site;
}

bool hasDropTargets(HWND topLevel)
{
    std::lock_guard lock(registryMutex());
    for (const auto& [window, registration] : registry())
        if (window == topLevel || IsChild(topLevel, window))
            return true;
    return false;
}

void setDropAwarenessHook(DropAwarenessHook hook)
{
    g_awarenessHook = hook;
}

void dropAwarenessChanged(HWND window)
{
    // Comes before the hook test, so that a hook set during this call is already used. Callers
    // must not hold the registry mutex, since a hook may ask hasDropTargets, which locks it.
    installXdnd();
    if (g_awarenessHook && IsWindow(window))
        g_awarenessHook(GetAncestor(window, GA_ROOT));
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    noteCall("RegisterDragDrop", static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)));
    if (!target)
        return E_INVALIDARG;
    if (!IsWindow(window))
        return DRAGDROP_E_INVALIDHWND;
    if (const DWORD error = requestedFailure("RegisterDragDrop"))
        return HRESULT_FROM_WIN32(error);
    {
        std::lock_guard lock(registryMutex());
        if (registry().count(window))
            return DRAGDROP_E_ALREADYREGISTERED;
        registry()[window] = Registration{target, 0};
    }
    target->AddRef();
    // Drops the registration when a window is destroyed without RevokeDragDrop, so the table keeps
    // neither a dead handle nor its reference.
    const int observer = addMessageObserver(window, [](HWND w, UINT message, WPARAM, LPARAM) {
        if (message == WM_NCDESTROY)
            forget(w);
    });
    {
        std::lock_guard lock(registryMutex());
        // The entry is looked up again because the lock was not held while the observer was added,
        // and the entry may be gone by now.
        if (auto it = registry().find(window); it != registry().end())
            it->second.observer = observer;
    }
    dropAwarenessChanged(window);
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    noteCall("RevokeDragDrop", static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)));
    int observer = 0;
    {
        std::lock_guard lock(registryMutex());
        auto it = registry().find(window);
        if (it == registry().end())
            return DRAGDROP_E_NOTREGISTERED;
        // Only the handle is copied under the lock; removing the observer and releasing the target
        // happen outside it.
        observer = it->second.observer;
    }
    removeMessageObserver(window, observer);
    forget(window);
    // Called after the entry is gone, so that a hook counting the remaining targets sees the new
    // state.
    dropAwarenessChanged(window);
    return S_OK;
}

} // namespace winapi
