/*
 * Implements a scrolling panel on a plain native window with its own scroll bars, plus two simpler
 * panel windows. The portable panel holds the scroll position: scroll messages and the mouse wheel
 * are turned into a clamped position and handed to it, while setScrollBarPositions moves the
 * native thumbs. The viewport calculation is the common base for steps, limits and bars.
 * updateScrollBars stores its results in members that the input handlers read, so those handlers
 * work with the sizes of its last run.
 */
#include "orvo/gui/win32/CCoreScrollPanel.h"

#include "orvo/gui/win32/NativeControl.h"
#include "winapi/kernel32.h"

#include <algorithm>
#include <cmath>

namespace orvo::gui::win32 {

const char16_t* const CCoreScrollPanel::kClassName = u"orvo.gui.win32.CCoreScrollPanel.Class";
const char16_t* const CCoreScrollContentPanel::kClassName = u"orvo.gui.win32.CCoreScrollContentPanel.Class";
const char16_t* const CCoreScrollTopPanel::kClassName = u"orvo.gui.win32.CCoreScrollTopPanel.Class";

namespace {

int metric(int index)
{
    return winapi::GetSystemMetrics(index);
}

// Registered again on every creation; an existing class is no failure.
void registerPanelClass(const char16_t* name, winapi::UINT style)
{
    winapi::WNDCLASSW windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = &winapi::DefWindowProcW;
    windowClass.hInstance = winapi::GetModuleHandleW(nullptr);
    windowClass.hCursor = winapi::LoadCursorW(nullptr, winapi::IDC_ARROW);
    // A system colour is given as a class brush by its index plus one.
    windowClass.hbrBackground =
        reinterpret_cast<winapi::HBRUSH>(static_cast<winapi::INT_PTR>(winapi::COLOR_BTNFACE + 1));
    windowClass.lpszClassName = name;
    // The result is ignored because registering a known name fails and leaves the first
    // registration in force. Each class name must therefore go with one fixed style.
    winapi::RegisterClassW(&windowClass);
}

winapi::HWND createPanel(IWindow* window, const char16_t* name, winapi::UINT classStyle)
{
    registerPanelClass(name, classStyle);
    return createNativeControl(window, 0, name, u"",
                               winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS | winapi::WS_CLIPCHILDREN);
}

// fraction x extent truncated, at least 1.
std::int32_t lineStep(double fraction, std::int32_t extent)
{
    // 0.1 of 255 gives 25.5 and so 25; 0.1 of 5 gives 0 and so 1, which keeps a line scroll from
    // standing still.
    const double step = std::trunc(fraction * extent);
    if (std::isnan(step) || step < 1) {
        return 1;
    }
    return static_cast<std::int32_t>(std::min(step, 2147483647.0));
}

// Takes 64 bits so that callers can add a step to a 32-bit position without overflow before it is
// clamped. If high is below low, low wins.
std::int32_t clampInt(std::int64_t value, std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>(std::max<std::int64_t>(low, std::min<std::int64_t>(value, high)));
}

} // namespace

P<CCoreScrollPanel> CCoreScrollPanel::create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList*,
                                             bool)
{
    auto* panel = checkedCast<IScrollPanel>(window);
    winapi::HWND handle = createPanel(window, kClassName, winapi::CS_DBLCLKS);
    return createObject<CCoreScrollPanel>(panel, windowSystem, handle);
}

P<CCoreScrollContentPanel> CCoreScrollContentPanel::create(IWindow* window, IWin32WindowSystem* windowSystem,
                                                           IValueList*, bool)
{
    winapi::HWND handle =
        createPanel(window, kClassName, winapi::CS_VREDRAW | winapi::CS_HREDRAW | winapi::CS_DBLCLKS);
    return createObject<CCoreScrollContentPanel>(window, windowSystem, handle);
}

P<CCoreScrollTopPanel> CCoreScrollTopPanel::create(IWindow* window, IWin32WindowSystem* windowSystem,
                                                   IValueList*, bool)
{
    winapi::HWND handle =
        createPanel(window, kClassName, winapi::CS_VREDRAW | winapi::CS_HREDRAW | winapi::CS_DBLCLKS);
    return createObject<CCoreScrollTopPanel>(window, windowSystem, handle);
}

// m_portablePanel must be set before the body runs, because setScrollBarMode reaches
// updateScrollBars, which reads the windows, line fractions and scroll position from it.
CCoreScrollPanel::CCoreScrollPanel(IScrollPanel* window, IWin32WindowSystem* windowSystem,
                                   winapi::HWND handle)
    : CCoreWindow(window, windowSystem, handle, true), m_portablePanel(window)
{
    m_wheelScrolling = window->isWheelScrolling();
    // Also lays out the scroll bars.
    setScrollBarMode(window->getScrollBarMode());
}

