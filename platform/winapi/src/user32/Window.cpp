// Window classes and windows: creation, destruction, window data and procedures.

#include "base/KernelObject.h"
#include "user32/UserState.h"

#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

bool isAtom(LPCWSTR name)
{
    return reinterpret_cast<ULONG_PTR>(name) < 0x10000;
}

// Class names compare without regard to (ASCII) case.
std::u16string foldName(LPCWSTR name)
{
    std::u16string folded;
    for (; *name; ++name)
        folded.push_back(*name >= u'A' && *name <= u'Z' ? static_cast<char16_t>(*name + 32) : *name);
    return folded;
}

// Under the lock.
std::shared_ptr<WindowClass> findClassLocked(LPCWSTR name)
{
    UserState& state = userState();
    if (!name)
        return nullptr;
    if (isAtom(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, c] : state.classes)
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    auto it = state.classes.find(foldName(name));
    return it == state.classes.end() ? nullptr : it->second;
}

ATOM registerClass(UINT style, WNDPROC procedure, HINSTANCE instance, HBRUSH background, LPCWSTR name)
{
    if (!name || isAtom(name) || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::u16string key = foldName(name);
    if (state.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    if (state.nextAtom == 0) { // wrapped after 16384 classes
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->atom = state.nextAtom++;
    c->style = style;
    c->procedure = procedure;
    c->instance = instance;
    c->background = background;
    state.classes.emplace(std::move(key), c);
    return c->atom;
}

} // namespace

LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return 0;
        procedure = w->procedure;
    }
    if (!procedure)
        return DefWindowProcW(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

} // namespace detail

using namespace detail;

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(windowClass->style, windowClass->lpfnWndProc, windowClass->hInstance,
                         windowClass->hbrBackground, windowClass->lpszClassName);
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(windowClass->style, windowClass->lpfnWndProc, windowClass->hInstance,
                         windowClass->hbrBackground, windowClass->lpszClassName);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<WindowClass> c = findClassLocked(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    state.classes.erase(foldName(c->name.c_str()));
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (parent == HWND_MESSAGE)
        parent = nullptr;
    HWND handle = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        std::shared_ptr<WindowClass> c = findClassLocked(className);
        if (!c) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent && !findWindowLocked(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto w = std::make_shared<Window>();
        w->handle = handle = reinterpret_cast<HWND>(state.nextWindow);
        state.nextWindow += 0x10; // handles are never reused
        w->thread = currentQueueLocked()->thread;
        w->windowClass = c;
        w->procedure = c->procedure;
        w->parent = parent;
        w->style = style;
        w->exStyle = exStyle;
        w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
        w->instance = instance;
        const int cx = width == CW_USEDEFAULT ? 0 : width;
        const int cy = height == CW_USEDEFAULT ? 0 : height;
        w->rect = RECT{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, 0, 0};
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
        ++c->windowCount;
        state.windows.emplace(reinterpret_cast<std::uintptr_t>(handle), std::move(w));
    }

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    try {
        if (!SendMessageW(handle, WM_NCCREATE, 0, createParam) ||
            SendMessageW(handle, WM_CREATE, 0, createParam) == -1) {
            DestroyWindow(handle);
            return nullptr;
        }
    } catch (...) {
        DestroyWindow(handle);
        throw;
    }
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    std::vector<HWND> children;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->thread != currentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    // Whatever a procedure throws, the window goes.
    struct Forget {
        HWND window;
        ~Forget()
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            forgetWindowLocked(window);
        }
    } forget{window};

    SendMessageW(window, WM_DESTROY, 0, 0);
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        for (auto& [key, other] : state.windows)
            if (other->parent == window) {
                if (other->thread == currentThreadId())
                    children.push_back(other->handle);
                else
                    other->parent = nullptr; // another thread's child outlives its parent
            }
    }
    for (HWND child : children)
        DestroyWindow(child);
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return findWindowLocked(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w->parent;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return w->thread;
}

namespace {

// Under the lock: the slot behind a data index, or null (ERROR_INVALID_INDEX).
LONG_PTR* slotLocked(Window& w, int index)
{
    switch (index) {
    case GWLP_USERDATA:
        return &w.userData;
    case GWLP_ID:
        return &w.id;
    default:
        return nullptr;
    }
}

LONG_PTR windowData(HWND window, int index, const LONG_PTR* newValue)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->procedure);
        if (newValue)
            w->procedure = reinterpret_cast<WNDPROC>(*newValue);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        if (newValue)
            w->instance = reinterpret_cast<HINSTANCE>(*newValue);
        return old;
    case GWLP_HWNDPARENT:
        if (newValue) {
            SetLastError(ERROR_INVALID_INDEX); // reparenting is not supported
            return 0;
        }
        return reinterpret_cast<LONG_PTR>(w->parent);
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& bits = index == GWL_STYLE ? w->style : w->exStyle;
        old = static_cast<LONG>(bits);
        if (newValue)
            bits = static_cast<DWORD>(*newValue);
        return old;
    }
    default:
        break;
    }
    LONG_PTR* slot = slotLocked(*w, index);
    if (!slot) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    old = *slot;
    if (newValue)
        *slot = *newValue;
    return old;
}

bool isPointerIndex(int index)
{
    return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
}

} // namespace

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return windowData(window, index, &value);
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return windowData(window, index, nullptr);
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    if (isPointerIndex(index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    const LONG_PTR wide = value;
    return static_cast<LONG>(windowData(window, index, &wide));
}

LONG GetWindowLongW(HWND window, int index)
{
    if (isPointerIndex(index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(windowData(window, index, nullptr));
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return 0;
    return procedure(window, message, wParam, lParam);
}

} // namespace winapi
