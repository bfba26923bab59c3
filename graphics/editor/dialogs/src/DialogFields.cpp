/*
 * Builds the two-column body of a dialog: addField appends one row of label and field per call,
 * then finishFields puts the grid above the buttons and fits the window.
 */
#include "DialogFields.h"

#include "wxutil/StringLocalizer.h"

#include <wx/stattext.h>

namespace graphics::components::detail {

wxTextCtrl* addField(wxWindow* parent, wxFlexGridSizer* grid, const FieldText& text)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, wxutil::localizeToWxString(text.key, text.label)), 0,
              wxALIGN_CENTER_VERTICAL);
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(120, -1), 0,
                                 wxDefaultValidator, text.name);
    grid->Add(field, 1, wxEXPAND);
    return field;
}

void finishFields(wxDialog* dialog, wxFlexGridSizer* grid)
{
    // Column 1 holds the fields, so they and not the labels take the extra width.
    grid->AddGrowableCol(1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxALL | wxEXPAND, 12);
    sizer->Add(dialog->CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    dialog->SetSizerAndFit(sizer);
}

} // namespace graphics::components::detail
