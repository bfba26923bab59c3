/*
 * Wraps the native BUTTON control in two forms: a plain push button that Windows paints and an
 * owner-drawn image button that paints itself in drawItem. Clicks arrive in handleCommand and go
 * out through fireClicked. The preferred size runs from the measured text through getContentSize
 * to contentToWindowSizeImpl, which the image button overrides to fit its picture and theme. Its
 * painting, hover state and size depend on m_theme, and a null m_theme selects the classic look.
 */
#include "orvo/gui/win32/CCoreButton.h"

#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/NativeControl.h"
#include "orvo/win32/WideText.h"
#include "winapi/uxtheme.h"

namespace orvo::gui::win32 {

namespace {

int systemMetric(int index)
{
    return winapi::GetSystemMetrics(index);
}

} // namespace

P<CCoreButton> CCoreButton::create(IButton* button, IWin32WindowSystem* system, IValueList*, bool)
{
    winapi::HWND window = createNativeControl(button, u"BUTTON", winapi::BS_PUSHBUTTON, 0);
    return createObject<CCoreButton>(button, system, window);
}

CCoreButton::CCoreButton(IButton* button, IWin32WindowSystem* system, winapi::HWND window)
    : CCoreWindow(button, system, window, true), m_portableButton(button)
{
    // Again, now that the ampersands are doubled.
    setText(button->getText());
    copyListeners(m_listeners, button->enumButtonListeners());
}

bool CCoreButton::handleCommand(winapi::LRESULT*, std::int32_t code, std::int32_t)
{
    // Windows reports the second of two quick clicks on an owner-drawn button as BN_DOUBLECLICKED,
    // so without this case fast clicking would lose clicks.
    if (code == winapi::BN_CLICKED || code == winapi::BN_DOUBLECLICKED) {
        fireClicked();
    }
    return false;
}

void CCoreButton::fireClicked()
{
    // Held to the end, so that a listener dropping its reference cannot free the button before the
    // click callbacks use it.
    P<IButton> keep(m_portableButton);
    notifyListeners(m_listeners,
                    [this](IButtonListener* listener) { listener->onButtonClicked(m_portableButton); });
    m_portableButton->getClickCallbacks()->callAll(m_portableButton);
}

LayoutHints CCoreButton::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    // The image button changes the result through its overrides of the two size steps. With text
    // of 50 x 13 and system edges of 2, the plain button asks for 50 + 4 + 8 = 62 by 13 + 4 + 6 =
    // 23.
    CSize size = contentToWindowSize(getContentSize(measureTextInWindowFont(getText())));
    return {size.width, size.height, true, true};
}

void CCoreButton::setTextImpl(const String& text)
{
    // The control takes a single & as the mark of an access key, so "A & B" is stored as "A && B".
    // getTextImpl reverses this, and the two must change together. Null text passes unchanged.
    CCoreWindow::setTextImpl(text->isNull() ? text : text.replace("&", "&&"));
}

String CCoreButton::getTextImpl()
{
    return CCoreWindow::getTextImpl().replace("&&", "&");
}

CSize CCoreButton::contentToWindowSizeImpl(CSize size)
{
    return {size.width + 2 * systemMetric(winapi::SM_CXEDGE) + 8,
            size.height + 2 * systemMetric(winapi::SM_CYEDGE) + 6};
}

P<CCoreImageButton> CCoreImageButton::create(IImageButton* button, IWin32WindowSystem* system, IValueList*,
                                             bool)
{
    winapi::HWND window = createNativeControl(button, u"BUTTON", winapi::BS_OWNERDRAW, 0);
    return createObject<CCoreImageButton>(button, system, window);
}

CCoreImageButton::CCoreImageButton(IImageButton* button, IWin32WindowSystem* system, winapi::HWND window)
    : CCoreButton(button, system, window), m_system(system)
{
    setImage(button->getImage().get());
    openTheme();
}

CCoreImageButton::~CCoreImageButton()
{
    closeTheme();
}

