#pragma once

// The Ken Burns dialog: the start and end window of a picture's motion as six
// numbers (x, y, zoom at the start and at the end), OK and Cancel. GUI thread.

#include "orvo/SmartPointers.h"

#include <wx/dialog.h>
#include <wx/filename.h>

class wxSpinCtrlDouble;

namespace halv {

class CKenBurnsParams;

class CKenBurnsDialog : public wxDialog {
public:
    explicit CKenBurnsDialog(wxWindow* parent);

    // Presets the fields from `params` and runs the dialog modally; on OK
    // (true) writes the fields back with setStart and setEnd. The caller
    // destroys the dialog afterwards.
    bool initFromPicture(const wxFileName& picture, double duration, double rotation, double aspect,
                         const orvo::P<CKenBurnsParams>& params);

    const wxFileName& getPicture() const { return m_picture; }
    double getDuration() const { return m_duration; }
    double getRotation() const { return m_rotation; }
    double getAspect() const { return m_aspect; }
    // start x, y, zoom, end x, y, zoom.
    wxSpinCtrlDouble* getField(int index) const { return m_fields[index]; }

private:
    wxFileName m_picture;
    double m_duration = 10;
    double m_rotation = 0;
    double m_aspect = 16.0 / 9.0;
    wxSpinCtrlDouble* m_fields[6] = {};
};

} // namespace halv
