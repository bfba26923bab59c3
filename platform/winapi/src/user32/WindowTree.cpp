// The window tree: parents, owners, z-order among siblings, and the calls
// that walk it.

#include "user32/Backend.h"
#include "user32/WindowManager.h"

#include <algorithm>

namespace winapi {
namespace detail {
namespace {

// Gives null both when the window has no parent and when the parent handle does not resolve, so
// callers need a single test.
Window* parentOfLocked(const Window& w)
{
    return w.parent ? findWindowLocked(w.parent) : nullptr;
}

// A handle that does not resolve counts as not topmost, so it ends the band in topmostBandEnd.
bool isTopmost(HWND window)
{
    Window* w = findWindowLocked(window);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// The index of the first sibling that is not topmost (the end of the band).
std::size_t topmostBandEnd(const std::vector<HWND>& order)
{
    // Counts from the front, which relies on topmost siblings standing before all others: [T1, T2,
    // A, B] with two topmost windows gives 2, and an empty list gives 0.
    std::size_t i = 0;
    while (i < order.size() && isTopmost(order[i]))
        ++i;
    return i;
}

// A window that is not in the list gives order.size(), so callers compare against the size or cap
// the value before using it as a position.
std::size_t indexOf(const std::vector<HWND>& order, HWND window)
{
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), window) - order.begin());
}

// Owned windows stay directly above their owner or higher.
void keepAboveOwnerLocked(std::vector<HWND>& order, HWND window)
{
    Window* w = findWindowLocked(window);
    if (!w || !w->owner)
        return;
    const std::size_t self = indexOf(order, window);
    const std::size_t owner = indexOf(order, w->owner);
    // Only a window behind its owner moves. In [A, Owner, B, W] self is 3 and owner is 1; erasing
    // the later entry leaves the owner's index valid, and inserting at 1 gives [A, W, Owner, B].
    // An owner missing from the list has index size() and changes nothing.
    if (owner < order.size() && self > owner) {
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(self));
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(owner), window);
    }
}

// Every window owned by `owner`, directly or through other owned windows, in
// z-order.
std::vector<HWND> ownedTreeLocked(const std::vector<HWND>& order, HWND owner)
{
    std::vector<HWND> owned;
    for (HWND h : order) {
        Window* w = findWindowLocked(h);
        HWND o = w ? w->owner : nullptr;
        // Climbs the owner chain from each window until it meets `owner` or runs out. The bound of
        // 100 also ends the walk should the chain ever loop.
        for (int depth = 0; o && depth < 100; ++depth) {
            if (o == owner) {
                owned.push_back(h);
                break;
            }
            Window* ow = findWindowLocked(o);
            o = ow ? ow->owner : nullptr;
        }
    }
    return owned;
}

// Preorder puts a window before its children, postorder after them. For A with children B and C,
// where B has child D, the results are A B D C and D B C A. Siblings keep their z-order either
// way.
void collectSubtree(HWND window, bool postOrder, std::vector<HWND>& out, int depth)
{
    Window* w = findWindowLocked(window);
    if (!w || depth > 10000)
        return;
    if (!postOrder)
        out.push_back(window);
    const std::vector<HWND> children = w->children;
    for (HWND c : children)
        collectSubtree(c, postOrder, out, depth + 1);
    if (postOrder)
        out.push_back(window);
}

// Enumeration callbacks run without the lock, on a snapshot.
BOOL enumerate(const std::vector<HWND>& windows, WNDENUMPROC callback, LPARAM data)
{
    for (HWND h : windows) {
        // An earlier callback may have destroyed a window that is still in the snapshot, so each
        // handle is checked just before its turn.
        if (!IsWindow(h))
            continue;
        if (!callback(h, data))
            return FALSE;
    }
    return TRUE;
}

