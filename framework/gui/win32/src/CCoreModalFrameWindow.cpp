/*
 * Runs a frame window modally: runModal disables the owner, pumps messages until endModal is
 * called or the window is gone, and returns the result. The flag m_ownerDisabled records that this
 * window did the disabling, so an owner disabled by someone else is left as it was. Hiding and
 * closing hand the owner back early, and leaving the outermost run does so in any case.
 */
#include "orvo/gui/win32/CCoreModalFrameWindow.h"

#include "orvo/win32/CSystem.h"

namespace orvo::gui::win32 {

const char16_t* const CCoreModalFrameWindow::kClassName =
    u"orvo.gui.win32.CCoreModalFrameWindowFactory.Class";

P<CCoreModalFrameWindow> CCoreModalFrameWindow::create(IFrameWindow* frame, IWin32WindowSystem* windowSystem,
                                                       IValueList* options, bool skipResources)
{
    // The cast comes before the window is created, so a wrong frame type leaves no handle behind.
    auto* modal = checkedCast<IModalFrameWindow>(frame);
    winapi::DWORD style =
        frame->getFrameStyle() == IFrameWindow::kFramed ? winapi::WS_OVERLAPPEDWINDOW : winapi::WS_POPUP;
    winapi::HMENU menu = nullptr;
    winapi::HWND window = createFrameHandle(frame, kClassName, style, options, skipResources, &menu);
    P<CCoreModalFrameWindow> core = createObject<CCoreModalFrameWindow>(modal, windowSystem, window, true);
    core->attachMenuBar(menu);
    return core;
}

CCoreModalFrameWindow::CCoreModalFrameWindow(IModalFrameWindow* frame, IWin32WindowSystem* windowSystem,
                                             winapi::HWND window, bool ownsNativeWindow)
    : CCoreFrameWindow(frame, windowSystem, window, ownsNativeWindow), m_modalFrameWindow(frame),
      m_owner(frame->getOwnerWindow()), m_defaultResult(frame->getDefaultResult())
{
}

CCoreModalFrameWindow::~CCoreModalFrameWindow()
{
    m_owner = nullptr;
}

// Calls may nest. Only the outermost one handles the owner and resets m_ended, so a single
// endModal finishes all the nested loops. The keep reference is declared before the exit guard and
// therefore outlives it.
std::int32_t CCoreModalFrameWindow::runModal()
{
    P<CCoreModalFrameWindow> keep(this);
    if (!getHandle()) {
        return m_defaultResult;
    }
    const bool outermost = m_modalDepth == 0;
    if (outermost) {
        m_ownerDisabled = false;
        if (m_owner && m_owner->isEnabled()) {
            m_ownerDisabled = true;
            m_owner->setEnabled(false);
        }
        m_ended = false;
    }
    // Every way out of the outermost run gives the owner back, exceptions included.
    struct Exit {
        CCoreModalFrameWindow* window;
        bool outermost;
        ~Exit()
        {
            --window->m_modalDepth;
            if (outermost) {
                // The flag is cleared afterwards because giveOwnerBack does nothing without it.
                window->giveOwnerBack(true);
                window->m_ownerDisabled = false;
            }
        }
    };
    // Counted up before the guard exists, so that its decrement always has a match.
    ++m_modalDepth;
    Exit exit{this, outermost};
    bringToFront();
    setFocus();
    auto* system = dynamicCast<orvo::win32::CSystem>(getSystem().get());
    while (!m_ended && getHandle()) {
        orvo::win32::CSystem::runMessageLoopOnce(system);
    }
    if (!m_ended) {
        // The window went without an end: the user's answer is the default.
        m_result = m_defaultResult;
    }
    return m_result;
}

// Only stores the answer; the loop notices it once the current message is done.
void CCoreModalFrameWindow::endModal(std::int32_t result)
{
    m_result = result;
    m_ended = true;
}

// May run twice for one close, since the flag is left set: first without raising the owner, then
// from the exit guard with raising it.
void CCoreModalFrameWindow::giveOwnerBack(bool toFront)
{
    if (!m_ownerDisabled || !m_owner) {
        return;
    }
    m_owner->setEnabled(true);
    if (toFront) {
        m_owner->bringToFront();
    }
    m_owner->setFocus();
}

void CCoreModalFrameWindow::setVisibleImpl(bool visible)
{
    // The owner has to be enabled before this window disappears, or Windows would activate some
    // other window.
    if (!visible && m_ownerDisabled) {
        giveOwnerBack(false);
    }
    CCoreFrameWindow::setVisibleImpl(visible);
}

bool CCoreModalFrameWindow::onCloseRequest()
{
    if (!askListenersToClose()) {
        return true;
    }
    // The owner is usable again before listeners hear of the close and before the window goes
    // away.
    if (m_ownerDisabled) {
        giveOwnerBack(false);
    }
    tellListenersClosed();
    // A result already set, for instance by a listener, is kept; otherwise closing counts as the
    // default answer.
    if (!m_ended) {
        m_modalFrameWindow->endModal(m_defaultResult);
    }
    return false;
}

} // namespace orvo::gui::win32
