/*
 * Shows an image in a native child window, at its natural size or fitted to the window with its
 * proportions kept, centred on the background colour. The constructor copies the image and its
 * flags from the portable display. getDisplaySize is the one place that computes the shown size,
 * and both layout and painting use it, so they agree. Since background erasing is suppressed, the
 * paint method itself has to fill every pixel the image leaves free.
 */
#include "orvo/gui/win32/CCoreImageDisplay.h"

#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/ToolkitWindows.h"

namespace orvo::gui::win32 {

const char16_t* const CCoreImageDisplay::kClassName = u"orvo.gui.win32.CCoreImageDisplay.Class";

P<CCoreImageDisplay> CCoreImageDisplay::create(IImageDisplay* display, IWin32WindowSystem* windowSystem)
{
    // No class brush, so Windows has nothing to erase the background with before a paint.
    registerToolkitClass(kClassName, winapi::CS_DBLCLKS, nullptr);
    winapi::HWND window = createToolkitChild(display, kClassName, winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS);
    return createObject<CCoreImageDisplay>(display, windowSystem, window);
}

CCoreImageDisplay::CCoreImageDisplay(IImageDisplay* display, IWin32WindowSystem* windowSystem,
                                     winapi::HWND window)
    : CCoreWindow(display, windowSystem, window, true), m_windowSystem(windowSystem),
      m_image(display->getImage()), m_keepAspectRatio(display->isKeepingAspectRatio()),
      m_freeSize(display->isFreeSize())
{
}

CCoreImageDisplay::~CCoreImageDisplay()
{
    m_image = nullptr;
}

// Without a kept ratio the natural size is returned and the available space is ignored. Otherwise
// the image is shrunk or enlarged to fit: a 400 x 200 image (ratio 2) becomes 300 x 150 in a 300 x
// 300 space, where width is the limit, and 200 x 100 in a 500 x 100 space, where height is.
CSize CCoreImageDisplay::getDisplaySize(CSize available) const
{
    if (!m_image) {
        return {0, 0};
    }
    const CSize size = m_image->getSize();
    if (!m_keepAspectRatio) {
        return size;
    }
    // Nothing to scale, or nowhere to put it: shown as nothing.
    if (size.width <= 0 || size.height <= 0 || available.width <= 0 || available.height <= 0) {
        return {0, 0};
    }
    const double ratio = double(size.width) / double(size.height);
    if (double(available.width) / double(available.height) > ratio) {
        return {static_cast<std::int32_t>(ratio * available.height + 0.5), available.height};
    }
    // Adding 0.5 before the cast rounds to the nearest pixel: a 300 x 200 image at width 100 gives
    // 66.67, stored as 67.
    return {available.width, static_cast<std::int32_t>(available.width / ratio + 0.5)};
}

// Natural size is only offered when proportions are not enforced. With a kept ratio the size
// depends on the space given, so it is settled later in constrainSizeImpl.
LayoutHints CCoreImageDisplay::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    LayoutHints hints;
    if (kind == 2) {
        hints.width = -1;
        hints.height = -1;
    } else if (m_image && !m_keepAspectRatio) {
        const CSize size = m_image->getSize();
        hints.width = size.width;
        hints.height = size.height;
    } else {
        hints.width = 0;
        hints.height = 0;
    }
    return hints;
}

// Shrinks the proposed size to exactly what would be shown, so a display without an image
// collapses to zero unless it may size freely.
void CCoreImageDisplay::constrainSizeImpl(CSize* size)
{
    if (!m_freeSize) {
        *size = getDisplaySize(*size);
    }
}

bool CCoreImageDisplay::eraseBackground(winapi::LRESULT*, winapi::HDC)
{
    // The paint covers every pixel.
    return true;
}

bool CCoreImageDisplay::handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                                      winapi::LPARAM lParam)
{
    // Handled completely here, also when paint finds nothing to do, so the base class does not
    // paint a second time.
    if (message == winapi::WM_PAINT) {
        paint();
        *result = 0;
        return true;
    }
    return CCoreWindow::handleMessage(result, message, wParam, lParam);
}

void CCoreImageDisplay::paint()
{
    winapi::HWND window = getHandle();
    // An empty update region means there is nothing to redraw.
    if (!winapi::GetUpdateRect(window, nullptr, winapi::FALSE)) {
        return;
    }
    winapi::PAINTSTRUCT paintStruct{};
    winapi::HDC dc = winapi::BeginPaint(window, &paintStruct);
    if (!dc) {
        return;
    }
    {
        // The inner block ends the life of the drawing objects before EndPaint gives the device
        // context back.
        P<CDCDraw> draw = createObject<CDCDraw>(dc, false);
        std::uint32_t background = kDefaultBackground;
        // Assigned again so that the default holds whatever a failed call may have left in the
        // variable.
        if (!getBackgroundColour(&background)) {
            background = kDefaultBackground;
        }
        const CSize size = getSize();
        if (!m_image) {
            draw->setColour(background);
            draw->fillRectangle({0, 0, size.width, size.height});
        } else {
            P<IWindowSystem> processWide;
            IWin32WindowSystem* system = paintWindowSystem(m_windowSystem, processWide);
            P<CDoubleBuffer> buffer;
            // A see-through image needs the background beneath it. Building both in a buffer and
            // copying the result once avoids flicker; an opaque image is drawn directly and only
            // its surroundings are filled.
            if (!m_image->isOpaque() && system) {
                buffer = system->acquireDoubleBuffer(window, draw.get());
                buffer->setColour(background);
                buffer->fillRectangle({0, 0, size.width, size.height});
            }
            IDraw* target = buffer ? static_cast<IDraw*>(buffer.get()) : draw.get();
            const CSize shown = getDisplaySize(size);
            // Negative when the image is larger than the window: a width of 100 with 160 shown
            // gives -30, so the middle part stays visible.
            const std::int32_t x = (size.width - shown.width) / 2;
            const std::int32_t y = (size.height - shown.height) / 2;
            // An image at its own size is drawn without scaling, and an empty size draws nothing.
            if (shown == m_image->getSize()) {
                target->drawImage({x, y}, m_image.get(), nullptr, true);
            } else if (shown.width > 0 && shown.height > 0) {
                target->drawImageScaled({x, y, shown.width, shown.height}, m_image.get(), nullptr, true);
            }
            if (buffer) {
                // The buffer must reach the window before it is released to the window system.
                buffer->drawTo(draw.get());
                system->releaseDoubleBuffer(buffer.get());
            } else if (shown != size) {
                // Bands only where the image leaves room: an overflowing image has none.
                auto band = [&](const CRect& rect) {
                    if (rect.width > 0 && rect.height > 0) {
                        draw->fillRectangle(rect);
                    }
                };
                draw->setColour(background);
                // For a 300 x 301 window showing 300 x 150, y is 75: the left and right bands have
                // no width and are skipped, the top band is 75 high and the bottom one 301 - 150 -
                // 75 = 76, taking the odd pixel.
                band({0, 0, x, size.height});
                band({0, 0, size.width, y});
                band({x + shown.width, 0, size.width - x - shown.width, size.height});
                band({0, y + shown.height, size.width, size.height - shown.height - y});
            }
        }
        // Pending drawing has to be written out while the device context is still valid.
        draw->flush();
    }
    winapi::EndPaint(window, &paintStruct);
}

} // namespace orvo::gui::win32
