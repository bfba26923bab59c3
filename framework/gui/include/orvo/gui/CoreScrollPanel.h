#pragma once

// The native halves of a scroll panel: the panel with the scroll bars, and the
// plain sub panels of its content and top windows.

#include "orvo/gui/CoreWindow.h"

#include <cstdint>

namespace orvo::gui {

class ICoreScrollPanel : public virtual ICoreWindow {
public:
    // Bit 0 the horizontal bar, bit 1 the vertical one.
    virtual void setScrollBarMode(std::int32_t mode) = 0;
    // Moves the bars' thumbs; the content is placed by the portable panel.
    virtual void setScrollBarPositions(CPoint position) = 0;
    // The line step from the portable panel's fraction of the visible size;
    // the arguments are not used.
    virtual void updateHorizontalLineStep(std::int32_t first, std::int32_t second) = 0;
    virtual void updateVerticalLineStep(std::int32_t first, std::int32_t second) = 0;
    virtual void setWheelScrolling(bool wheelScrolling) = 0;
    // The visible size for the current size and the windows' current sizes.
    virtual CSize getViewportSize() = 0;
    // The visible size for a window size and the windows' kind-0 hints.
    virtual CSize getViewportSizeFor(CSize size) = 0;
    // Steps, maxima and bars from the current sizes; a position beyond the
    // new maxima is pulled back.
    virtual void updateScrollBars() = 0;
};

class ICoreScrollSubPanel : public virtual ICoreWindow {};
class ICoreScrollContentPanel : public virtual ICoreScrollSubPanel {};
class ICoreScrollTopPanel : public virtual ICoreScrollSubPanel {};

} // namespace orvo::gui
