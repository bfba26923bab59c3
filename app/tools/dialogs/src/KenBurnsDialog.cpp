/*
 * Edits the start and end position and zoom of a Ken Burns effect in a modal dialog with six
 * number fields. The constructor builds the fields once; initFromPicture fills them from the
 * parameters, shows the dialog and writes the values back only after OK.
 */
#include "halv/KenBurnsDialog.h"

#include "halv/DialogKeys.h"
#include "halv/KenBurnsParams.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace halv {

namespace {

// The order is shared with m_fields: 0 to 2 are the start x, y and zoom, 3 to 5 the end.
// initFromPicture reads and writes by these indices, so a change here must be made there too.
const char* const kLabels[6] = {"Start x", "Start y", "Start zoom", "End x", "End y", "End zoom"};

} // namespace

CKenBurnsDialog::CKenBurnsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Ken Burns effect", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    for (int i = 0; i < 6; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, kLabels[i]), 0, wxALIGN_CENTER_VERTICAL);
        m_fields[i] = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, -100000.0, 100000.0, 0.0, 0.01);
        // Four decimals let a typed value such as 0.0125 be finer than the 0.01 step of the
        // arrows.
        m_fields[i]->SetDigits(4);
        m_fields[i]->SetName(wxString::Format("KenBurnsField%d", i));
        grid->Add(m_fields[i], 1, wxEXPAND);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
}

// Returns true on OK. The params may be null: the fields then keep what they held, and OK stores
// nothing. On any other ending the params are left untouched.
bool CKenBurnsDialog::initFromPicture(const wxFileName& picture, double duration, double rotation,
                                      double aspect, const orvo::P<CKenBurnsParams>& params)
{
    m_picture = picture;
    m_duration = duration;
    m_rotation = rotation;
    m_aspect = aspect;
    if (params) {
        const double values[6] = {params->getStartX(), params->getStartY(), params->getStartZ(),
                                  params->getEndX(),   params->getEndY(),   params->getEndZ()};
        for (int i = 0; i < 6; ++i)
            m_fields[i]->SetValue(values[i]);
    }
    SetTitle("Ken Burns effect - " + picture.GetFullName());
    centreOverParent(this);
    if (ShowModal() != wxID_OK)
        return false;
    if (params) {
        params->setStart(m_fields[0]->GetValue(), m_fields[1]->GetValue(), m_fields[2]->GetValue());
        params->setEnd(m_fields[3]->GetValue(), m_fields[4]->GetValue(), m_fields[5]->GetValue());
    }
    return true;
}

} // namespace halv
