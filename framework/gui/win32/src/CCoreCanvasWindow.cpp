/*
 * Shows a portable canvas in a native child window and turns WM_PAINT into calls on the canvas's
 * painter and its virtual children. The painter is kept in two views, a basic and an extended one,
 * which storePainter sets together. paint prepares the device context, font and optional double
 * buffer, then hands a draw object to paintContent, which fixes the order of painter, children and
 * extended passes. Double buffering also changes the erase step, so eraseBackground and paint have
 * to agree on who fills the background. Key events are offered to the virtual children before the
 * base class sees them.
 */
#include "orvo/gui/win32/CCoreCanvasWindow.h"

#include "orvo/KeyboardManager.h"
#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/ToolkitWindows.h"
#include "orvo/win32/CKeyboardManager.h"
#include "winapi/gdi32.h"

namespace orvo::gui::win32 {

const char16_t* const CCoreCanvasWindow::kClassName = u"orvo.gui.win32.CCoreCanvasWindow.Class";

P<CCoreCanvasWindow> CCoreCanvasWindow::create(ICanvasWindow* canvas, IWin32WindowSystem* windowSystem)
{
    // A window class takes a system colour as its brush in the form of the colour index plus one,
    // so that index 0 is not mistaken for a null brush. The class must be registered before the
    // window is created from it. CS_DBLCLKS is what makes double click messages arrive at all.
    registerToolkitClass(kClassName, winapi::CS_VREDRAW | winapi::CS_HREDRAW | winapi::CS_DBLCLKS,
                         reinterpret_cast<winapi::HBRUSH>(std::uintptr_t{winapi::COLOR_BTNFACE + 1}));
    winapi::HWND window = createToolkitChild(
        canvas, kClassName, winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS | winapi::WS_CLIPCHILDREN);
    return createObject<CCoreCanvasWindow>(canvas, windowSystem, window);
}

CCoreCanvasWindow::CCoreCanvasWindow(ICanvasWindow* canvas, IWin32WindowSystem* windowSystem,
                                     winapi::HWND window)
    : CCoreWindow(canvas, windowSystem, window, true), m_canvas(canvas), m_windowSystem(windowSystem),
      m_fontHandle(static_cast<winapi::HFONT>(winapi::GetStockObject(winapi::DEFAULT_GUI_FONT))),
      m_doubleBuffered(canvas->isDoubleBuffered())
{
    PFrail<ICanvasWindowPainter> painter = canvas->getPainter();
    storePainter(painter.get(), painter.isStrong());
    m_virtualParent = createObject<CVirtualWindowParent>(canvas);
    // The portable window's font, which the base's WM_SETFONT could not reach yet.
    if (P<IFont> font = canvas->getFont()) {
        if (auto* native = dynamicCast<IWin32Font>(font.get())) {
            m_fontHandle = native->getHandle();
        }
    }
}

// The virtual parent goes first, then the extended view of the painter, then the basic one.
CCoreCanvasWindow::~CCoreCanvasWindow()
{
    m_virtualParent = nullptr;
    m_extendedPainter.reset();
    m_painter.reset();
}

// Both members come from the same pointer with the same strength, so they must be replaced
// together. The extended one is null when the painter does not implement that interface, and
// paintContent then skips its extra passes.
void CCoreCanvasWindow::storePainter(ICanvasWindowPainter* painter, bool strong)
{
    m_painter = PFrail<ICanvasWindowPainter>(painter, strong);
    m_extendedPainter = PFrail<ICanvasWindowPainterEx>(dynamicCast<ICanvasWindowPainterEx>(painter), strong);
}

P<IBase> CCoreCanvasWindow::queryAttachedObject(const std::type_info& type)
{
    if (type == typeid(IVirtualWindowParent)) {
        return P<IBase>(static_cast<IVirtualWindowParent*>(m_virtualParent.get()));
    }
    return nullptr;
}

bool CCoreCanvasWindow::eraseBackground(winapi::LRESULT* result, winapi::HDC dc)
{
    if (m_doubleBuffered) {
        // The paint fills the buffer, background included.
        *result = 1;
        return true;
    }
    return CCoreWindow::eraseBackground(result, dc);
}

// Virtual children have no native window to receive keys, so they are asked here first. Calls with
// a repeat other than 1, keys that map to code 0 and events that no child takes go on to the base
// class. The result is written only when a child consumed the key.
bool CCoreCanvasWindow::onKey(winapi::LRESULT* result, winapi::WPARAM virtualKey, bool down,
                              std::int32_t repeat)
{
    if (m_virtualParent->hasChildren() && repeat == 1) {
        auto* keyboard = checkedCast<orvo::win32::IWin32KeyboardManager>(getKeyboardManager().get());
        std::int32_t code = keyboard->keyFromVirtualKey(static_cast<std::int32_t>(virtualKey));
        if (code != 0) {
            P<CKeyEvent> event = createObject<CKeyEvent>(static_cast<IWindow*>(m_canvas),
                                                         down ? IKeyEvent::kDown : IKeyEvent::kUp, code);
            if (m_virtualParent->dispatchKey(event.get())) {
                *result = 0;
                return true;
            }
        }
    }
    return CCoreWindow::onKey(result, virtualKey, down, repeat);
}

bool CCoreCanvasWindow::handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                                      winapi::LPARAM lParam)
{
    switch (message) {
    case winapi::WM_PAINT:
        paint();
        *result = 0;
        return true;
    case winapi::WM_SETFONT:
        // WM_SETFONT passes no ownership: the handle is only remembered, and the sender must keep
        // the font alive while the window uses it. A non-zero low word of lParam asks for an
        // immediate redraw.
        m_fontHandle = reinterpret_cast<winapi::HFONT>(wParam);
        if (winapi::LOWORD(static_cast<winapi::DWORD_PTR>(lParam)) != 0) {
            winapi::RedrawWindow(getHandle(), nullptr, nullptr,
                                 winapi::RDW_INVALIDATE | winapi::RDW_UPDATENOW);
        }
        *result = 0;
        return true;
    case winapi::WM_GETFONT:
        *result = reinterpret_cast<winapi::LRESULT>(m_fontHandle);
        return true;
    default:
        return CCoreWindow::handleMessage(result, message, wParam, lParam);
    }
}

