#include "halv/BrindeckFrame.h"

#include "halv/HalvernApp.h"

#include "orvo/Localize.h"
#include "wxutil/StringLocalizer.h"

#include <wx/menu.h>

namespace halv {

CSlideshowHalvernFrame::CSlideshowHalvernFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Corvanta Velmora", wxDefaultPosition, wxSize(1100, 760))
{
    Bind(wxEVT_CLOSE_WINDOW, &CSlideshowHalvernFrame::onClose, this);
    Bind(wxEVT_MENU, &CSlideshowHalvernFrame::onQuit, this, wxID_EXIT);
}

void CSlideshowHalvernFrame::initMenuBar()
{
    auto* file = new wxMenu;
    file->Append(wxID_EXIT,
                 wxutil::localizeToWxString(orvo::String("halv.menu.file.quit"), orvo::String("&Quit")) +
                     "\tCtrl+Q");
    auto* bar = new wxMenuBar;
    bar->Append(file, wxutil::localizeToWxString(orvo::String("halv.menu.file"), orvo::String("&File")));
    SetMenuBar(bar);
    const wxSize size = GetSize();
    SetSize(size.GetWidth() - 1, size.GetHeight() - 1);
}

void CSlideshowHalvernFrame::restoreWindowLayout()
{
    const orvo::P<CHalvernApp>& stored = getApp();
    const wxSize size = stored->getLastWindowSize();
    if (size.GetWidth() > 0 && size.GetHeight() > 0)
        SetSize(size);
    const wxPoint position = stored->getLastWindowPosition();
    if (position.x >= 0 && position.y >= 0)
        Move(position);
    else
        CentreOnScreen();
    if (stored->isWindowMaximized())
        Maximize();
}

bool CSlideshowHalvernFrame::offerAutosaveRecovery(bool startup, int, const wxString&)
{
    return startup;
}

void CSlideshowHalvernFrame::onClose(wxCloseEvent&)
{
    const orvo::P<CHalvernApp>& stored = getApp();
    stored->setWindowMaximized(IsMaximized());
    if (!IsMaximized() && !IsIconized()) {
        stored->setLastWindowSize(GetSize());
        stored->setLastWindowPosition(GetPosition());
    }
    Destroy();
}

void CSlideshowHalvernFrame::onQuit(wxCommandEvent&)
{
    Close();
}

CBrindeckFrame::CBrindeckFrame(wxWindow* parent) : CSlideshowHalvernFrame(parent) {}

} // namespace halv
