#pragma once

// Stand-in of the move-and-resize dialog until the element dialogs come:
// x, y, width and height of a rectangle, OK and Cancel. Made by its caller,
// ended with Destroy. GUI thread only.

#include "graphics/Geometry.h"

#include <wx/dialog.h>

#include <array>

class wxStaticText;
class wxTextCtrl;
class wxXmlResource;

namespace graphics::components {

class CMoveResizeDialog : public wxDialog {
public:
    // The resource may be null; the editor is the parent.
    CMoveResizeDialog(wxXmlResource* resource, wxWindow* editor);

    // Mode 0 shows lengths in the user's unit (document units are
    // millimetres), others plain numbers. On OK every field that reads as a
    // number goes back into the rectangle (sizes at least 0) and the answer is
    // true.
    bool showModalFor(std::int32_t mode, graphics::CDoubleRect& rect);

    // X, Y, Width, Height.
    wxTextCtrl* getField(int index) const { return m_fields.at(std::size_t(index)); }

private:
    std::array<wxTextCtrl*, 4> m_fields{};
    std::array<wxStaticText*, 4> m_units{};
};

} // namespace graphics::components