// Turns a parent argument into the window that holds the children: null means the desktop and
// HWND_MESSAGE the message root. The result is null for a handle that does not resolve, and the
// caller must already hold the lock.
Window* homeOf(HWND parent)
{
    UserState& state = userState();
    if (!parent)
        return findWindowLocked(state.desktop);
    if (parent == HWND_MESSAGE)
        return findWindowLocked(state.messageRoot);
    return findWindowLocked(parent);
}

bool classMatches(const Window& w, LPCWSTR className)
{
    if (!className)
        return true;
    // A value below 0x10000 is a class atom carried in the pointer, not an address. This test has
    // to come before the name comparison, which would read it as a string.
    if (reinterpret_cast<ULONG_PTR>(className) < 0x10000)
        return w.windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
    return foldName(w.windowClass->name) == foldName(className);
}

} // namespace

bool isRootLocked(HWND window)
{
    UserState& state = userState();
    // The null test keeps a null handle from matching a root handle that is itself null.
    return window && (window == state.desktop || window == state.messageRoot);
}

bool isTopLevelLocked(const Window& w)
{
    return isRootLocked(w.parent);
}

// Climbs until the parent is a root: from C in desktop > A > B > C it passes B and returns A. A
// root comes back unchanged, and so does a handle that does not resolve, so the result is not
// proof of a live window.
HWND rootLocked(HWND window)
{
    for (int depth = 0; depth < 10000; ++depth) {
        Window* w = findWindowLocked(window);
        if (!w || isRootLocked(window) || isTopLevelLocked(*w))
            return window;
        window = w->parent;
    }
    return window;
}

// The window counts as its own ancestor, which lets SetParent refuse a window as its own parent
// with the same test that refuses its descendants.
bool isSelfOrAncestorLocked(HWND ancestor, HWND window)
{
    for (int depth = 0; window && depth < 10000; ++depth) {
        if (window == ancestor)
            return true;
        Window* w = findWindowLocked(window);
        window = w ? w->parent : nullptr;
    }
    return false;
}

std::vector<HWND> subtreeLocked(HWND window, bool postOrder)
{
    std::vector<HWND> out;
    collectSubtree(window, postOrder, out, 0);
    return out;
}

// Finds direct owners only, unlike ownedTreeLocked, and looks only among the desktop's children.
// The result is a separate list in z-order, so callers may change owners while they walk it.
std::vector<HWND> ownedLocked(HWND owner)
{
    std::vector<HWND> owned;
    Window* desktop = findWindowLocked(userState().desktop);
    for (HWND h : desktop->children)
        if (Window* w = findWindowLocked(h); w && w->owner == owner)
            owned.push_back(h);
    return owned;
}

// Changes the parent's list only. w.parent still names the old parent until linkLocked sets a new
// one, so a window that lives on must be linked again.
void unlinkLocked(Window& w)
{
    layoutChanged();
    if (Window* parent = parentOfLocked(w)) {
        auto& order = parent->children;
        order.erase(std::remove(order.begin(), order.end(), w.handle), order.end());
    }
}

// Also serves to restack within the same parent, because the handle is taken out of this list
// first. It does not touch the list of a different old parent; SetParent calls unlinkLocked for
// that.
void linkLocked(Window& w, Window& parent, HWND after)
{
    layoutChanged();
    w.parent = parent.handle;
    auto& order = parent.children;
    order.erase(std::remove(order.begin(), order.end(), w.handle), order.end());
    // Only the desktop's children have a topmost band. Under other parents HWND_TOPMOST and
    // HWND_NOTOPMOST simply mean the front, and an `after` that is not a sibling puts the window
    // last.
    if (parent.handle != userState().desktop) {
        std::size_t at = 0;
        if (after == HWND_BOTTOM)
            at = order.size();
        else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST)
            at = std::min(order.size(), indexOf(order, after) + 1);
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), w.handle);
        return;
    }
    if (after == HWND_TOPMOST)
        w.exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST)
        w.exStyle &= ~WS_EX_TOPMOST;
    // Read after the style change above, since the style decides which part of the list is open to
    // the window: 0 to bandEnd for topmost, bandEnd to the end for others.
    const bool topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
    const std::size_t bandEnd = topmostBandEnd(order);
    const std::size_t bandBegin = topmost ? 0 : bandEnd;
    const std::size_t bandLast = topmost ? bandEnd : order.size();
    std::size_t at = bandBegin;
    if (after == HWND_BOTTOM)
        at = bandLast;
    else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST)
        at = std::clamp(std::min(order.size(), indexOf(order, after) + 1), bandBegin, bandLast);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), w.handle);
    // Has to follow the insertion, which looks only at `after` and the band and may have put the
    // window behind its owner.
    keepAboveOwnerLocked(order, w.handle);
}