void CCoreImageButton::openTheme()
{
    // Closes first so that reopening does not leak the old handle. Without a system, a window or a
    // theme, m_theme stays null.
    closeTheme();
    if (m_system && getHandle()) {
        m_theme = m_system->openThemeData(getHandle(), u"Button");
    }
}

void CCoreImageButton::closeTheme()
{
    // openTheme fills m_theme through m_system, so a handle implies a system. Clearing it lets
    // both onDestroy and the destructor call this without closing the handle twice.
    if (m_theme) {
        m_system->closeThemeData(m_theme);
        m_theme = nullptr;
    }
}

bool CCoreImageButton::onThemeChanged(winapi::LRESULT* result)
{
    CCoreWindow::onThemeChanged(result);
    // A handle opened under the previous theme is out of date after the change, so it is replaced.
    openTheme();
    *result = 0;
    return true;
}

bool CCoreImageButton::onDestroy(winapi::LRESULT* result)
{
    closeTheme();
    return CCoreButton::onDestroy(result);
}

bool CCoreImageButton::onMouseMove(winapi::LRESULT* result, winapi::WPARAM keys, std::int32_t x,
                                   std::int32_t y)
{
    // m_hot limits this to one redraw per visit of the mouse. Windows reports a leave only on
    // request, and once per request, so each visit asks again.
    if (m_theme && !m_hot) {
        m_system->trackMouseLeave(getHandle());
        m_hot = true;
        redrawNow(nullptr, true);
    }
    return CCoreButton::onMouseMove(result, keys, x, y);
}

void CCoreImageButton::setMouseInside(bool inside)
{
    // Does not test m_theme, so a highlight set before the theme was lost is still cleared.
    if (!inside && m_hot) {
        m_hot = false;
        redrawNow(nullptr, true);
    }
    CCoreButton::setMouseInside(inside);
}

CSize CCoreImageButton::getContentSize(CSize textExtent)
{
    if (!m_image) {
        return textExtent;
    }
    CSize image = m_image->getSize();
    // The 2 is the gap drawItem leaves between image and text. Text of 40 x 13 with a 16 x 16
    // image gives 58 x 16.
    return {textExtent.width + image.width + 2, std::max(textExtent.height, image.height)};
}

CSize CCoreImageButton::contentToWindowSizeImpl(CSize size)
{
    if (!m_theme) {
        return {size.width + 2 * systemMetric(winapi::SM_CXEDGE) + 8,
                size.height + 2 * systemMetric(winapi::SM_CYEDGE) + 3};
    }
    CSize result = size;
    const winapi::RECT content{0, 0, size.width, size.height};
    // Takes the largest extent over these states, so that the frame fits in each of them. A state
    // whose call fails is skipped, and the result is at least the content size.
    for (int state : {winapi::PBS_DEFAULTED, winapi::PBS_DISABLED, winapi::PBS_HOT, winapi::PBS_NORMAL,
                      winapi::PBS_PRESSED}) {
        winapi::RECT extent{};
        if (m_system->getThemeBackgroundExtent(m_theme, nullptr, winapi::BP_PUSHBUTTON, state, &content,
                                               &extent) == 0) {
            result.width = std::max(result.width, static_cast<std::int32_t>(extent.right - extent.left));
            result.height = std::max(result.height, static_cast<std::int32_t>(extent.bottom - extent.top));
        }
    }
    return result;
}

