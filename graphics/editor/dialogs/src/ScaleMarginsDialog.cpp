#include "graphics/components/ScaleMarginsDialog.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/XmlValues.h"
#include "graphics/components/DialogRunner.h"
#include "wxutil/StringLocalizer.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace graphics::components {

namespace {

constexpr const char* kLabels[4][3] = {
    {"graphics.CScaleMarginsDialog.Top", "Top:", "TopText"},
    {"graphics.CScaleMarginsDialog.Left", "Left:", "LeftText"},
    {"graphics.CScaleMarginsDialog.Right", "Right:", "RightText"},
    {"graphics.CScaleMarginsDialog.Bottom", "Bottom:", "BottomText"},
};

} // namespace

CScaleMarginsDialog::CScaleMarginsDialog(wxXmlResource*, wxWindow* editor)
    : wxDialog(editor, wxID_ANY,
               wxutil::localizeToWxString("graphics.CScaleMarginsDialog.Title", "Scale margins"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxutil::localizeToWxString(kLabels[i][0], kLabels[i][1])),
                  0, wxALIGN_CENTER_VERTICAL);
        m_fields[i] = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(120, -1), 0,
                                     wxDefaultValidator, kLabels[i][2]);
        grid->Add(m_fields[i], 1, wxEXPAND);
    }
    sizer->Add(grid, 1, wxALL | wxEXPAND, 12);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(sizer);
}

bool CScaleMarginsDialog::showModalFor(graphics::CScaleMargins& margins)
{
    double* targets[4] = {&margins.top, &margins.left, &margins.right, &margins.bottom};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        graphics::setNumberValue(*targets[i], m_fields[i], 1, 2);
    }
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        double value = 0;
        if (graphics::parseDouble(m_fields[i]->GetValue().Strip(wxString::both), value, 0, -1) &&
            std::isfinite(value)) {
            *targets[i] = value;
        }
    }
    return true;
}

} // namespace graphics::components
