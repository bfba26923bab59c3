/*
 * Lets the user edit the four scale margins in a modal dialog built on the shared number-fields
 * base. The constructor supplies the texts; showModalFor shows the margins in pixels, runs the
 * dialog and writes the numbers back. The caller's margins change only when it returns true.
 */
#include "graphics/components/ScaleMarginsDialog.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/components/DialogRunner.h"

#include <wx/textctrl.h>

namespace graphics::components {

CScaleMarginsDialogBaseFB::CScaleMarginsDialogBaseFB(wxWindow* parent)
    : CNumberFieldsDialogBase(parent, "graphics.ScaleMarginsDialog", wxSize(347, 203))
{
}

CScaleMarginsDialog::CScaleMarginsDialog(IHelpHandler* helpHandler, wxWindow* editor)
    : CScaleMarginsDialogBaseFB(editor)
{
    setUp(helpHandler, {"CScaleMarginsDialog.Title",
                        "Change Scale Margins",
                        "CScaleMarginsDialog.DefineScaleMargins",
                        "Define the margins for scaling",
                        {"CScaleMarginsDialog.Left", "CScaleMarginsDialog.Top", "CScaleMarginsDialog.Right",
                         "CScaleMarginsDialog.Bottom"},
                        {"Left:", "Top:", "Right:", "Bottom:"},
                        "CScaleMarginsDialog.OK",
                        "CScaleMarginsDialog.Abort",
                        "CScaleMarginsDialog.Help",
                        "graphics_scale_margins"});
}

void CScaleMarginsDialog::onHelp(wxCommandEvent&)
{
    showHelp();
}

bool CScaleMarginsDialog::showModalFor(graphics::CScaleMargins& margins)
{
    showValues(margins);
    Layout();
    CentreOnParent(wxBOTH);
    // The order matters: the fields are examined only after the dialog was ended with OK. The
    // second check makes the update all or nothing, since readValues would skip a bad field and
    // still store the others.
    if (runModal(this) != wxID_OK || findInvalidField() >= 0) {
        return false;
    }
    readValues(margins);
    return true;
}

void CScaleMarginsDialog::showValues(const graphics::CScaleMargins& margins)
{
    const double values[4] = {margins.left, margins.top, margins.right, margins.bottom};
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        graphics::showValueInPixels(values[i], m_edits[i], m_units[i]);
    }
}

void CScaleMarginsDialog::readValues(graphics::CScaleMargins& margins) const
{
    // Must keep the order left, top, right, bottom used in showValues and in the row labels, or
    // values would end up in the wrong margin.
    double* targets[4] = {&margins.left, &margins.top, &margins.right, &margins.bottom};
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        double value = 0;
        if (readNumber(m_edits[i], value)) {
            *targets[i] = value;
        }
    }
}

} // namespace graphics::components
