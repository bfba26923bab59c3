#pragma once

// The small bitmap buttons the track list box draws in its bottom-right
// corner (zoom in, zoom out): no windows of their own, laid out, hovered,
// clicked and drawn by the list box. A click posts a menu command to the
// button's target. GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxDC;
class wxEvtHandler;
class wxWindow;

namespace halv {

class ITrackListBoxButtonControl : public virtual orvo::IBase {
public:
    virtual void setRect(const wxRect& rect) = 0;
    virtual wxRect getRect() = 0;
    // Edges included.
    virtual bool containsPoint(const wxPoint& point) = 0;
    virtual void draw(wxDC& dc) = 0;
    virtual void drawHighlighted(wxDC& dc) = 0;
    virtual wxSize getSize() = 0;
    virtual void fire() = 0;
};

class CTrackListBoxButton : public orvo::CObject, public ITrackListBoxButtonControl {
public:
    // The target is not owned and may be null; the bitmaps are copied.
    CTrackListBoxButton(wxEvtHandler* target, std::int32_t commandId, const wxBitmap& normal,
                        const wxBitmap& highlight);

    void setRect(const wxRect& rect) override { m_rect = rect; }
    wxRect getRect() override { return m_rect; }
    bool containsPoint(const wxPoint& point) override;
    void draw(wxDC& dc) override;
    void drawHighlighted(wxDC& dc) override;
    // The normal bitmap's.
    wxSize getSize() override;
    // Posts wxEVT_MENU with the command id to the target.
    void fire() override;

    std::int32_t getCommandId() const { return m_commandId; }

private:
    wxEvtHandler* m_target;
    std::int32_t m_commandId;
    wxBitmap m_normal;
    wxBitmap m_highlight;
    wxRect m_rect;
};

class CTrackListBoxButtonControls : public orvo::CObject {
public:
    // The list box is refreshed when the highlight changes; not owned.
    explicit CTrackListBoxButtonControls(wxWindow* listBox) : m_listBox(listBox) {}

    void addButton(ITrackListBoxButtonControl* button) { m_buttons.emplace_back(button); }
    // The first button in the bottom-right corner of the size, the others
    // following to its left, all on the bottom edge.
    void layout(const wxSize& size);
    // True when a button is under the point (it becomes the hovered one).
    bool onMouseMove(const wxPoint& point);
    // Fires the first button under the point.
    void onClick(const wxPoint& point);
    // Every button, then the hovered one highlighted.
    void draw(wxDC& dc);

    const std::vector<orvo::P<ITrackListBoxButtonControl>>& getButtons() const { return m_buttons; }
    // The first button under the point, or null.
    ITrackListBoxButtonControl* buttonAt(const wxPoint& point) const;

private:
    wxWindow* m_listBox;
    std::vector<orvo::P<ITrackListBoxButtonControl>> m_buttons;
    orvo::P<ITrackListBoxButtonControl> m_hovered;
};

} // namespace halv