// Bit 0 of mode stands for the horizontal bar and bit 1 for the vertical one, so 3 means both. The
// two style bits are cleared first so that the new mode replaces the old one. m_mode has to be
// stored before updateScrollBars, whose viewport depends on it.
void CCoreScrollPanel::setScrollBarMode(std::int32_t mode)
{
    m_mode = mode;
    winapi::HWND handle = getHandle();
    auto style = static_cast<winapi::DWORD>(winapi::GetWindowLongW(handle, winapi::GWL_STYLE));
    style &= ~(winapi::WS_HSCROLL | winapi::WS_VSCROLL);
    if (mode & 1) {
        style |= winapi::WS_HSCROLL;
    }
    if (mode & 2) {
        style |= winapi::WS_VSCROLL;
    }
    winapi::SetWindowLongW(handle, winapi::GWL_STYLE, static_cast<winapi::LONG>(style));
    updateScrollBars();
}

// Moves the native thumbs only; the portable panel is not told from here.
void CCoreScrollPanel::setScrollBarPositions(CPoint position)
{
    winapi::SetScrollPos(getHandle(), winapi::SB_HORZ, position.x, winapi::TRUE);
    winapi::SetScrollPos(getHandle(), winapi::SB_VERT, position.y, winapi::TRUE);
}

// The arguments are ignored: the step comes from the portable fraction and the current viewport.
void CCoreScrollPanel::updateHorizontalLineStep(std::int32_t, std::int32_t)
{
    m_horizontalLineStep = lineStep(m_portablePanel->getHorizontalLineFraction(), getViewportSize().width);
}

void CCoreScrollPanel::updateVerticalLineStep(std::int32_t, std::int32_t)
{
    m_verticalLineStep = lineStep(m_portablePanel->getVerticalLineFraction(), getViewportSize().height);
}

CSize CCoreScrollPanel::contentSize()
{
    P<IWindow> content = m_portablePanel->getContentWindow();
    return content ? content->getSize() : CSize{};
}

CSize CCoreScrollPanel::topSize()
{
    P<IWindow> top = m_portablePanel->getTopWindow();
    return top ? top->getSize() : CSize{};
}

// Lets callers pass a missing window without a test of their own. For kind 2 it sets no limit,
// written as -1.
LayoutHints CCoreScrollPanel::hintsOf(const P<IWindow>& window, std::int32_t kind)
{
    if (window) {
        return window->computeLayoutHints(kind);
    }
    return kind == 2 ? LayoutHints{-1, -1, true, true} : LayoutHints{};
}

// Takes the top window's height and the needed bars off the window size. A bar costs space only if
// the mode allows it and something does not fit; for the width, the top window counts as well as
// the content.
CSize CCoreScrollPanel::viewport(CSize window, CSize content, CSize top) const
{
    std::int32_t width = window.width;
    std::int32_t height = window.height - top.height;
    bool horizontal = false;
    bool vertical = false;
    // One bar can make the other necessary, so a second pass looks again. With bars of 17, a 100 x
    // 100 window, 90 x 120 content and mode 3, the first pass cuts the width to 83 and the second,
    // finding 83 < 90, cuts the height to 83. The flags keep a bar from being taken off twice.
    for (int pass = 0; pass < 2; ++pass) {
        if ((width < content.width || width < top.width) && !horizontal && (m_mode & 1)) {
            height -= metric(winapi::SM_CYHSCROLL);
            horizontal = true;
        }
        if (height < content.height && !vertical && (m_mode & 2)) {
            width -= metric(winapi::SM_CXVSCROLL);
            vertical = true;
        }
    }
    return {width, height};
}

CSize CCoreScrollPanel::getViewportSize()
{
    return viewport(getSize(), contentSize(), topSize());
}

// Answers for a size that need not be the current one, so the children's kind 0 hints are used in
// place of their actual sizes.
CSize CCoreScrollPanel::getViewportSizeFor(CSize size)
{
    const LayoutHints content = hintsOf(m_portablePanel->getContentWindow(), 0);
    const LayoutHints top = hintsOf(m_portablePanel->getTopWindow(), 0);
    return viewport(size, {content.width, content.height}, {top.width, top.height});
}

