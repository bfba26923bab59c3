/*
 * Gives tests a real native window behind a portable one. When the portable window needs its core
 * window, makeCoreWindow looks up the registered test factory, which creates the native window and
 * wraps its handle, either through the window's coreMaker or as a plain core window. The factory
 * must therefore be registered with the window system first, which createTopLevel does. Tests then
 * pump messages with runUntil until the state they wait for is reached.
 */
#include "CTestWindow.h"

#include "orvo/Exceptions.h"
#include "winapi/kernel32.h"

#include <chrono>

namespace guitest {

using namespace orvo::gui;
namespace wa = winapi;

const char* const kTestCoreWindowFactory = "orvo.gui.test.CoreWindowFactory";
const char16_t* const kTestWindowClass = u"orvo.gui.test.CTestWindow.Class";

namespace {

class CTestCoreWindowFactory : public CObject, public virtual ITestCoreWindowFactory {
public:
    P<win32::CCoreWindow> create(CTestWindow* window, win32::IWin32WindowSystem* system) override
    {
        wa::WNDCLASSW windowClass{};
        windowClass.style = wa::CS_DBLCLKS;
        windowClass.lpfnWndProc = &wa::DefWindowProcW;
        windowClass.lpszClassName = kTestWindowClass;
        windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::WHITE_BRUSH));
        windowClass.hCursor = wa::LoadCursorW(nullptr, wa::IDC_ARROW);
        // Already registered by an earlier window: ignored.
        wa::RegisterClassW(&windowClass);

        P<IWindow> parent = window->getParentWindow();
        wa::HWND parentHandle = nullptr;
        wa::DWORD style = wa::WS_CLIPCHILDREN;
        wa::HMENU id = nullptr;
        CRect bounds = window->getBounds();
        if (parent) {
            P<ICoreWindow> parentCore = parent->getWin32Window();
            auto* parentWindow = checkedCast<win32::IWin32CoreWindow>(parentCore.get());
            parentHandle = parentWindow->getHandle();
            style |= wa::WS_CHILD | wa::WS_CLIPSIBLINGS;
            // For a WS_CHILD window the menu argument of CreateWindowExW carries the child id, so
            // the number taken from the parent is passed as a handle.
            id = reinterpret_cast<wa::HMENU>(static_cast<wa::INT_PTR>(parentWindow->allocateChildId()));
            // A child starts empty at the origin and gets its real bounds from makeCoreWindow; a
            // top-level window is created at its bounds directly.
            bounds = {0, 0, 0, 0};
        } else {
            style |= wa::WS_POPUP | wa::WS_BORDER;
        }
        if (window->isVisible()) {
            style |= wa::WS_VISIBLE;
        }
        wa::HWND handle =
            wa::CreateWindowExW(0, kTestWindowClass, u"", style, bounds.x, bounds.y, bounds.width,
                                bounds.height, parentHandle, id, wa::GetModuleHandleW(nullptr), nullptr);
        // A test's maker takes over the finished native window, so it must be set before the core
        // window is made.
        if (window->coreMaker) {
            return window->coreMaker(window, system, handle);
        }
        return createObject<win32::CCoreWindow>(window, system, handle, true);
    }
};

} // namespace

void registerTestCoreWindowFactory(IWindowSystem* system)
{
    if (!system->findFactory(kTestCoreWindowFactory)) {
        system->registerFactory(kTestCoreWindowFactory, createObject<CTestCoreWindowFactory>().get());
    }
}

P<IWindow> CTabOrder::getFirstWindow(IWindow*)
{
    return windows.empty() ? nullptr : windows.front();
}

P<IWindow> CTabOrder::getLastWindow(IWindow*)
{
    return windows.empty() ? nullptr : windows.back();
}

P<IWindow> CTabOrder::step(IWindow* window, int by)
{
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].get() == window) {
            // Adding the size first keeps the step of -1 from going below zero: with three
            // windows, index 0 gives (0 + 3 - 1) % 3 = 2, the last one. A window not in the list
            // yields null.
            return windows[(i + windows.size() + static_cast<std::size_t>(by)) % windows.size()];
        }
    }
    return nullptr;
}

bool runUntil(IWindowSystem* system, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // GetMessageW blocks on an empty queue; a timer message about every 10 ms wakes it, so the
    // work step, the condition and the deadline still get their turn.
    const wa::UINT_PTR timer = wa::SetTimer(nullptr, 0, 10, nullptr);
    bool met = done();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        wa::MSG msg;
        // Zero means WM_QUIT and -1 an error; both end the wait with the last result of the
        // condition.
        if (wa::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            break;
        }
        wa::TranslateMessage(&msg);
        wa::DispatchMessageW(&msg);
        static_cast<IWorker*>(system)->work();
        met = done();
    }
    wa::KillTimer(nullptr, timer);
    return met;
}

P<CTestWindow> CTestWindow::createTopLevel(IWindowSystem* system, const CRect& bounds)
{
    registerTestCoreWindowFactory(system);
    P<CTestWindow> window = createObject<CTestWindow>(nullptr, system);
    window->setBounds(bounds);
    return window;
}

wa::HWND CTestWindow::handle()
{
    P<ICoreWindow> native = getWin32Window();
    auto* core = dynamicCast<win32::IWin32CoreWindow>(native.get());
    return core ? core->getHandle() : nullptr;
}

win32::CCoreWindow* CTestWindow::core()
{
    return dynamicCast<win32::CCoreWindow>(coreWindow().get());
}

void CTestWindow::makeCoreWindow()
{
    // Without a window system no core window is made, and the window stays without one.
    P<IWindowSystem> system = getWindowSystem();
    if (!system) {
        return;
    }
    P<IBase> factory = system->getCoreWindowFactory(kTestCoreWindowFactory);
    auto* win32System = dynamicCast<win32::IWin32WindowSystem>(system.get());
    P<win32::CCoreWindow> created =
        checkedCast<ITestCoreWindowFactory>(factory.get())->create(this, win32System);
    setCoreWindow(created.get());
    // The layout-group part keeps the bounds and hints; the new core window
    // gets them too.
    if (created) {
        created->setLayoutHints(getLayoutHints());
        if (getParentWindow()) {
            created->setBounds(getBounds());
        }
    }
}

} // namespace guitest
