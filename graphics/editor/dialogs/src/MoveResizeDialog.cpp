/*
 * Lets the user edit a rectangle's position and size as four numbers in a modal dialog. The
 * constructor hands the texts to the shared four-row base; showModalFor then fills the fields,
 * runs the dialog and copies the numbers back once OK has ended it. The unit mode is stored before
 * anything else, because both filling and reading depend on it.
 */
#include "graphics/components/MoveResizeDialog.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/components/DialogRunner.h"

#include <wx/textctrl.h>

namespace graphics::components {

CMoveResizeDialogBaseFB::CMoveResizeDialogBaseFB(wxWindow* parent)
    : CNumberFieldsDialogBase(parent, "graphics.MoveResizeDialog", wxSize(359, 191))
{
}

CMoveResizeDialog::CMoveResizeDialog(IHelpHandler* helpHandler, wxWindow* editor)
    : CMoveResizeDialogBaseFB(editor)
{
    setUp(helpHandler, {"CMoveResizeDialog.Title",
                        "Move or Resize",
                        "CMoveResizeDialog.DefinePositionAndSize",
                        "Define position and size",
                        {"CMoveResizeDialog.Left", "CMoveResizeDialog.Top", "CMoveResizeDialog.Width",
                         "CMoveResizeDialog.Height"},
                        {"Left:", "Top:", "Width:", "Height:"},
                        "CMoveResizeDialog.OK",
                        "CMoveResizeDialog.Abort",
                        "CMoveResizeDialog.Help",
                        "graphics_move_resize"});
}

void CMoveResizeDialog::onHelp(wxCommandEvent&)
{
    showHelp();
}

bool CMoveResizeDialog::showModalFor(std::int32_t unitMode, graphics::CDoubleRect& rect)
{
    m_unitMode = unitMode;
    showValues(rect);
    Layout();
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    // The fields are checked again here so that readValues writes either all four values or none.
    // In a mode other than 0 and 1 the check is skipped and rect stays as it was, though the
    // result is still true.
    const bool readable = unitMode == 0 || unitMode == 1;
    if (readable && findInvalidField() >= 0) {
        return false;
    }
    readValues(rect);
    return true;
}

void CMoveResizeDialog::showValues(const graphics::CDoubleRect& rect)
{
    const double values[4] = {rect.x, rect.y, rect.width, rect.height};
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        if (m_unitMode == 0) {
            graphics::showValueInLocaleUnit(values[i], m_edits[i], m_units[i]);
        } else if (m_unitMode == 1) {
            graphics::showValueInPixels(values[i], m_edits[i], m_units[i]);
        }
    }
}

void CMoveResizeDialog::readValues(graphics::CDoubleRect& rect) const
{
    if (m_unitMode != 0 && m_unitMode != 1) {
        return;
    }
    // Same order as values in showValues and as the row labels, so row i stands for the same
    // member in both directions.
    double* targets[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        double value = 0;
        if (!readNumber(m_edits[i], value)) {
            continue;
        }
        if (m_unitMode == 0) {
            // The typed number is scaled before it is stored: under system 1 an entry of 2.5
            // becomes 25, under system 2 an entry of 2 becomes 50.8, and otherwise it is kept as
            // typed.
            switch (graphics::getMeasurementSystem()) {
            case 1:
                value *= 10;
                break;
            case 2:
                value *= 25.4;
                break;
            default:
                break;
            }
        }
        *targets[i] = value;
    }
}

} // namespace graphics::components
