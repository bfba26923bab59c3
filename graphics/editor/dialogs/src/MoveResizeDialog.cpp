#include "graphics/components/MoveResizeDialog.h"

#include "DialogFields.h"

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

constexpr detail::FieldText kFields[4] = {
    {"graphics.CMoveResizeDialog.X", "X:", "XText"},
    {"graphics.CMoveResizeDialog.Y", "Y:", "YText"},
    {"graphics.CMoveResizeDialog.Width", "Width:", "WidthText"},
    {"graphics.CMoveResizeDialog.Height", "Height:", "HeightText"},
};

// The field in millimetres (mode 0) or as it stands; false when it is no
// finite number.
bool readField(wxTextCtrl* field, std::int32_t mode, double minimum, double& value)
{
    double parsed = 0;
    if (!graphics::parseDouble(field->GetValue().Strip(wxString::both), parsed, minimum, -1) ||
        !std::isfinite(parsed)) {
        return false;
    }
    if (mode == 0) {
        switch (graphics::getMeasurementSystem()) {
        case 1:
            parsed *= 10;
            break;
        case 2:
            parsed *= 25.4;
            break;
        default:
            break;
        }
    }
    value = parsed;
    return true;
}

} // namespace

CMoveResizeDialog::CMoveResizeDialog(wxXmlResource*, wxWindow* editor)
    : wxDialog(editor, wxID_ANY,
               wxutil::localizeToWxString("graphics.CMoveResizeDialog.Title", "Move or resize"))
{
    auto* grid = new wxFlexGridSizer(3, 6, 8);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = detail::addField(this, grid, kFields[i]);
        m_units[i] = new wxStaticText(this, wxID_ANY, wxString());
        grid->Add(m_units[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    detail::finishFields(this, grid);
}

bool CMoveResizeDialog::showModalFor(std::int32_t mode, graphics::CDoubleRect& rect)
{
    const double values[4] = {rect.x, rect.y, rect.width, rect.height};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (mode == 0) {
            graphics::showValueInLocaleUnit(values[i], m_fields[i], m_units[i]);
        } else {
            graphics::showValueInPixels(values[i], m_fields[i], m_units[i]);
        }
    }
    Layout();
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    double* targets[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        readField(m_fields[i], mode, i < 2 ? -1 : 0, *targets[i]);
    }
    return true;
}

} // namespace graphics::components