void CCoreScrollPanel::updateScrollBars()
{
    const CSize content = contentSize();
    const CSize visible = viewport(getSize(), content, topSize());
    m_horizontalLineStep = lineStep(m_portablePanel->getHorizontalLineFraction(), visible.width);
    m_verticalLineStep = lineStep(m_portablePanel->getVerticalLineFraction(), visible.height);
    // A page is 80 % of the viewport, so part of the old view stays in sight: 200 pixels give a
    // page of 160.
    m_horizontalPageStep = 8 * visible.width / 10;
    m_verticalPageStep = 8 * visible.height / 10;
    // The furthest scroll position: content of 500 in a viewport of 200 can move by 300, content
    // that fits by 0.
    m_maximumX = content.width >= visible.width ? content.width - visible.width : 0;
    m_maximumY = content.height >= visible.height ? content.height - visible.height : 0;

    winapi::HWND handle = getHandle();
    const bool horizontal = visible.width < content.width;
    const bool vertical = visible.height < content.height;
    if (horizontal == vertical) {
        winapi::ShowScrollBar(handle, winapi::SB_BOTH, horizontal ? winapi::TRUE : winapi::FALSE);
    } else {
        winapi::ShowScrollBar(handle, winapi::SB_HORZ, horizontal ? winapi::TRUE : winapi::FALSE);
        winapi::ShowScrollBar(handle, winapi::SB_VERT, vertical ? winapi::TRUE : winapi::FALSE);
    }
    winapi::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    // The mask leaves the position out, so the thumb is not set here.
    info.fMask = winapi::SIF_RANGE | winapi::SIF_PAGE;
    if (horizontal) {
        info.nMax = content.width;
        info.nPage = static_cast<winapi::UINT>(visible.width);
        winapi::SetScrollInfo(handle, winapi::SB_HORZ, &info, winapi::TRUE);
    }
    if (vertical) {
        info.nMax = content.height;
        info.nPage = static_cast<winapi::UINT>(visible.height);
        winapi::SetScrollInfo(handle, winapi::SB_VERT, &info, winapi::TRUE);
    }

    // Limits shrink when the window grows or the content gets smaller. A position beyond them is
    // pulled back through the portable panel: 300 with a new maximum of 250 becomes 250.
    const CPoint position = m_portablePanel->getScrollPosition();
    if (position.x > m_maximumX || position.y > m_maximumY) {
        m_portablePanel->setScrollPosition(
            {std::min(position.x, m_maximumX), std::min(position.y, m_maximumY)});
    }
}

bool CCoreScrollPanel::reflectScroll(winapi::LRESULT* result, winapi::UINT message, std::int32_t code,
                                     winapi::HWND control)
{
    // The window's own bars send no control handle. Another handle means that a child control
    // scrolled, which is the base class's business.
    if (control && control != getHandle()) {
        return CCoreWindow::reflectScroll(result, message, code, control);
    }
    const bool horizontal = message == winapi::WM_HSCROLL;
    const CPoint position = m_portablePanel->getScrollPosition();
    // Held in 64 bits so that adding or taking off a step cannot overflow before the clamp.
    std::int64_t value = horizontal ? position.x : position.y;
    const std::int32_t line = horizontal ? m_horizontalLineStep : m_verticalLineStep;
    const std::int32_t page = horizontal ? m_horizontalPageStep : m_verticalPageStep;
    // The vertical codes have the same values as the horizontal ones, SB_LINEUP being SB_LINELEFT,
    // so one switch serves both bars.
    switch (code) {
    case winapi::SB_LINELEFT:
        value -= line;
        break;
    case winapi::SB_LINERIGHT:
        value += line;
        break;
    case winapi::SB_PAGELEFT:
        value -= page;
        break;
    case winapi::SB_PAGERIGHT:
        value += page;
        break;
    case winapi::SB_THUMBPOSITION:
    case winapi::SB_THUMBTRACK: {
        // The scroll message has only 16 bits for the thumb position, so the full 32-bit value is
        // fetched from the bar.
        winapi::SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = winapi::SIF_TRACKPOS;
        winapi::GetScrollInfo(getHandle(), horizontal ? winapi::SB_HORZ : winapi::SB_VERT, &info);
        value = info.nTrackPos;
        break;
    }
    default:
        break;
    }
    // Steps may run past either end. Codes not handled above leave the value as it was, and the
    // present position is set again.
    const std::int32_t clamped = clampInt(value, 0, std::max(horizontal ? m_maximumX : m_maximumY, 0));
    m_portablePanel->setScrollPosition(horizontal ? CPoint{clamped, position.y}
                                                  : CPoint{position.x, clamped});
    return false;
}

