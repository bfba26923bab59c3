#pragma once

// The skinned controls the preview draws over its picture: the interface
// the control overlay holds them by, and their common base with the
// placement in the overlay area. Controls have no locks of their own: their
// owner serialises every call. GUI thread only (they paint with wx).

#include "orvo/Object.h"

#include <wx/gdicmn.h>

#include <cstdint>

class wxDC;

namespace vantel::wx::preview {

class IControl : public virtual orvo::IBase {
public:
    // Below 1.0 a fraction of the area (the control's centre, kept inside),
    // from 1.0 on pixels from the area's near edge; x and y each.
    virtual void setPosition(const wxRealPoint& position) = 0;
    virtual wxRealPoint getPosition() const = 0;
    // Hidden controls are neither painted nor asked about the mouse.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual wxSize getSize() const = 0;
    // Draws into the area of the context; every drawn pixel's alpha is
    // limited to `alpha` (a cap, not a factor).
    virtual void paint(const wxRect& area, wxDC& dc, std::uint8_t alpha) = 0;
    // Not used by the preview.
    virtual void setTag(std::int32_t tag) = 0;
    virtual std::int32_t getTag() const = 0;
    // The pointer moved, the left button went up or down; the point is in
    // area coordinates, (-1, -1) when the pointer left the panel. Each
    // answers whether the control handled the event.
    virtual bool onMouseMove(const wxRect& area, const wxPoint& point) = 0;
    virtual bool onMouseUp(const wxRect& area, const wxPoint& point) = 0;
    virtual bool onMouseDown(const wxRect& area, const wxPoint& point) = 0;
};

class CBaseControl : public orvo::CObject, public IControl {
public:
    explicit CBaseControl(const wxRealPoint& position);

    void setPosition(const wxRealPoint& position) override { m_x = position.x, m_y = position.y; }
    wxRealPoint getPosition() const override { return wxRealPoint(m_x, m_y); }
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() const override { return m_visible; }
    void setTag(std::int32_t tag) override { m_tag = tag; }
    std::int32_t getTag() const override { return m_tag; }
    // False: the release and the press are not the base's.
    bool onMouseUp(const wxRect& area, const wxPoint& point) override;
    bool onMouseDown(const wxRect& area, const wxPoint& point) override;

    // The control's rectangle in the area, from its position and size.
    wxRect controlRect(const wxRect& area) const;

    // The near edge of a control of `size` whose relative position `f`
    // (below 1.0) lies in `extent`: centred on f x extent, but with its near
    // edge there when centring would cross the near edge, and flush with the
    // far edge when it would cross that one. 0.02 of 400 for a 40-wide
    // control gives 8; 0.5 centres.
    static int placeAlong(double f, int extent, int size);

private:
    std::int32_t m_tag = 0;
    double m_x;
    double m_y;
    bool m_visible = true;
};

} // namespace vantel::wx::preview
