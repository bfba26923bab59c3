/*
 * Backs plain text display with native STATIC controls and works out the sizes that layout asks
 * for. A create function makes the control first and then wraps it in a core window, whose
 * constructor copies the alignment of the portable object into the style bits. The field measures
 * its text anew at each request. The area counts wrapped lines at its stored layout width and
 * caches the height, which a new text, font or width invalidates.
 */
#include "orvo/gui/win32/CCoreTextField.h"

#include "orvo/gui/win32/NativeControl.h"
#include "winapi/gdi32.h"

#include <vector>

namespace orvo::gui::win32 {

namespace {

constexpr winapi::DWORD kStaticStyle = winapi::SS_NOTIFY | winapi::SS_NOPREFIX;

// The style is read back as 0, 1 or 2. SS_LEFTNOWORDWRAP is 0x0C and has neither the centre bit
// (1) nor the right bit (2), so it gives 0 just as SS_LEFT does.
std::int32_t alignmentOfStyle(winapi::LONG style)
{
    if (style & winapi::SS_CENTER) {
        return 1;
    }
    return (style & winapi::SS_RIGHT) ? 2 : 0;
}

// Bits outside the mask survive, SS_NOTIFY among them. The new bits must lie within the mask, or
// an earlier value there would be mixed in by the OR.
void setStyleBits(winapi::HWND window, winapi::LONG mask, winapi::LONG bits)
{
    winapi::LONG style = winapi::GetWindowLongW(window, winapi::GWL_STYLE);
    winapi::SetWindowLongW(window, winapi::GWL_STYLE, (style & ~mask) | bits);
}

// NUL counts as a break, so the walk in countLines meets one at the terminator even in a text of a
// single word.
bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0 || c == u' ' || c == u'\t';
}

} // namespace

P<CCoreTextField> CCoreTextField::create(ITextField* field, IWin32WindowSystem* system, IValueList*, bool)
{
    winapi::HWND window = createNativeControl(field, u"STATIC", kStaticStyle, 0);
    return createObject<CCoreTextField>(field, system, window);
}

CCoreTextField::CCoreTextField(ITextField* field, IWin32WindowSystem* system, winapi::HWND window)
    : CCoreWindow(field, system, window, true)
{
    setAlignment(field->getAlignment());
}

void CCoreTextField::setAlignment(std::int32_t alignment)
{
    winapi::LONG bits = alignment == 1   ? winapi::SS_CENTER
                        : alignment == 2 ? winapi::SS_RIGHT
                                         : winapi::SS_LEFTNOWORDWRAP;
    // The mask must cover all four type bits because SS_LEFTNOWORDWRAP is 0x0C. With a mask of
    // 0x03, a change from left to centre would leave 0x0D instead of 0x01.
    setStyleBits(getHandle(), 0x0F, bits);
}

std::int32_t CCoreTextField::getAlignment()
{
    return alignmentOfStyle(winapi::GetWindowLongW(getHandle(), winapi::GWL_STYLE));
}

LayoutHints CCoreTextField::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    CSize size = measureTextInWindowFont(getText());
    return {size.width, size.height, true, true};
}

P<CCoreTextArea> CCoreTextArea::create(ITextArea* area, IWin32WindowSystem* system, IValueList*, bool)
{
    winapi::HWND window = createNativeControl(area, u"STATIC", kStaticStyle, 0);
    winapi::SendMessageW(window, winapi::WM_SETFONT,
                         reinterpret_cast<winapi::WPARAM>(winapi::GetStockObject(winapi::DEFAULT_GUI_FONT)),
                         0);
    return createObject<CCoreTextArea>(area, system, window);
}

CCoreTextArea::CCoreTextArea(ITextArea* area, IWin32WindowSystem* system, winapi::HWND window)
    : CCoreWindow(area, system, window, true)
{
    setAlignment(area->getAlignment());
}

void CCoreTextArea::setAlignment(std::int32_t alignment)
{
    winapi::LONG bits = alignment == 1   ? winapi::SS_CENTER
                        : alignment == 2 ? winapi::SS_RIGHT
                                         : winapi::SS_LEFT;
    setStyleBits(getHandle(), 0x03, bits);
}

std::int32_t CCoreTextArea::getAlignment()
{
    return alignmentOfStyle(winapi::GetWindowLongW(getHandle(), winapi::GWL_STYLE));
}

// Only the validity marks go. The flags kept in m_cachedHints stay, so refineLayoutHintsImpl still
// knows which of them it has raised.
void CCoreTextArea::dropHeights()
{
    for (bool& valid : m_hintsValid) {
        valid = false;
    }
}

