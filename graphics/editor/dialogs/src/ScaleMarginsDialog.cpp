#include "graphics/components/ScaleMarginsDialog.h"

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
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = detail::addField(this, grid, kFields[i]);
    }
    detail::finishFields(this, grid);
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
