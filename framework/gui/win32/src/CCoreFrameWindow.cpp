/*
 * Creates the native top-level window for a portable frame and keeps the two in step. The create
 * method obtains a bare handle from createFrameHandle, wraps it in an object whose constructor
 * pushes the frame's current state into the window, and attaches the menu bar last. After that,
 * setters carry portable changes to the window, while size, position and close messages bring
 * native changes back. The m_maximized flag serves both directions: it records a wish while the
 * window is hidden and follows the native placement while it is visible.
 */
#include "orvo/gui/win32/CCoreFrameWindow.h"

#include "orvo/gui/NotifySnapshot.h"
#include "orvo/gui/win32/CRegionCreator.h"
#include "orvo/gui/win32/ResourceLoaders.h"
#include "orvo/gui/win32/ToolkitWindows.h"
#include "orvo/win32/CSystem.h"
#include "winapi/kernel32.h"

#include <vector>

namespace orvo::gui::win32 {

namespace {

constexpr winapi::UINT kFrameChanged = 0x37;
// Both bits are cleared together when a frame stops being resizable, since maximizing would also
// change its size.
constexpr winapi::DWORD kThickFrameAndMaximizeBox = 0x00050000;

// Also answers false when the system object is not a Win32 one, and setOpacity then does nothing.
bool layeredWindowsAvailable()
{
    auto* system = dynamicCast<orvo::win32::IWin32System>(getSystem().get());
    return system && system->isWindows2000OrLater();
}

} // namespace

const char16_t* const CCoreFrameWindow::kClassName = u"orvo.gui.win32.CCoreFrameWindowFactory.Class";

// Shared with the modal frame, which passes its own class name and style. The window starts with
// zero size and an empty title. The menu is handed back rather than attached, and stays null when
// resources are skipped or there are no options, so the caller must pass it to attachMenuBar.
winapi::HWND CCoreFrameWindow::createFrameHandle(IFrameWindow* frame, const char16_t* className,
                                                 winapi::DWORD style, IValueList* options, bool skipResources,
                                                 winapi::HMENU* menu)
{
    *menu = nullptr;
    // A class brush may be given as a system colour index plus one; the addition keeps index 0
    // from looking like a null brush.
    registerToolkitClass(className, winapi::CS_DBLCLKS,
                         reinterpret_cast<winapi::HBRUSH>(std::uintptr_t{winapi::COLOR_BTNFACE + 1}));

    // Keeps the frame's own painting from drawing over its child windows.
    style |= winapi::WS_CLIPCHILDREN;
    if (frame->isVisible()) {
        style |= winapi::WS_VISIBLE;
    }
    winapi::HWND owner = nullptr;
    // Windows keeps an owned window above its owner and destroys it along with the owner. If the
    // owner has no Win32 core window, the frame is created without one.
    if (P<IWindow> ownerWindow = frame->getOwnerWindow()) {
        P<ICoreWindow> ownerCore = ownerWindow->getWin32Window();
        if (auto* core = dynamicCast<IWin32CoreWindow>(ownerCore.get())) {
            owner = core->getHandle();
        }
    }
    winapi::HWND window = winapi::CreateWindowExW(0, className, u"", style, 0, 0, 0, 0, owner, nullptr,
                                                  winapi::GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        throwCreateWindowError();
    }
    if (skipResources || !options) {
        return window;
    }
    // No object holds the handle yet, so a throwing icon or menu load has to be caught here for
    // the window to be destroyed.
    try {
        // The large and small icons are loaded separately, and either may be missing without
        // stopping the other. LR_SHARED icons belong to the system, so no handle is kept for later
        // destruction.
        if (P<IURI> icon = options->getURI("iconURI", nullptr)) {
            if (winapi::HICON large = loadIconFromUri(icon.get(), winapi::LR_SHARED)) {
                winapi::SendMessageW(window, winapi::WM_SETICON, winapi::ICON_BIG,
                                     reinterpret_cast<winapi::LPARAM>(large));
            }
            if (winapi::HICON small = loadSmallIconFromUri(icon.get(), winapi::LR_SHARED)) {
                winapi::SendMessageW(window, winapi::WM_SETICON, winapi::ICON_SMALL,
                                     reinterpret_cast<winapi::LPARAM>(small));
            }
        }
        if (P<IURI> menuUri = options->getURI("menuURI", nullptr)) {
            *menu = loadMenuFromUri(menuUri.get());
        }
    } catch (...) {
        // No half-made window outlives the error.
        winapi::DestroyWindow(window);
        throw;
    }
    return window;
}

P<CCoreFrameWindow> CCoreFrameWindow::create(IFrameWindow* frame, IWin32WindowSystem* windowSystem,
                                             IValueList* options, bool skipResources)
{
    // An unframed popup still gets WS_SYSMENU, whereas the modal frame leaves it out.
    winapi::DWORD style = frame->getFrameStyle() == IFrameWindow::kFramed
                              ? winapi::WS_OVERLAPPEDWINDOW
                              : winapi::WS_POPUP | winapi::WS_SYSMENU;
    winapi::HMENU menu = nullptr;
    winapi::HWND window = createFrameHandle(frame, kClassName, style, options, skipResources, &menu);
    P<CCoreFrameWindow> core = createObject<CCoreFrameWindow>(frame, windowSystem, window, true);
    core->attachMenuBar(menu);
    return core;
}

// Applies the frame's state to a window that already exists. A maximized frame that is still
// hidden is only remembered here, and setVisibleImpl acts on it at the first show.
CCoreFrameWindow::CCoreFrameWindow(IFrameWindow* frame, IWin32WindowSystem* windowSystem, winapi::HWND window,
                                   bool ownsNativeWindow)
    : CCoreWindow(frame, windowSystem, window, ownsNativeWindow), m_frameWindow(frame),
      m_windowSystem(windowSystem)
{
    setResizable(frame->isResizable());
    winapi::SetWindowPos(window, frame->isTopMost() ? winapi::HWND_TOPMOST : winapi::HWND_NOTOPMOST, 0, 0, 0,
                         0, winapi::SWP_NOSIZE | winapi::SWP_NOMOVE);
    setShapeMask(frame->getShapeMask().get());
    setOpacity(frame->getOpacity());
    setMaximized(frame->isMaximized());
    m_destroyAction = frame->getDestroyAction();
    // Listeners registered on the portable frame before this object existed are taken over with
    // the same kind of reference: strong entries become owned listeners, the others do not.
    if (P<IFrailEnum> listeners = frame->enumFrameWindowListeners()) {
        while (listeners->hasNext()) {
            FrailEntry entry = listeners->next();
            if (auto* listener = dynamicCast<IFrameWindowListener>(entry.get())) {
                if (entry.isStrong()) {
                    addOwnedFrameWindowListener(listener);
                } else {
                    addFrameWindowListener(listener);
                }
            }
        }
    }
}

CCoreFrameWindow::~CCoreFrameWindow() = default;

void CCoreFrameWindow::attachMenuBar(winapi::HMENU menu)
{
    // Once set, the menu belongs to the window and is destroyed with it.
    if (menu) {
        winapi::SetMenu(getHandle(), menu);
    }
}

// Rewrites only the border bits and leaves the rest of the style alone. A fixed framed window
// swaps its sizing border for a thin one, while a fixed popup gets no border at all.
void CCoreFrameWindow::setResizable(bool resizable)
{
    winapi::HWND window = getHandle();
    auto style = static_cast<winapi::DWORD>(winapi::GetWindowLongW(window, winapi::GWL_STYLE));
    bool popup = m_frameWindow->getFrameStyle() == IFrameWindow::kPopup;
    if (!resizable) {
        style &= ~kThickFrameAndMaximizeBox;
        if (!popup) {
            style |= winapi::WS_BORDER;
        }
    } else {
        // For a framed window WS_OVERLAPPEDWINDOW includes the caption bits, so the border bit
        // cleared here comes straight back. For a popup it stays cleared and only the thick frame
        // is added.
        style &= ~winapi::WS_BORDER;
        style |= popup ? winapi::WS_THICKFRAME : winapi::WS_OVERLAPPEDWINDOW;
    }
    winapi::SetWindowLongW(window, winapi::GWL_STYLE, static_cast<winapi::LONG>(style));
    // Windows caches frame metrics, so new style bits show only after a position call that
    // announces the frame change.
    setWindowPos(nullptr, 0, 0, 0, 0, kFrameChanged);
}

void CCoreFrameWindow::setTopMost(bool topMost)
{
    winapi::SetWindowPos(getHandle(), topMost ? winapi::HWND_TOPMOST : winapi::HWND_NOTOPMOST, 0, 0, 0, 0,
                         winapi::SWP_NOSIZE | winapi::SWP_NOMOVE);
}

void CCoreFrameWindow::setShapeMask(IShapeMask* mask)
{
    m_shapeMask = mask;
    // Forced, because a new or removed mask must take effect even when the window size is the same
    // as before.
    applyWindowRegion(true);
}

// The layered style is toggled only when opacity crosses 1.0. Going from 1.0 to 0.5 sets the bit
// and an alpha of 127 (127.5 cut off); going on to 0.25 changes just the alpha, to 63; returning
// to 1.0 clears the bit and sends no alpha.
void CCoreFrameWindow::setOpacity(double opacity)
{
    if (opacity == m_opacity || !layeredWindowsAvailable()) {
        return;
    }
    winapi::HWND window = getHandle();
    if ((opacity == 1.0) != (m_opacity == 1.0)) {
        auto exStyle = static_cast<winapi::DWORD>(winapi::GetWindowLongW(window, winapi::GWL_EXSTYLE));
        if (opacity == 1.0) {
            exStyle &= ~winapi::WS_EX_LAYERED;
        } else {
            exStyle |= winapi::WS_EX_LAYERED;
        }
        winapi::SetWindowLongW(window, winapi::GWL_EXSTYLE, static_cast<winapi::LONG>(exStyle));
        setWindowPos(nullptr, 0, 0, 0, 0, kFrameChanged);
    }
    // The layered bit must already be set at this point, because Windows refuses layer attributes
    // for a window without it.
    if (opacity != 1.0) {
        auto alpha = static_cast<std::uint8_t>(static_cast<int>(opacity * 255.0));
        if (m_windowSystem) {
            m_windowSystem->setLayeredWindowAttributes(window, 0, alpha, winapi::LWA_ALPHA);
        } else {
            winapi::SetLayeredWindowAttributes(window, 0, alpha, winapi::LWA_ALPHA);
        }
    }
    m_opacity = opacity;
}

// Runs forced from setShapeMask and unforced after each resize. The unforced run stops early when
// there is no mask or the mask reports no change for the new size.
void CCoreFrameWindow::applyWindowRegion(bool forced)
{
    CSize size = m_frameWindow->getSize();
    // Evaluated before the forced test, so the mask learns the current size in both cases.
    bool changed = m_shapeMask && m_shapeMask->update(size);
    if (!changed && !forced) {
        return;
    }
    // A region left null, through a missing or empty mask, removes any earlier region and gives
    // the window its full rectangle again.
    winapi::HRGN region = nullptr;
    if (m_shapeMask) {
        CSize maskSize = m_shapeMask->getMaskSize();
        if (maskSize.width > 0 && maskSize.height > 0) {
            CRegionCreator::createRegion(region, *m_shapeMask);
        }
    }
    // The window owns the region from here on.
    winapi::SetWindowRgn(getHandle(), region, winapi::TRUE);
}

// For a visible window the flag is not set here: ShowWindow changes the placement and
// onWindowPosChanged reads the result back. For a hidden one the wish is stored, because either
// show command would make the window appear.
void CCoreFrameWindow::setMaximized(bool maximized)
{
    if (maximized == m_maximized) {
        return;
    }
    if (isVisible()) {
        winapi::ShowWindow(getHandle(), maximized ? winapi::SW_MAXIMIZE : winapi::SW_RESTORE);
    } else {
        m_maximized = maximized;
    }
}

// A maximized window is restored first, so that the bounds apply to a normal window. Both steps
// sit between the two setMovingByProgram calls, which must stay paired.
void CCoreFrameWindow::setBounds(const CRect& bounds)
{
    if (!m_maximized) {
        CCoreWindow::setBounds(bounds);
        return;
    }
    setMovingByProgram(true);
    setMaximized(false);
    CCoreWindow::setBounds(bounds);
    setMovingByProgram(false);
}

void CCoreFrameWindow::setVisibleImpl(bool visible)
{
    int command = winapi::SW_HIDE;
    if (visible) {
        // This is where a maximize request made while the window was hidden takes effect.
        command = m_maximized ? winapi::SW_MAXIMIZE : winapi::SW_SHOW;
    }
    winapi::ShowWindow(getHandle(), command);
}

// Centres in the primary monitor's work area, which excludes the taskbar. With an area from top 40
// to bottom 1080 and a height of 600, the top is 40 + (1080 - 600 - 40) / 2 = 260. A frame larger
// than the area sticks out evenly on both sides.
void CCoreFrameWindow::centerOnScreen()
{
    CSize size = m_frameWindow->getSize();
    winapi::RECT area{};
    winapi::SystemParametersInfoW(winapi::SPI_GETWORKAREA, 0, &area, 0);
    m_frameWindow->setPosition({area.left + (area.right - size.width - area.left) / 2,
                                area.top + (area.bottom - size.height - area.top) / 2});
}

void CCoreFrameWindow::bringWindowToForeground(winapi::HWND window)
{
    winapi::DWORD windowThread = winapi::GetWindowThreadProcessId(window, nullptr);
    winapi::DWORD foregroundThread = winapi::GetWindowThreadProcessId(winapi::GetForegroundWindow(), nullptr);
    if (windowThread == foregroundThread) {
        winapi::SetForegroundWindow(window);
        return;
    }
    // Windows may refuse a foreground change requested from outside the foreground thread. Joining
    // the two input queues for the call gets round that, and the matching detach must follow or
    // the threads keep sharing input state.
    winapi::AttachThreadInput(foregroundThread, windowThread, winapi::TRUE);
    winapi::SetForegroundWindow(window);
    winapi::AttachThreadInput(foregroundThread, windowThread, winapi::FALSE);
}

bool CCoreFrameWindow::onDestroy(winapi::LRESULT* result)
{
    // The action is posted instead of being run here, so it does not execute in the middle of the
    // window's teardown.
    if (P<IAction> action = getDestroyAction()) {
        getSystem()->postAction(action.get());
    }
    return CCoreWindow::onDestroy(result);
}

bool CCoreFrameWindow::onSize(winapi::LRESULT* result, winapi::WPARAM type)
{
    bool handled = CCoreWindow::onSize(result, type);
    // Posted so that the region is rebuilt after the current size message has been dealt with;
    // handleMessage picks it up.
    winapi::PostMessageW(getHandle(), WM_CORE_UPDATE_REGION, 0, 0);
    return handled;
}

// Reads the maximized state back from Windows, which also covers changes made by the user. A
// hidden window that is not placed as maximized keeps its flag, since that may be a wish still
// waiting for the first show.
bool CCoreFrameWindow::onWindowPosChanged(winapi::LRESULT*, winapi::LPARAM)
{
    winapi::WINDOWPLACEMENT placement{};
    // GetWindowPlacement fails unless the length is filled in beforehand.
    placement.length = sizeof(placement);
    winapi::GetWindowPlacement(getHandle(), &placement);
    if (placement.showCmd == winapi::SW_SHOWMAXIMIZED) {
        m_maximized = true;
    } else if (isVisible()) {
        m_maximized = false;
    }
    // The maximized rectangle must not overwrite the bounds remembered for the restored window.
    if (!m_maximized) {
        m_restoredBounds = getBounds();
    }
    return false;
}

bool CCoreFrameWindow::handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                                     winapi::LPARAM lParam)
{
    if (message == winapi::WM_CLOSE) {
        // Listeners may drop the last outside reference while closing; this one keeps the object
        // alive until the message is finished.
        P<CCoreFrameWindow> keep(this);
        // True means the close was refused, so the message ends here. Otherwise it goes on to the
        // base class.
        if (onCloseRequest()) {
            *result = 1;
            return true;
        }
    } else if (message == WM_CORE_UPDATE_REGION) {
        applyWindowRegion(false);
    }
    return CCoreWindow::handleMessage(result, message, wParam, lParam);
}

// Asks the most recently added listener first and stops at the first refusal, so earlier ones may
// not be asked at all. The strong copies let a listener change the list from within canClose.
bool CCoreFrameWindow::askListenersToClose()
{
    std::vector<P<IFrameWindowListener>> listeners;
    for (std::int32_t i = 0; i < m_listeners.getCount(); ++i) {
        listeners.emplace_back(m_listeners.get(i).get());
    }
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        if (*it && !(*it)->canClose(m_frameWindow)) {
            return false;
        }
    }
    return true;
}

void CCoreFrameWindow::tellListenersClosed()
{
    notifySnapshot(m_listeners, [this](IFrameWindowListener* listener) { listener->onClose(m_frameWindow); });
}

// Nobody is told of the close until every listener asked has agreed. The modal frame overrides
// this with the same meaning of the return value.
bool CCoreFrameWindow::onCloseRequest()
{
    if (!askListenersToClose()) {
        return true;
    }
    tellListenersClosed();
    return false;
}

} // namespace orvo::gui::win32
