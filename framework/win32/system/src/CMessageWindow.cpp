/*
 * Wraps a zero-sized, never shown window that exists to receive messages and pass them to
 * listeners. The constructor stores the object's address in the window, windowProcedure reads it
 * back and forwards each message to handleMessage, and that calls the listeners before default
 * processing. Messages are delivered on the thread that created the window, so that thread has to
 * pump.
 */
#include "orvo/win32/CMessageWindow.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

using namespace winapi;

const char16_t* const CMessageWindow::kWindowClassName = u"orvo.win32.CMessageWindow.WindowClass";

CMessageWindow::CMessageWindow(HWND parent)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CMessageWindow::windowProcedure;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(5));
    windowClass.lpszClassName = kWindowClassName;
    // Fails harmlessly once the class exists.
    RegisterClassW(&windowClass);

    m_window = CreateWindowExW(0, kWindowClassName, u"", WS_POPUP, 0, 0, 0, 0, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    // Messages sent while CreateWindowExW runs arrive before the address is stored, so
    // windowProcedure gives them default handling.
    if (!m_window) {
        throw CError(localizeText("orvo.gui.win32.CreateWindowError", "Error creating window."));
    }
    // Pointer-sized: the 32-bit form would cut the address.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CMessageWindow::~CMessageWindow()
{
    if (m_window) {
        // From here on the procedure no longer reaches this object.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        if (!DestroyWindow(m_window)) {
            // Another thread's window: its own pump closes it.
            PostMessageW(m_window, WM_CLOSE, 0, 0);
        }
        m_window = nullptr;
    }
}

LRESULT CMessageWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) {
        // This path also completes a destructor run on another thread: default handling of the
        // posted WM_CLOSE destroys the window on its own thread.
        return CallWindowProcW(&DefWindowProcW, window, message, wParam, lParam);
    }
    // A listener may drop the last other reference while the message is handled.
    P<CMessageWindow> keep(self);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT CMessageWindow::handleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    notifyListeners(m_listeners,
                    [&](IMessageListener* listener) { listener->onMessage(message, wParam, lParam); });
    // Default processing follows whatever the listeners did; onMessage has no result that could
    // hold it back.
    return CallWindowProcW(&DefWindowProcW, m_window, message, wParam, lParam);
}

void CMessageWindow::addMessageListener(IMessageListener* listener)
{
    m_listeners.addWeak(listener);
}

bool CMessageWindow::removeMessageListener(IMessageListener* listener)
{
    return m_listeners.removeListener(listener);
}

BOOL CMessageWindow::postMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Only queues the message and returns at once, so a true result does not mean that a listener
    // has seen it.
    return PostMessageW(m_window, message, wParam, lParam);
}

int CMessageWindow::pumpMessage()
{
    MSG msg{};
    int result = GetMessageW(&msg, m_window, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; neither is dispatched, so a caller
    // should loop only while the result is positive. It must be called on the window's own thread,
    // as only that thread's messages can be fetched.
    if (result < 1) {
        return result;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return result;
}

} // namespace orvo::win32
