#pragma once

// What every dialog of the program does with its keyboard and its place.

class wxDialog;
class wxWindow;

namespace halv {

// Escape presses `button`, the dialog's Cancel or Close button, as wx does
// for a button with the id wxID_CANCEL (only while it is shown and enabled).
void closeOnEscape(wxDialog* dialog, const wxWindow* button);

// Centres the dialog over its parent (over the program's main window
// without one) at the size it has now: call it once the dialog is laid out.
void centreOverParent(wxDialog* dialog);

} // namespace halv
