#pragma once

// The help controller of the application object: wx's HTML help, whose
// window opens centred over the program's main window and has its pages
// laid out before it is first shown (GTK cannot give the scroll bars of the
// contents tree room in the 10 x 10 that wx hands it at first).

#include <wx/html/helpctrl.h>

namespace halv {

class CHelpController : public wxHtmlHelpController {
public:
    CHelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override;
};

} // namespace halv