bool CCoreImageButton::drawItem(winapi::LRESULT* result, winapi::DRAWITEMSTRUCT* item)
{
    winapi::HDC dc = item->hDC;
    winapi::RECT bounds = item->rcItem;
    CDCDraw draw(dc, false);
    std::uint32_t background = 0;
    if (getBackgroundColour(&background)) {
        std::uint32_t previous = draw.getColour();
        draw.setColour(background);
        draw.fillRectangle({bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top});
        draw.setColour(previous);
    }
    const winapi::UINT state = item->itemState;
    const bool hot = (state & winapi::ODS_HOTLIGHT) != 0 || m_hot;
    int themeState = winapi::PBS_NORMAL;
    winapi::RECT content = bounds;
    if (m_theme) {
        // The first match wins: a disabled button under the mouse looks disabled, and pressed
        // beats hot. The classic branch below keeps the same order.
        if (state & winapi::ODS_DISABLED) {
            themeState = winapi::PBS_DISABLED;
        } else if (state & winapi::ODS_SELECTED) {
            themeState = winapi::PBS_PRESSED;
        } else if (hot) {
            themeState = winapi::PBS_HOT;
        } else if (state & winapi::ODS_DEFAULT) {
            themeState = winapi::PBS_DEFAULTED;
        }
        m_system->drawThemeBackground(m_theme, dc, winapi::BP_PUSHBUTTON, themeState, &bounds, nullptr);
        m_system->getThemeBackgroundContentRect(m_theme, dc, winapi::BP_PUSHBUTTON, themeState, &bounds,
                                                &content);
    } else {
        winapi::UINT flags = winapi::DFCS_BUTTONPUSH;
        if (state & winapi::ODS_DISABLED) {
            flags |= winapi::DFCS_INACTIVE;
        } else if (state & winapi::ODS_SELECTED) {
            flags |= winapi::DFCS_PUSHED;
        } else if (hot) {
            flags |= winapi::DFCS_HOT;
        }
        winapi::DrawFrameControl(dc, &bounds, winapi::DFC_BUTTON, flags);
        // The content lies inside the edge plus 1: with edges of 2, bounds of 0, 0, 62, 23 leave
        // 3, 3, 59, 20.
        const int dx = systemMetric(winapi::SM_CXEDGE) + 1;
        const int dy = systemMetric(winapi::SM_CYEDGE) + 1;
        content = {bounds.left + dx, bounds.top + dy, bounds.right - dx, bounds.bottom - dy};
    }
    const String text = getText();
    const CSize imageSize = m_image ? m_image->getSize() : CSize{0, 0};
    if (!text->isNull() && text->getLength() > 0) {
        // The device context is lent by WM_DRAWITEM, so the font and colour changed here are put
        // back after the text.
        winapi::HGDIOBJ previousFont = winapi::SelectObject(dc, getFontHandle());
        std::uint32_t colour = 0;
        const bool coloured = getTextColour(&colour);
        winapi::COLORREF previousColour = coloured ? winapi::SetTextColor(dc, colour) : 0;
        winapi::RECT textRect = content;
        // Single line, so that the vertical centring applies.
        winapi::UINT format = winapi::DT_SINGLELINE | winapi::DT_VCENTER;
        if (m_image) {
            textRect.left += imageSize.width + 2;
        } else {
            format |= winapi::DT_CENTER;
        }
        orvo::win32::WideText wide(text);
        // The draw calls count UTF-16 units, so the length is taken after the conversion.
        const int length = String(text.toUTF16())->getLength();
        if (m_theme) {
            m_system->drawThemeText(m_theme, dc, winapi::BP_PUSHBUTTON, themeState, wide.get(), length,
                                    format, 0, &textRect);
        } else {
            winapi::DrawTextW(dc, wide.get(), length, &textRect, format);
        }
        if (coloured) {
            winapi::SetTextColor(dc, previousColour);
        }
        winapi::SelectObject(dc, previousFont);
    }
    if (m_image) {
        const CRect clip{content.left, content.top, content.right - content.left,
                         content.bottom - content.top};
        // Keeps an image larger than the content off the frame; popClipRect below must match it.
        draw.intersectClipRect(clip);
        int x = clip.x;
        if (text->isNull() || text->getLength() == 0) {
            // An image without text is centred: 16 wide in a content of 100 starting at 3, it goes
            // to 3 + 42 = 45. With text it stays at the left, where textRect made room.
            x += (clip.width - imageSize.width) / 2;
        }
        const int y = clip.y + (clip.height - imageSize.height) / 2;
        const CRect whole{0, 0, imageSize.width, imageSize.height};
        draw.drawImage({x, y}, m_image.get(), &whole, true);
        draw.popClipRect();
    }
    *result = 1;
    return true;
}

} // namespace orvo::gui::win32
