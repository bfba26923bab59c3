#pragma once

// The rows of label and text field that the small number dialogs share.

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace graphics::components::detail {

struct FieldText {
    const char* key;
    const char* label;
    // The field's window name.
    const char* name;
};

// The label and the field in the grid's next row.
wxTextCtrl* addField(wxWindow* parent, wxFlexGridSizer* grid, const FieldText& text);
// The grid above OK and Cancel as the dialog's sizer, fitted.
void finishFields(wxDialog* dialog, wxFlexGridSizer* grid);

} // namespace graphics::components::detail
