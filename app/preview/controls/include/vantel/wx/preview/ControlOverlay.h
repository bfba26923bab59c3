#pragma once

// The ordered set of controls drawn over the preview's picture: painted in
// the order they were added, asked about the mouse from the last added to
// the first. Hidden controls are neither painted nor asked. The owner
// serialises every call (the panel's overlay lock). GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxDC;

namespace vantel::wx::preview {

class IControl;

class CControlOverlay : public orvo::CObject {
public:
    CControlOverlay();
    ~CControlOverlay() override;

    // Appends; the overlay holds a reference.
    void addControl(IControl* control);
    std::size_t getControlCount() const { return m_controls.size(); }

    void paint(const wxRect& area, wxDC& dc, std::uint8_t alpha);
    // Every visible control sees the move when `notifyAll` is set; else the
    // first to answer true ends it. The three dispatchers answer what the
    // last control asked answered, false when none was asked.
    bool onMouseMove(const wxRect& area, const wxPoint& point, bool notifyAll);
    // The first control to answer true ends these.
    bool onMouseDown(const wxRect& area, const wxPoint& point);
    bool onMouseUp(const wxRect& area, const wxPoint& point);

private:
    std::vector<orvo::P<IControl>> m_controls;
};

} // namespace vantel::wx::preview