bool CCoreScrollPanel::onMouseWheel(winapi::LRESULT* result, std::int32_t keys, std::int32_t delta,
                                    std::int32_t x, std::int32_t y)
{
    // The base class sees the wheel message in any case; its answer stands only when wheel
    // scrolling is off.
    const bool handled = CCoreWindow::onMouseWheel(result, keys, delta, x, y);
    if (!m_wheelScrolling) {
        return handled;
    }
    const CPoint position = m_portablePanel->getScrollPosition();
    // One wheel notch is 120 and moves one vertical line step. Turning away from the user is
    // positive and scrolls up, hence the subtraction below. With a line step of 25, a delta of 60
    // gives 12.5 and so 12 pixels.
    const double step = std::trunc(delta / 120.0 * m_verticalLineStep);
    const std::int32_t scrolled = clampInt(
        static_cast<std::int64_t>(position.y) - static_cast<std::int64_t>(step), 0, std::max(m_maximumY, 0));
    m_portablePanel->setScrollPosition({position.x, scrolled});
    *result = 0;
    return true;
}

LayoutHints CCoreScrollPanel::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    P<IWindow> contentWindow = m_portablePanel->getContentWindow();
    P<IWindow> topWindow = m_portablePanel->getTopWindow();
    // Without either window the panel is empty.
    if (!contentWindow && !topWindow) {
        return kind == 2 ? LayoutHints{-1, -1, true, true} : LayoutHints{};
    }
    const LayoutHints c = hintsOf(contentWindow, kind);
    const LayoutHints t = hintsOf(topWindow, kind);
    if (kind == 2) {
        LayoutHints hints = c;
        // Takes the smaller width limit, with -1 counting as none: content -1 and top 300 give
        // 300, while content 200 and top -1 stay at 200.
        if ((t.width != -1 && t.width < c.width) || c.width == -1) {
            hints.width = t.width;
            hints.horizontalFlag = t.horizontalFlag;
        }
        // No limit from the content: none from the panel (a top window's own
        // height does not limit it).
        hints.height = c.height;
        // -1 is no size and cannot be converted, so 0 goes in for it. The two tests below then
        // leave an unlimited side at -1.
        const CSize window =
            clientToWindowSize({hints.width == -1 ? 0 : hints.width, hints.height == -1 ? 0 : hints.height});
        if (hints.width != -1) {
            hints.width = window.width;
        }
        if (hints.height != -1) {
            hints.height = window.height;
        }
        return hints;
    }
    // Content that scrolls both ways sets no size of its own. What remains is room for the two
    // arrows of each bar, the thickness of the other bar and the height of the top window.
    if (kind == 0 && m_mode == 3) {
        return {2 * metric(winapi::SM_CXHSCROLL) + metric(winapi::SM_CXVSCROLL),
                2 * metric(winapi::SM_CYVSCROLL) + metric(winapi::SM_CYHSCROLL) + t.height, true,
                t.verticalFlag};
    }
    // The top window sits above the content, so heights add up and the wider of the two sets the
    // width.
    LayoutHints hints{std::max(c.width, t.width), c.height + t.height, c.horizontalFlag && t.horizontalFlag,
                      c.verticalFlag};
    // Kind 1 counts no bars and so asks for the whole content.
    const std::int32_t mode = kind == 1 ? 0 : m_mode;
    // The direction that scrolls needs only room for the two arrows of its bar; the other
    // direction keeps the content's size and gains the bar's thickness.
    if (mode == 2) {
        hints.width += metric(winapi::SM_CXVSCROLL);
        hints.height = t.height + 2 * metric(winapi::SM_CYVSCROLL);
        hints.verticalFlag = t.verticalFlag;
    } else if (mode == 1) {
        hints.width = 2 * metric(winapi::SM_CXHSCROLL);
        hints.height += metric(winapi::SM_CYHSCROLL);
        hints.horizontalFlag = true;
    }
    return hints;
}

// Adds the thickness of a single bar across its direction and makes the window at least long
// enough for that bar's two arrows, for a vertical bar below the top window.
CSize CCoreScrollPanel::contentToWindowSizeImpl(CSize size)
{
    if (m_mode == 2) {
        size.width += metric(winapi::SM_CXVSCROLL);
        size.height = std::max(size.height, topSize().height + 2 * metric(winapi::SM_CYVSCROLL));
    } else if (m_mode == 1) {
        size.height += metric(winapi::SM_CYHSCROLL);
        size.width = std::max(size.width, 2 * metric(winapi::SM_CXHSCROLL));
    }
    return clientToWindowSize(size);
}

} // namespace orvo::gui::win32