void CCoreTextArea::resetLayoutFlags()
{
    CCoreWindow::resetLayoutFlags();
    for (int k = 0; k < 3; ++k) {
        m_cachedHints[k].horizontalFlag = true;
        m_cachedHints[k].verticalFlag = false;
    }
    dropHeights();
    // No real width equals -1, so the next refinement takes its stored width as changed.
    m_lastWidth = -1;
}

void CCoreTextArea::setTextImpl(const String& text)
{
    CCoreWindow::setTextImpl(text);
    dropHeights();
}

void CCoreTextArea::setFont(IFont* font)
{
    CCoreWindow::setFont(font);
    dropHeights();
}

// Reports true when the base class does or when a vertical flag is newly raised. A repeated call
// finds both flags set and adds nothing, which lets a loop over this result come to an end.
bool CCoreTextArea::refineLayoutHintsImpl()
{
    bool again = CCoreWindow::refineLayoutHintsImpl();
    const LayoutHints stored = getLayoutHints();
    // The line count depends on the width, so heights computed for another width are void.
    if (stored.width != m_lastWidth) {
        dropHeights();
        m_lastWidth = stored.width;
    }
    if (stored.horizontalFlag) {
        for (int k = 0; k < 2; ++k) {
            if (!m_cachedHints[k].verticalFlag) {
                m_cachedHints[k].verticalFlag = true;
                again = true;
            }
        }
    }
    return again;
}

LayoutHints CCoreTextArea::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    const int k = kind == 1 ? 1 : 0;
    if (!m_hintsValid[k]) {
        winapi::HFONT font = getFontHandle();
        m_cachedHints[k].width = 0;
        // The height is lines times font height: three lines in a font 16 high give 48. The
        // wrapping width is the one layout has already stored.
        m_cachedHints[k].height =
            countLines(getText(), getLayoutHints().width, font) * getFontHeight(font, nullptr);
        m_hintsValid[k] = true;
    }
    return m_cachedHints[k];
}

// Wraps greedily at blanks and line ends. With units 10 wide and a width of 50, "aa bb cc" fits up
// to the break at 5 (extent 50), fails at 8 (80), and so takes two lines. Null or empty text, or a
// width below 1, counts as one line.
std::int32_t CCoreTextArea::countLines(const String& text, std::int32_t width, winapi::HFONT font)
{
    const String wide = text->isNull() ? String("") : text.toUTF16();
    const int n = wide->getLength();
    if (width < 1 || n < 1) {
        return 1;
    }
    // The text with its terminating NUL, so that every walk stops.
    const auto* data = static_cast<const char16_t*>(wide->getData());
    std::vector<char16_t> units(data, data + n);
    units.push_back(0);
    winapi::HDC dc = winapi::GetWindowDC(getHandle());
    winapi::HGDIOBJ previous = (dc && font) ? winapi::SelectObject(dc, font) : nullptr;
    auto extent = [&](const char16_t* start, int count) {
        winapi::SIZE size{};
        // Without a device context the extent stays 0, nothing is too wide, and just the explicit
        // line ends divide the text.
        if (dc) {
            winapi::GetTextExtentPoint32W(dc, start, count, &size);
        }
        return size.cx;
    };
    std::int32_t lines = 0;
    int rest = n;
    const char16_t* line = units.data();
    do {
        // One line: the last break that fits, or the first when none does.
        int lastBreak = -1;
        int next = -1;
        for (int p = 0;; ++p) {
            const char16_t c = line[p];
            if (!isBreak(c)) {
                continue;
            }
            // The first break is accepted even when it is too wide. A long word thus gets a line
            // of its own, and next is at least 1, so the outer loop advances.
            if (extent(line, p) > width && lastBreak >= 0) {
                break;
            }
            lastBreak = p;
            // CR LF is consumed as one break. Looking one unit ahead stays inside the buffer,
            // since a CR is at most the last unit before the terminator.
            next = (c == u'\r' && line[p + 1] == u'\n') ? p + 2 : p + 1;
            if (c == u'\r' || c == u'\n' || c == 0) {
                break;
            }
        }
        // Stepping over the terminator takes rest below 1 and ends the loop.
        rest -= next;
        line += next;
        ++lines;
    } while (rest >= 1);
    if (dc) {
        if (font) {
            winapi::SelectObject(dc, previous);
        }
        winapi::ReleaseDC(getHandle(), dc);
    }
    return lines;
}

} // namespace orvo::gui::win32
