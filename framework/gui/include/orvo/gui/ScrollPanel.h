#pragma once

// The portable scroll panel: a content window, possibly larger than the panel,
// under a top window (a header) that scrolls with it horizontally. The panel
// owns the scroll position; its core window owns the bars.

#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

class IScrollPanel : public virtual IWindow {
public:
    // Bit 0 the horizontal bar, bit 1 the vertical one.
    virtual std::int32_t getScrollBarMode() = 0;
    // A line step as a fraction of the visible height or width.
    virtual double getVerticalLineFraction() = 0;
    virtual double getHorizontalLineFraction() = 0;
    // The mouse wheel scrolls vertically.
    virtual bool isWheelScrolling() = 0;
    // Stores the position and places the content and top windows.
    virtual void setScrollPosition(CPoint position) = 0;
    virtual CPoint getScrollPosition() = 0;
    // Either may be null.
    virtual P<IWindow> getContentWindow() = 0;
    virtual P<IWindow> getTopWindow() = 0;
};

} // namespace orvo::gui
