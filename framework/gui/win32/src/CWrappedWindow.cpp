/*
 * Lets a native window that already exists take part in the framework. CWrappedWindow takes its
 * starting position, size and state from that window, and its core object, CCoreWrappedWindow,
 * stands for the handle. The core object hooks the window's message procedure only while input
 * listeners are registered: the add and remove methods keep one count, and listenersChanged
 * installs or removes the hook from it.
 */
#include "orvo/gui/win32/CWrappedWindow.h"

#include "orvo/gui/win32/CCoreFrameWindow.h"

namespace orvo::gui::win32 {

CWrappedWindow::CWrappedWindow(winapi::HWND window, const IValueList* properties, IWindowSystem* windowSystem)
    : CWindow(properties, windowSystem), m_window(window)
{
    linkTopLevel();
    // Copies the native window's present state into the framework's properties, so that both start
    // out in agreement.
    if (P<ICoreWindow> core = coreWindow()) {
        setPosition(core->getPosition());
        setSize(core->getSize());
        setVisible(core->isVisible());
        setEnabled(core->isEnabled());
    }
}

CWrappedWindow::~CWrappedWindow()
{
    // Done in this destructor, while calls from the base class can still reach this class's
    // releaseCoreWindow.
    destroyCoreWindow();
}

void CWrappedWindow::makeCoreWindow()
{
    P<ICoreWindow> core(static_cast<ICoreWindow*>(createObject<CCoreWrappedWindow>(this, m_window).get()));
    setCoreWindow(core.get());
}

// The base class releases first, while the core window is still set; only then is the reference
// cleared.
void CWrappedWindow::releaseCoreWindow()
{
    CWindow::releaseCoreWindow();
    setCoreWindow(nullptr);
}

CCoreWrappedWindow::~CCoreWrappedWindow()
{
    // The hook must be gone before the object is, or later messages would reach a destroyed
    // object.
    removeProcedure();
}

// Keeps one count for all the listener kinds below. A move and a touch listener make 2; the hook
// stays when one goes and is removed at 0. installProcedure runs on every addition, so it has to
// accept being called when already installed.
void CCoreWrappedWindow::listenersChanged(int delta)
{
    m_listenerCount += delta;
    if (m_listenerCount > 0) {
        installProcedure();
    } else {
        m_listenerCount = 0;
        removeProcedure();
    }
}

void CCoreWrappedWindow::bringToFrontImpl()
{
    CCoreFrameWindow::bringWindowToForeground(getHandle());
}

// Each kind's methods let the base class change its list first and then adjust the count. A
// removal counts only if the listener was found; otherwise removing a stranger would unhook the
// window while others still listen.
#define ORVO_WRAPPED_LISTENERS(Kind, Interface)                                                              \
    void CCoreWrappedWindow::add##Kind##Listener(Interface* listener)                                        \
    {                                                                                                        \
        CCoreWindow::add##Kind##Listener(listener);                                                          \
        listenersChanged(1);                                                                                 \
    }                                                                                                        \
    void CCoreWrappedWindow::addOwned##Kind##Listener(Interface* listener)                                   \
    {                                                                                                        \
        CCoreWindow::addOwned##Kind##Listener(listener);                                                     \
        listenersChanged(1);                                                                                 \
    }                                                                                                        \
    bool CCoreWrappedWindow::remove##Kind##Listener(Interface* listener)                                     \
    {                                                                                                        \
        bool removed = CCoreWindow::remove##Kind##Listener(listener);                                        \
        if (removed) {                                                                                       \
            listenersChanged(-1);                                                                            \
        }                                                                                                    \
        return removed;                                                                                      \
    }

// A listener kind that needs the window's messages has to be listed here, or adding such a
// listener would not install the hook.
ORVO_WRAPPED_LISTENERS(MouseCross, IMouseCrossListener)
ORVO_WRAPPED_LISTENERS(MouseMove, IMouseMoveListener)
ORVO_WRAPPED_LISTENERS(MouseDrag, IMouseDragListener)
ORVO_WRAPPED_LISTENERS(MouseButton, IMouseButtonListener)
ORVO_WRAPPED_LISTENERS(Touch, ITouchListener)
ORVO_WRAPPED_LISTENERS(FileDrop, IFileDropListener)

#undef ORVO_WRAPPED_LISTENERS

} // namespace orvo::gui::win32