bool restackLocked(Window& w, HWND after, bool moveOwned)
{
    layoutChanged();
    Window* parent = parentOfLocked(w);
    if (!parent)
        return false;
    // The old order serves twice: it gives the owned windows their relative order below, and it
    // tells at the end whether anything moved.
    const std::vector<HWND> before = parent->children;
    linkLocked(w, *parent, after);
    if (moveOwned && parent->handle == userState().desktop) {
        auto& order = parent->children;
        // Owned windows in the same band travel with their owner. With P owned by W, sending W to
        // the bottom of [X, P, W, Y] first gives [X, P, Y, W]; taking P out and putting it back
        // before W gives [X, Y, P, W].
        for (HWND o : ownedTreeLocked(order, w.handle)) {
            if (isTopmost(o) != isTopmost(w.handle))
                continue;
            order.erase(std::remove(order.begin(), order.end(), o), order.end());
        }
        std::vector<HWND> owned;
        // Tests the same styles as the loop above, after linkLocked may have changed the one of
        // `w`, so the handles removed there are the ones put back here.
        for (HWND o : ownedTreeLocked(before, w.handle))
            if (isTopmost(o) == isTopmost(w.handle))
                owned.push_back(o);
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(indexOf(order, w.handle)), owned.begin(),
                     owned.end());
    }
    return parent->children != before;
}

// Every window up the chain needs WS_VISIBLE, the root included, and the chain must end at the
// desktop. Windows under the message root, or with a parent that does not resolve, are therefore
// not visible whatever their own style says.
bool visibleLocked(const Window& w)
{
    const Window* current = &w;
    for (int depth = 0; current && depth < 10000; ++depth) {
        if (!(current->style & WS_VISIBLE))
            return false;
        if (isRootLocked(current->handle))
            return current->handle == userState().desktop;
        current = parentOfLocked(*current);
    }
    return false;
}

Window* findWindowOrFailLocked(HWND window, Roots roots)
{
    Window* w = findWindowLocked(window);
    // A refused root reports the same error as a handle that does not exist.
    if (!w || (roots == Roots::Refused && isRootLocked(window))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

// The lookup is only valid under the lock, so the class must declare m_lock before m_window:
// members are initialized in declaration order, not in the order written here.
LockedWindow::LockedWindow(HWND window, Roots roots)
    : m_state(userState()), m_lock(m_state.mutex), m_window(findWindowOrFailLocked(window, roots))
{
}

// Takes the window out of the tree and clears what still names it. The control state is handed to
// the caller instead of being destroyed in here; null comes back for an unknown handle or a root.
std::shared_ptr<void> forgetWindowLocked(HWND window)
{
    UserState& state = userState();
    auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
    if (it == state.windows.end() || isRootLocked(window))
        return nullptr;
    // Holds the window alive after its map entry is erased, as the rest of the function still
    // works on it.
    std::shared_ptr<Window> w = std::move(it->second);
    forgetPaintLocked(*w);
    state.windows.erase(it);
    --w->windowClass->windowCount;
    unlinkLocked(*w);
    // Children another thread still owns live on as top-level windows.
    Window* desktop = findWindowLocked(state.desktop);
    for (HWND c : std::vector<HWND>(w->children))
        if (Window* child = findWindowLocked(c)) {
            child->style &= ~WS_CHILD;
            linkLocked(*child, *desktop, HWND_TOP);
        }
    // linkLocked added the children to the desktop's list but left this one alone, so it is
    // emptied separately.
    w->children.clear();
    // Owned windows survive their owner here; clearing the field keeps them from naming a handle
    // that is gone.
    for (HWND o : ownedLocked(window))
        findWindowLocked(o)->owner = nullptr;
    InputState& input = state.input;
    if (input.focus == window)
        input.focus = nullptr;
    if (input.active == window)
        input.active = nullptr;
    if (input.capture == window)
        input.capture = nullptr;
    if (input.tracking.window == window)
        input.tracking = MouseTracking{};
    if (input.lastClick.window == window)
        input.lastClick = LastClick{};
    // Messages and timers still waiting for this window in its thread's queue are dropped, so none
    // is delivered to a handle that no longer exists.
    if (auto queue = queueOfLocked(w->thread)) {
        auto& posted = queue->posted;
        posted.erase(
            std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
            posted.end());
        auto& timers = queue->timers;
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window; }),
            timers.end());
    }
    w->properties.clear();
    w->region.reset();
    return std::shared_ptr<void>(std::move(w->controlState));
}

} // namespace detail