// BeginPaint and EndPaint must pair up on each path that gets a dc. The font is selected before
// the draw object is made and put back after that object is gone.
void CCoreCanvasWindow::paint()
{
    winapi::HWND window = getHandle();
    std::uint32_t background = 0;
    const bool defaultBackground = !getBackgroundColour(&background);
    winapi::RECT update{};
    // The last argument lets GetUpdateRect send the erase message. That is requested only when
    // neither a colour of its own nor a painter will cover the class brush.
    if (!winapi::GetUpdateRect(window, &update, defaultBackground && !m_painter)) {
        // Nothing to show (a hidden page): validated all the same, or the
        // WM_PAINT comes again at once.
        winapi::ValidateRect(window, nullptr);
        return;
    }
    winapi::PAINTSTRUCT paintStruct{};
    // BeginPaint validates the update region and sends any erase still pending, so eraseBackground
    // may run inside this call.
    winapi::HDC dc = winapi::BeginPaint(window, &paintStruct);
    if (!dc) {
        return;
    }
    // Without painter and children the erase did the work; a double buffer
    // suppresses the erase, so that case paints its background below.
    if (!m_painter && !m_virtualParent->hasChildren() && !m_doubleBuffered) {
        // The erase used the class brush, so a background colour of the canvas's own still has to
        // be laid over it. With the default colour there is nothing left to draw.
        if (!defaultBackground) {
            P<CDCDraw> draw = createObject<CDCDraw>(dc, false);
            draw->setColour(background);
            draw->fillRectangle(getClientRect());
            draw->flush();
        }
        winapi::EndPaint(window, &paintStruct);
        return;
    }
    // A dc must not be given back with a foreign font selected, so the old one is remembered. It
    // stays null when the window reports no font, and the restore below is then skipped.
    winapi::HGDIOBJ previousFont = nullptr;
    if (auto font = reinterpret_cast<winapi::HFONT>(winapi::SendMessageW(window, winapi::WM_GETFONT, 0, 0))) {
        previousFont = winapi::SelectObject(dc, font);
    }
    {
        // The inner scope releases the draw object while the dc is still valid, before the font is
        // restored and EndPaint ends the use of the dc.
        P<CDCDraw> draw = createObject<CDCDraw>(dc, false);
        if (defaultBackground) {
            background = winapi::GetSysColor(winapi::COLOR_BTNFACE) & 0x00FFFFFF;
        }
        P<IWindowSystem> processWide;
        IWin32WindowSystem* system = paintWindowSystem(m_windowSystem, processWide);
        // Without a window system to lend a buffer, the content is drawn straight to the dc, even
        // for a double buffered canvas.
        if (m_doubleBuffered && system) {
            P<CDoubleBuffer> buffer = system->acquireDoubleBuffer(window, draw.get());
            paintContent(buffer.get(), background);
            // The copy to the screen must come before the buffer is handed back.
            buffer->drawTo(draw.get());
            system->releaseDoubleBuffer(buffer.get());
        } else {
            paintContent(draw.get(), background);
        }
        draw->flush();
    }
    if (previousFont) {
        winapi::SelectObject(dc, previousFont);
    }
    winapi::EndPaint(window, &paintStruct);
}

// Without children the order is painter, then extended pass 0. With children it is painter,
// extended pass 1, children, extended pass 2, so pass 1 lies beneath the children and pass 2 on
// top of them.
void CCoreCanvasWindow::paintContent(IDraw* draw, std::uint32_t background)
{
    // Counted for the length of the paint: a painter may replace itself.
    PFrail<ICanvasWindowPainter> painter = m_painter;
    PFrail<ICanvasWindowPainterEx> extended = m_extendedPainter;
    P<CVirtualWindowParent> children = m_virtualParent;
    // The fill is for a canvas without a painter. When there is one, its own drawing comes first
    // on the surface.
    if (!painter) {
        draw->setColour(background);
        draw->fillRectangle(draw->getClipRect());
    }
    std::uint32_t text = 0;
    if (!getTextColour(&text)) {
        text = winapi::GetSysColor(winapi::COLOR_BTNTEXT) & 0x00FFFFFF;
    }
    draw->setColour(text);
    if (children->hasChildren()) {
        // Whatever the painter and pass 1 change in the draw state is undone before the children
        // paint, so they start from the text colour set above.
        P<IDrawState> state = draw->saveState();
        if (painter) {
            painter->paint(m_canvas, draw);
        }
        if (extended) {
            extended->paint(m_canvas, draw, 1);
        }
        draw->restoreState(state.get());
        children->paintChildren(draw);
        if (extended) {
            extended->paint(m_canvas, draw, 2);
        }
    } else {
        if (painter) {
            painter->paint(m_canvas, draw);
        }
        if (extended) {
            extended->paint(m_canvas, draw, 0);
        }
    }
}

} // namespace orvo::gui::win32
