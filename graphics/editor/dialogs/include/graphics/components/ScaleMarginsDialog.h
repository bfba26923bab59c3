#pragma once

// Stand-in of the scale-margins dialog until the element dialogs come: the
// four margins of a picture, OK and Cancel. Made by its caller, ended with
// Destroy. GUI thread only.

#include "graphics/GraphicImage.h"

#include <wx/dialog.h>

#include <array>

class wxTextCtrl;
class wxXmlResource;

namespace graphics::components {

class CScaleMarginsDialog : public wxDialog {
public:
    // The resource may be null; the editor is the parent.
    CScaleMarginsDialog(wxXmlResource* resource, wxWindow* editor);

    // On OK every field that reads as a number of at least 0 goes back into
    // the margins and the answer is true.
    bool showModalFor(graphics::CScaleMargins& margins);

    // Top, Left, Right, Bottom.
    wxTextCtrl* getField(int index) const { return m_fields.at(std::size_t(index)); }

private:
    std::array<wxTextCtrl*, 4> m_fields{};
};

} // namespace graphics::components