using namespace detail;

HWND GetDesktopWindow()
{
    return userState().desktop;
}

HWND GetWindow(HWND window, UINT relation)
{
    LockedWindow w(window);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER)
        return w->owner;
    if (relation == GW_ENABLEDPOPUP) {
        // The innermost visible, enabled window owned (through disabled
        // owned windows) by this one; the window itself when there is none.
        HWND current = window;
        for (int depth = 0; depth < 100; ++depth) {
            HWND next = nullptr;
            // The first visible, enabled window ends the search. If the visible ones are all
            // disabled, the last of them in z-order is kept, and the outer loop goes on to the
            // windows it owns.
            for (HWND o : ownedLocked(current)) {
                Window* ow = findWindowLocked(o);
                if (!(ow->style & WS_VISIBLE))
                    continue;
                next = o;
                if (!(ow->style & WS_DISABLED))
                    break;
            }
            if (!next)
                break;
            current = next;
            if (!(findWindowLocked(current)->style & WS_DISABLED))
                break;
        }
        return current;
    }
    Window* parent = w->parent ? findWindowLocked(w->parent) : nullptr;
    if (!parent)
        return nullptr;
    const auto& order = parent->children;
    // The front of the list is the top of the z-order, so "next" means lower. If the parent's list
    // lacks the window, `it` is end(), which the cases below test before they step from it.
    const auto it = std::find(order.begin(), order.end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return order.empty() ? nullptr : order.front();
    case GW_HWNDLAST:
        return order.empty() ? nullptr : order.back();
    case GW_HWNDNEXT:
        return it == order.end() || it + 1 == order.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == order.begin() || it == order.end() ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetAncestor(HWND window, UINT flags)
{
    LockedWindow w(window);
    if (!w)
        return nullptr;
    if (isRootLocked(window))
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
        return rootLocked(window);
    // Alternates between climbing to the top-level window and stepping to its owner. For dialog D
    // owned by child C of A, it goes from D to C, climbs to A, and stops there if A has no owner.
    case GA_ROOTOWNER: {
        HWND current = rootLocked(window);
        for (int depth = 0; depth < 10000; ++depth) {
            Window* c = findWindowLocked(current);
            if (!c || !c->owner)
                break;
            current = rootLocked(c->owner);
        }
        return current;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND SetParent(HWND child, HWND parent)
{
    HWND old = nullptr;
    bool wasTopLevel = false;
    bool isTopLevel = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(child);
        Window* home = homeOf(parent);
        if (!w || isRootLocked(child) || !home || home->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Moving a window below itself or one of its descendants would turn the tree into a loop.
        if (isSelfOrAncestorLocked(child, home->handle)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = w->parent;
        wasTopLevel = old == state.desktop;
        isTopLevel = home->handle == state.desktop;
        // Setting the parent it already has leaves the window's z-order untouched.
        if (old != home->handle) {
            unlinkLocked(*w);
            linkLocked(*w, *home, HWND_TOP);
            // Only the desktop's children keep an owner, which matches ownedLocked searching there
            // alone.
            if (!isTopLevel)
                w->owner = nullptr;
        }
    }
    // Runs after the lock is released, and only when the window enters or leaves the desktop's
    // children. A move between two other parents does not concern the backend.
    if (auto backend = displayBackend(); backend && wasTopLevel != isTopLevel) {
        if (isTopLevel)
            backend->windowCreated(child);
        else
            backend->windowDestroyed(child);
    }
    return old;
}

BOOL IsChild(HWND parent, HWND child)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    for (int depth = 0; depth < 10000; ++depth) {
        Window* w = findWindowLocked(child);
        // Each step up needs WS_CHILD, so a popup breaks the chain and a top-level window is not a
        // child even of the desktop. A window is not its own child either, as the first comparison
        // is with its parent.
        if (!w || !(w->style & WS_CHILD) || isTopLevelLocked(*w))
            return FALSE;
        if (w->parent == parent)
            return TRUE;
        child = w->parent;
    }
    return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> windows;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        if (!parent)
            parent = state.desktop;
        if (!findWindowOrFailLocked(parent))
            return FALSE;
        windows = subtreeLocked(parent, false);
        // Preorder puts the parent itself first, and the check above made sure it exists, so there
        // is an entry to remove.
        windows.erase(windows.begin());
    }
    // The result is dropped on purpose of the return value: a callback that stops early still
    // leaves this call returning TRUE, unlike EnumWindows.
    enumerate(windows, callback, data);
    return TRUE;
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC callback, LPARAM data)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> windows;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        for (HWND h : findWindowLocked(state.desktop)->children)
            if (findWindowLocked(h)->thread == thread)
                windows.push_back(h);
    }
    // A thread without top-level windows gives FALSE, while EnumWindows gives TRUE for an empty
    // list.
    if (windows.empty())
        return FALSE;
    return enumerate(windows, callback, data);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> windows;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // The list is copied under the lock and walked without it, so a callback can itself call
        // functions that take the mutex.
        windows = findWindowLocked(state.desktop)->children;
    }
    return enumerate(windows, callback, data);
}

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* home = homeOf(parent);
    if (!home) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto& order = home->children;
    auto it = order.begin();
    // The search resumes behind `after`, which must be a direct child of the same parent. Passing
    // each result back in steps through all matches.
    if (after) {
        it = std::find(order.begin(), order.end(), after);
        if (it == order.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        ++it;
    }
    // A null name matches any window, while an empty one matches only windows without text; the
    // loop therefore tests the pointer, not this string.
    const std::u16string name = windowName ? foldName(windowName) : std::u16string();
    for (; it != order.end(); ++it) {
        Window* w = findWindowLocked(*it);
        if (classMatches(*w, className) && (!windowName || foldName(w->text) == name))
            return *it;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

int GetClassNameW(HWND window, LPWSTR buffer, int size)
{
    LockedWindow w(window);
    if (!w)
        return 0;
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& name = w->windowClass->name;
    // Leaves room for the terminator: "Button" in a buffer of 4 copies "But", writes the zero at
    // index 3 and returns 3. The check above keeps size - 1 from going negative.
    const std::size_t count = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(name.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}

HWND GetDlgItem(HWND dialog, int id)
{
    LockedWindow w(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only; if several share an id, the first in z-order wins.
    for (HWND c : w->children)
        if (findWindowLocked(c)->id == id)
            return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    LockedWindow w(window);
    // Zero can also be a real id, so the return value alone does not show a failure.
    if (!w)
        return 0;
    return static_cast<int>(w->id);
}

} // namespace winapi
