/*
 * Ties the framework's window layer to Win32: it supplies cursors, fonts, brushes, paint buffers,
 * screen metrics, window factories and optional system functions. A timer on a hidden message
 * window drives work, which runs the registered workers and then tells the core windows whether
 * the mouse is inside them. Brushes are shared by colour and take themselves off the list when
 * destroyed. The lock guards the worker run, the window list and the brush list, and is taken
 * again by code already holding it, so it must be re-entrant.
 */
#include "orvo/gui/win32/CWindowSystem.h"

#include "orvo/Exceptions.h"
#include "orvo/FrameworkClock.h"
#include "orvo/ISystem.h"
#include "orvo/MutexLock.h"
#include "orvo/gui/win32/CDIBDraw.h"
#include "orvo/gui/win32/CDragDropOperation.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/CMouseCursor.h"
#include "orvo/gui/win32/CoreWindowFactories.h"
#include "orvo/win32/CSystem.h"
#include "winapi/kernel32.h"

namespace orvo::gui::win32 {

namespace {

// The system cursor of each kind (IDC_ values); 8 to 10 repeat 3 to 5 as
// objects of their own.
constexpr int kCursorIds[12] = {32512, 32514, 32515, 32646, 32644, 32645,
                                32642, 32643, 32646, 32644, 32645, 32649};

// Returns null when the module does not export the name; the wrappers further down test for that
// on each call.
template <class F> F lookUp(winapi::HMODULE module, const char* name)
{
    return reinterpret_cast<F>(winapi::GetProcAddress(module, name));
}

} // namespace

// Does not enter itself in the brush list: getBrush does that while holding the lock.
CWindowSystem::CBrush::CBrush(CWindowSystem* windowSystem, winapi::COLORREF colour)
    : m_windowSystem(windowSystem), m_lock(windowSystem->getLock()), m_colour(colour),
      m_brush(winapi::CreateSolidBrush(colour))
{
}

CWindowSystem::CBrush::~CBrush()
{
    // Null once the window system has been destroyed, in which case there is no list left to
    // leave.
    if (m_windowSystem) {
        m_windowSystem->removeBrush(this);
    }
    if (m_brush) {
        winapi::DeleteObject(m_brush);
    }
}

void CWindowSystem::CBrush::release()
{
    // The lock stays alive through the lock object's own reference while the
    // brush is destroyed inside it; once the window system is gone the
    // destructor no longer calls back.
    CMutexLock lock(m_lock);
    // The count drops under the lock that getBrush holds while searching, so getBrush cannot hand
    // out a brush whose last reference is just going. The destructor's removeBrush takes the same
    // lock a second time.
    CObject::release();
}

// The order matters: the timer needs the message window's handle, and its interval is set before
// it starts. Registration with the system comes last, when the cursors, the default font and the
// timer are in place, because from then on the object can be reached as a worker.
CWindowSystem::CWindowSystem()
{
    loadOptionalFunctions();
    m_standardCursors = createArray();
    m_messageWindow.addMessageListener(this);
    m_workTimer = createWindowTimer(m_messageWindow.getHandle());
    m_workTimer->addListener(this);
    m_workTimer->setInterval(timerIntervalFor(CWindowSystemBase::getInterval()));
    loadStandardCursors();
    m_workTimer->restart();
    // The stock font belongs to the system: never deleted by us.
    m_defaultFont = createObject<CFont>(
        static_cast<winapi::HFONT>(winapi::GetStockObject(winapi::DEFAULT_GUI_FONT)), nullptr, false);
    getSystem()->addWorker(checkedCast<IWorker>(static_cast<IWindowSystem*>(this)));
}

CWindowSystem::~CWindowSystem()
{
    // Outside our lock: adding a worker takes the system's lock and then ours.
    getSystem()->removeWorker(static_cast<IWindowSystem*>(this));
    {
        CMutexLock lock(getLock());
        // Brushes still held elsewhere may outlive this object. Clearing their back pointer keeps
        // their destructors from calling removeBrush on it.
        for (std::int32_t i = 0; i < m_brushes.getCount(); ++i) {
            m_brushes.at(i)->m_windowSystem = nullptr;
        }
    }
    m_workTimer->removeListener(this);
    m_messageWindow.removeMessageListener(this);
}

void CWindowSystem::registerFactories()
{
    // Window factories receive this object as their window system; the dialog and menu factories
    // need none.
    IWin32WindowSystem* self = this;
    struct Entry {
        const char16_t* name;
        P<IBase> factory;
    };
    // Made in table order; registered in it too, but for the window menu's
    // factory, which comes last.
    const Entry made[] = {
        {factory::kCoreFrameWindow, createObject<CCoreFrameWindowFactory>(self)},
        {factory::kCoreModalFrameWindow, createObject<CCoreModalFrameWindowFactory>(self)},
        {factory::kCoreButton, createObject<CCoreButtonFactory>(self)},
        {factory::kCoreImageButton, createObject<CCoreImageButtonFactory>(self)},
        {factory::kCoreTextField, createObject<CCoreTextFieldFactory>(self)},
        {factory::kCoreTextArea, createObject<CCoreTextAreaFactory>(self)},
        {factory::kCoreEditField, createObject<CCoreEditFieldFactory>(self)},
        {factory::kCoreEditArea, createObject<CCoreEditAreaFactory>(self)},
        {factory::kCoreCanvasWindow, createObject<CCoreCanvasWindowFactory>(self)},
        {factory::kCoreImageDisplay, createObject<CCoreImageDisplayFactory>(self)},
        {factory::kCoreTableView, createObject<CCoreTableViewFactory>(self)},
        {factory::kCoreCheckTableView, createObject<CCoreCheckTableViewFactory>(self)},
        {factory::kCoreCheckBox, createObject<CCoreCheckBoxFactory>(self)},
        {factory::kCoreScrollPanel, createObject<CCoreScrollPanelFactory>(self)},
        {factory::kCoreScrollContentPanel, createObject<CCoreScrollContentPanelFactory>(self)},
        {factory::kCoreScrollTopPanel, createObject<CCoreScrollTopPanelFactory>(self)},
        {factory::kCoreDropList, createObject<CCoreDropListFactory>(self)},
        {factory::kCoreProgressBar, createObject<CCoreProgressBarFactory>(self)},
        {factory::kCoreSliderBar, createObject<CCoreSliderBarFactory>(self)},
        {factory::kFileDialog, createObject<CFileDialogFactory>()},
        {factory::kFolderDialog, createObject<CFolderDialogFactory>()},
        {factory::kMessageBox, createObject<CMessageBoxFactory>()},
        {factory::kCoreDateTimePicker, createObject<CCoreDateTimePickerFactory>(self)},
        {factory::kCoreSelectField, createObject<CCoreSelectFieldFactory>(self)},
        {factory::kCoreTabView, createObject<CCoreTabViewFactory>(self)},
        {factory::kCoreMenuItem, createObject<CCoreMenuItemFactory>()},
        {factory::kCoreMenuSeparator, createObject<CCoreMenuSeparatorFactory>()},
        {factory::kCoreSubMenu, createObject<CCoreSubMenuFactory>()},
        {factory::kCoreWindowMenu, createObject<CCoreWindowMenuFactory>()},
        {factory::kCorePopupMenu, createObject<CCorePopupMenuFactory>()},
    };
    const Entry* windowMenu = nullptr;
    for (const Entry& entry : made) {
        // Compares pointers, not text. That works because the table entry was filled from this
        // same constant.
        if (entry.name == factory::kCoreWindowMenu) {
            windowMenu = &entry;
        } else {
            registerFactory(entry.name, entry.factory.get());
        }
    }
    // The table must keep its kCoreWindowMenu entry, or windowMenu would still be null here.
    registerFactory(windowMenu->name, windowMenu->factory.get());
}

// Translates the worker manager's interval into a timer interval with a lower limit. 0 becomes
// 100, 5 is raised to 20, and 50 stays 50.
std::int32_t CWindowSystem::timerIntervalFor(std::int32_t managerInterval)
{
    if (managerInterval == 0) {
        return 100;
    }
    return managerInterval < 20 ? 20 : managerInterval;
}

// Looks the functions up at run time, so a system without them still starts the program. The
// modules are not freed here, since the stored pointers are valid only while the modules stay
// loaded.
void CWindowSystem::loadOptionalFunctions()
{
    if (winapi::HMODULE user32 = winapi::LoadLibraryW(u"user32.dll")) {
        m_trackMouseEvent = lookUp<TrackMouseEventFunction>(user32, "TrackMouseEvent");
        m_setLayeredWindowAttributes =
            lookUp<SetLayeredWindowAttributesFunction>(user32, "SetLayeredWindowAttributes");
    }
    winapi::HMODULE uxtheme = winapi::LoadLibraryW(u"uxtheme.dll");
    if (!uxtheme) {
        return;
    }
    m_openThemeData = lookUp<OpenThemeDataFunction>(uxtheme, "OpenThemeData");
    m_drawThemeBackground = lookUp<DrawThemeBackgroundFunction>(uxtheme, "DrawThemeBackground");
    m_isThemeBackgroundPartiallyTransparent = lookUp<IsThemeBackgroundPartiallyTransparentFunction>(
        uxtheme, "IsThemeBackgroundPartiallyTransparent");
    m_getThemeBackgroundContentRect = lookUp<ThemeRectFunction>(uxtheme, "GetThemeBackgroundContentRect");
    m_getThemeBackgroundExtent = lookUp<ThemeRectFunction>(uxtheme, "GetThemeBackgroundExtent");
    m_drawThemeText = lookUp<DrawThemeTextFunction>(uxtheme, "DrawThemeText");
    m_closeThemeData = lookUp<CloseThemeDataFunction>(uxtheme, "CloseThemeData");
    // The wrappers each test just their own pointer, so this check is what keeps a theme from
    // being opened that could not then be drawn or closed.
    if (!m_openThemeData || !m_drawThemeBackground || !m_isThemeBackgroundPartiallyTransparent ||
        !m_getThemeBackgroundContentRect || !m_getThemeBackgroundExtent || !m_drawThemeText ||
        !m_closeThemeData) {
        // All or none: a partial set is of no use to a themed painter.
        m_openThemeData = nullptr;
        m_drawThemeBackground = nullptr;
        m_isThemeBackgroundPartiallyTransparent = nullptr;
        m_getThemeBackgroundContentRect = nullptr;
        m_getThemeBackgroundExtent = nullptr;
        m_drawThemeText = nullptr;
        m_closeThemeData = nullptr;
    }
}

void CWindowSystem::loadStandardCursors()
{
    // The count must match the length of kCursorIds. The position in the array is the kind that
    // getMouseCursor takes, so kinds 3 and 8 both show cursor 32646 through separate objects.
    m_standardCursors->setCount(12);
    for (std::int32_t kind = 0; kind < 12; ++kind) {
        // System cursors are shared: the objects do not own them.
        P<CMouseCursor> cursor = createObject<CMouseCursor>(
            winapi::LoadCursorW(nullptr, winapi::MAKEINTRESOURCEW(kCursorIds[kind])), false);
        m_standardCursors->set(kind, static_cast<IMouseCursor*>(cursor.get()));
    }
}

P<IMouseCursor> CWindowSystem::getMouseCursor(std::int32_t kind)
{
    // Kinds run from 0 to 11 once the cursors are loaded; -1 or 12 gives null.
    if (kind < 0 || kind >= m_standardCursors->getCount()) {
        return nullptr;
    }
    return dynamicCast<IMouseCursor>(m_standardCursors->get(kind));
}

P<IFont> CWindowSystem::getDefaultFont()
{
    return m_defaultFont;
}

P<IDragDropOperation> CWindowSystem::createDragDropOperation(IMultiFormatData* data, std::int32_t button,
                                                             std::int32_t allowedEffects)
{
    return createObject<CDragDropOperation>(data, button, allowedEffects);
}

P<IImageDraw> CWindowSystem::createImageDraw(CSize size)
{
    P<CDIBDraw> draw = createObject<CDIBDraw>(size);
    draw->getRGBAImage()->fill(0, 0.0);
    return draw;
}

// Hands out a buffer at least as large as the target's clip area, reusing a pooled one if
// possible. The buffer leaves the pool while in use, so a second paint in the meantime gets a
// different one. It comes back through releaseDoubleBuffer.
P<CDoubleBuffer> CWindowSystem::acquireDoubleBuffer(winapi::HWND, IDraw* target)
{
    const CRect clip = target->getClipRect();
    // An empty clip still needs a real bitmap: 0 by 40 asks for 1 by 40. prepare below is given
    // the unclamped size.
    const CSize wanted{std::max(clip.width, 1), std::max(clip.height, 1)};
    P<CDoubleBuffer> buffer;
    for (auto it = m_doubleBuffers.begin(); it != m_doubleBuffers.end(); ++it) {
        const CSize size = (*it)->getBufferSize();
        // Takes the first buffer that fits, not the tightest: 800 by 600 will serve a request for
        // 100 by 50.
        if (size.width >= wanted.width && size.height >= wanted.height) {
            buffer = std::move(*it);
            // Erasing invalidates the iterator, so the loop must end straight after.
            m_doubleBuffers.erase(it);
            break;
        }
    }
    if (!buffer) {
        buffer = createObject<CDoubleBuffer>(wanted);
    }
    buffer->prepare(target, CSize{clip.width, clip.height});
    return buffer;
}

void CWindowSystem::releaseDoubleBuffer(CDoubleBuffer* buffer)
{
    if (!buffer) {
        return;
    }
    buffer->reset();
    m_doubleBuffers.emplace_back(buffer);
    // At most three idle buffers are kept. A fourth pushes out the one at the front, which was
    // returned longest ago.
    if (m_doubleBuffers.size() > 3) {
        m_doubleBuffers.erase(m_doubleBuffers.begin());
    }
}

CSize CWindowSystem::getScreenSize()
{
    return {winapi::GetSystemMetrics(winapi::SM_CXSCREEN), winapi::GetSystemMetrics(winapi::SM_CYSCREEN)};
}

CPoint CWindowSystem::getCursorPosition()
{
    // Starts at 0, 0 in case the call fails and fills in nothing.
    winapi::POINT point{};
    winapi::GetCursorPos(&point);
    return {point.x, point.y};
}

// Gives the part of the primary screen not taken by the taskbar, or the whole screen if the query
// fails. Windows reports edges, which are turned into a size: top 40 and bottom 1080 give a height
// of 1040.
CRect CWindowSystem::getWorkArea()
{
    winapi::RECT area{};
    if (!winapi::SystemParametersInfoW(winapi::SPI_GETWORKAREA, 0, &area, 0)) {
        CSize screen = getScreenSize();
        return {0, 0, screen.width, screen.height};
    }
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

// Reached from the timer through onTimer, and open to the system as well, since the constructor
// registers this object as a worker. The lock is held throughout, so the workers and the windows
// told about the mouse run under it. The time is stamped last and so marks the end of the run.
void CWindowSystem::work()
{
    CMutexLock lock(getLock());
    CWorkerManager::work();
    updateMouseInside();
    setLastWorkTime(frameworkNowMillis());
}

void CWindowSystem::workersChanged(IWorker* worker)
{
    CMutexLock lock(getLock());
    CWorkerManager::workersChanged(worker);
}

void CWindowSystem::updateInterval()
{
    CWorkerManager::updateInterval();
    // The timer is made part way through the constructor; a call before that only updates the base
    // class, and the constructor sets the interval itself.
    if (m_workTimer) {
        m_workTimer->setInterval(timerIntervalFor(CWorkerManager::getInterval()));
    }
}

// Finds the innermost window under the cursor and tells each core window whether it is that window
// or one of its ancestors. Runs on every work pass, so the state is corrected even when no mouse
// message arrives.
void CWindowSystem::updateMouseInside()
{
    if (m_coreWindows.getCount() == 0) {
        return;
    }
    winapi::POINT cursor{};
    winapi::GetCursorPos(&cursor);
    winapi::HWND under = winapi::GetDesktopWindow();
    // Goes down from the desktop one child at a time. ChildWindowFromPointEx expects client
    // coordinates of the window it searches, so the original screen point is converted afresh at
    // each level. Getting the same window back means that no child lies there.
    for (;;) {
        winapi::POINT point = cursor;
        winapi::ScreenToClient(under, &point);
        winapi::HWND child = winapi::ChildWindowFromPointEx(under, point, winapi::CWP_SKIPINVISIBLE);
        if (!child || child == under) {
            break;
        }
        under = child;
    }
    // Walks backwards so that a window removing itself does not shift the ones still to be
    // visited.
    for (std::int32_t i = m_coreWindows.getCount() - 1; i >= 0; --i) {
        // A window told may leave the list; the index then still counts down.
        if (i >= m_coreWindows.getCount()) {
            continue;
        }
        IWin32CoreWindow* window = m_coreWindows.at(i);
        winapi::HWND own = window->getHandle();
        winapi::HWND walk = under;
        // Climbs from the innermost window until it meets this one or runs out of parents. With
        // the cursor over a button in a frame, both count as inside.
        while (walk && walk != own) {
            walk = winapi::GetParent(walk);
        }
        // A window without a handle has a null own, which would equal a walk that ran off the top;
        // testing own first reports it as outside.
        window->setMouseInside(own && walk == own);
    }
}

// Takes the lock that work holds while it goes through the list, so another thread cannot change
// the list during that walk.
void CWindowSystem::addCoreWindow(IWin32CoreWindow* window)
{
    CMutexLock lock(getLock());
    m_coreWindows.append(window);
}

void CWindowSystem::removeCoreWindow(IWin32CoreWindow* window)
{
    CMutexLock lock(getLock());
    m_coreWindows.removeEntry(window);
}

// Returns the existing brush for a colour or makes one, so equal colours share a single GDI
// object. Search and insertion happen under one lock, which keeps two threads from both adding the
// same colour.
P<IWin32Brush> CWindowSystem::getBrush(winapi::COLORREF colour)
{
    CMutexLock lock(getLock());
    for (std::int32_t i = 0; i < m_brushes.getCount(); ++i) {
        if (m_brushes.at(i)->m_colour == colour) {
            return m_brushes.at(i);
        }
    }
    P<CBrush> brush = createObject<CBrush>(this, colour);
    // The brush's destructor is what removes this entry, so the list must not keep the brush alive
    // by itself.
    m_brushes.append(brush.get());
    return brush;
}

void CWindowSystem::removeBrush(CBrush* brush)
{
    CMutexLock lock(getLock());
    m_brushes.removeEntry(brush);
}

// Records which menu object belongs to a native handle, so that findMenuRecord can get from the
// handle back to the object. Duplicates are not checked for: lookup and removal both take the
// first match.
void CWindowSystem::addMenuRecord(IMenu* menu, winapi::HMENU handle)
{
    m_menuRecords.append({menu, handle});
}

// Searches by menu, not by handle, and removes one record per call. False means that none was
// found.
bool CWindowSystem::removeMenuRecord(IMenu* menu)
{
    for (std::int32_t i = 0; i < m_menuRecords.getCount(); ++i) {
        if (m_menuRecords.at(i).menu == menu) {
            m_menuRecords.removeAt(i);
            return true;
        }
    }
    return false;
}

P<IMenu> CWindowSystem::findMenuRecord(winapi::HMENU handle)
{
    for (std::int32_t i = 0; i < m_menuRecords.getCount(); ++i) {
        if (m_menuRecords.at(i).handle == handle) {
            return m_menuRecords.at(i).menu;
        }
    }
    return nullptr;
}

// Does nothing when user32 lacks the function, so callers get no leave or hover messages then.
void CWindowSystem::trackMouseEvent(winapi::HWND window, winapi::DWORD flags, winapi::DWORD hoverTime)
{
    if (!m_trackMouseEvent) {
        return;
    }
    winapi::TRACKMOUSEEVENT track{};
    // Windows checks this size before it accepts the structure.
    track.cbSize = sizeof(track);
    track.dwFlags = flags;
    track.hwndTrack = window;
    track.dwHoverTime = hoverTime;
    m_trackMouseEvent(&track);
}

// A leave request is used up once its message has been sent, so it has to be made again when the
// mouse next enters.
void CWindowSystem::trackMouseLeave(winapi::HWND window)
{
    trackMouseEvent(window, winapi::TME_LEAVE, winapi::HOVER_DEFAULT);
}

// False covers both a missing function and a failed call.
bool CWindowSystem::setLayeredWindowAttributes(winapi::HWND window, winapi::COLORREF key, std::uint8_t alpha,
                                               winapi::DWORD flags)
{
    return m_setLayeredWindowAttributes && m_setLayeredWindowAttributes(window, key, alpha, flags);
}

// Null means that no theme is available, and the caller has to draw without one. The drawing and
// measuring wrappers below return E_FAIL when the functions were not loaded.
HTHEME CWindowSystem::openThemeData(winapi::HWND window, const char16_t* classList)
{
    return m_openThemeData ? m_openThemeData(window, classList) : nullptr;
}

winapi::HRESULT CWindowSystem::drawThemeBackground(HTHEME theme, winapi::HDC dc, int part, int state,
                                                   const winapi::RECT* rect, const winapi::RECT* clip)
{
    return m_drawThemeBackground ? m_drawThemeBackground(theme, dc, part, state, rect, clip) : winapi::E_FAIL;
}

// Also false when theming is unavailable, so false alone does not show that an opaque theme
// background exists.
bool CWindowSystem::isThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state)
{
    return m_isThemeBackgroundPartiallyTransparent &&
           m_isThemeBackgroundPartiallyTransparent(theme, part, state);
}

winapi::HRESULT CWindowSystem::getThemeBackgroundContentRect(HTHEME theme, winapi::HDC dc, int part,
                                                             int state, const winapi::RECT* bounds,
                                                             winapi::RECT* content)
{
    return m_getThemeBackgroundContentRect
               ? m_getThemeBackgroundContentRect(theme, dc, part, state, bounds, content)
               : winapi::E_FAIL;
}

winapi::HRESULT CWindowSystem::getThemeBackgroundExtent(HTHEME theme, winapi::HDC dc, int part, int state,
                                                        const winapi::RECT* content, winapi::RECT* extent)
{
    return m_getThemeBackgroundExtent ? m_getThemeBackgroundExtent(theme, dc, part, state, content, extent)
                                      : winapi::E_FAIL;
}

winapi::HRESULT CWindowSystem::drawThemeText(HTHEME theme, winapi::HDC dc, int part, int state,
                                             const char16_t* text, int count, winapi::DWORD flags,
                                             winapi::DWORD flags2, const winapi::RECT* rect)
{
    return m_drawThemeText ? m_drawThemeText(theme, dc, part, state, text, count, flags, flags2, rect)
                           : winapi::E_FAIL;
}

winapi::HRESULT CWindowSystem::closeThemeData(HTHEME theme)
{
    return m_closeThemeData ? m_closeThemeData(theme) : winapi::E_FAIL;
}

void CWindowSystem::onMessage(std::uint32_t, winapi::WPARAM, winapi::LPARAM)
{
    // The message window only carries the work timer.
}

// Calls through the IWorker interface reached by way of IWindowSystem, the same route by which the
// constructor registers this object.
void CWindowSystem::onTimer(orvo::win32::CWindowTimer*)
{
    static_cast<IWorker*>(static_cast<IWindowSystem*>(this))->work();
}

} // namespace orvo::gui::win32
