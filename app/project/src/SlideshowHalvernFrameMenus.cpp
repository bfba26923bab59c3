// Menus, event tables, event routing, keys and the small commands.

#include "halv/BrindeckFrame.h"

#include "halv/HalvernApp.h"

#include "orvo/Localize.h"
#include "wxutil/StringLocalizer.h"

#include <wx/app.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>

namespace halv {

namespace {

// The result is a wxString, so the menu code can append a shortcut to it directly.
wxString text(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CSlideshowHalvernFrame, wxFrame)
    EVT_MENU(CSlideshowHalvernFrame::kQuitId, CSlideshowHalvernFrame::onQuit)
    EVT_MENU(CSlideshowHalvernFrame::kNewId, CSlideshowHalvernFrame::onNew)
    EVT_MENU(CSlideshowHalvernFrame::kLoadProjectId, CSlideshowHalvernFrame::onLoadProject)
    EVT_MENU(CSlideshowHalvernFrame::kSaveProjectId, CSlideshowHalvernFrame::onSaveProject)
    EVT_MENU(CSlideshowHalvernFrame::kSaveProjectAsId, CSlideshowHalvernFrame::onSaveProjectAs)
    EVT_CLOSE(CSlideshowHalvernFrame::onCloseWindow)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CBrindeckFrame, CSlideshowHalvernFrame)
    EVT_MENU(CSlideshowHalvernFrame::kNewId, CBrindeckFrame::onNew)
wxEND_EVENT_TABLE()
    // clang-format on

    void CSlideshowHalvernFrame::initMenuBar()
{
    // The menu bar has to be there before the size changes. The changed size makes wx lay out the
    // frame again, now with the bar's height taken off. Each call leaves the frame one pixel
    // smaller both ways: 1100 by 760 becomes 1099 by 759.
    createMenuBar();
    const wxSize size = GetSize();
    SetSize(size.GetWidth() - 1, size.GetHeight() - 1);
}

// Builds the File menu. The ids must match those in the event table, or an entry does nothing when
// chosen.
void CSlideshowHalvernFrame::createMenuBar()
{
    auto* file = new wxMenu;
    // wx reads what follows the tab as the accelerator. It is appended after localizing, so a
    // translation cannot change or drop the shortcut.
    file->Append(kNewId, text("halv.menu.new", "New") + "\tCtrl+N");
    file->AppendSeparator();
    file->Append(kLoadProjectId, text("halv.menu.loadproject", "Load project") + "\tCtrl+O");
    file->Append(kSaveProjectId, text("halv.menu.saveproject", "Save project") + "\tCtrl+S");
    file->Append(kSaveProjectAsId, text("halv.menu.saveprojectas", "Save project as...") + "\tCtrl+Shift+S");
    file->AppendSeparator();
    file->Append(kQuitId, text("halv.menu.quit", "Quit") + "\tCtrl+Q");
    auto* bar = new wxMenuBar;
    bar->Append(file, text("halv.menu.file", "&File"));
    // From here the frame owns the bar, and the bar owns the menu, so neither is deleted by hand.
    SetMenuBar(bar);
}

// Passes every event on unchanged; the result tells wx whether a handler took it.
bool CSlideshowHalvernFrame::ProcessEvent(wxEvent& event)
{
    return wxFrame::ProcessEvent(event);
}

// Ends the main loop without destroying the frame. The window is hidden first, so it is gone from
// the screen while the loop winds down. wxTheApp is null when no application object exists.
void CSlideshowHalvernFrame::endProgram()
{
    Hide();
    if (wxTheApp)
        wxTheApp->ExitMainLoop();
}

// Close sends a close event instead of ending the program directly, so Quit takes the same way
// through onCloseWindow as the window's own close button.
void CSlideshowHalvernFrame::onQuit(wxCommandEvent&)
{
    Close();
}

void CSlideshowHalvernFrame::onMovieAdd(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onMovieDelete(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onClipStep(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onCutSearch(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onRotate(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onCredits(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onThemesLink(wxHyperlinkEvent&) {}
void CSlideshowHalvernFrame::onFooterOk(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onFooterCancel(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onPlayControl(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onProblemReport(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onAbout(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onLanguage(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onHelpContents(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onProduce(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onSubtitleDuration(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onMouseWheel(wxMouseEvent&) {}
// A char hook event comes before the normal key events. Without Skip the key would count as used
// here and the focused control would not get it.
void CSlideshowHalvernFrame::onCharHook(wxKeyEvent& event)
{
    event.Skip();
}
// Skip lets wx go on to produce the character event for this key; without it, typed text would be
// lost.
void CSlideshowHalvernFrame::onKeyDown(wxKeyEvent& event)
{
    event.Skip();
}
void CSlideshowHalvernFrame::onThemeActivated(wxListEvent&) {}
void CSlideshowHalvernFrame::onAutosaveTimer(wxTimerEvent&) {}
void CSlideshowHalvernFrame::onPreviewStatusTimer(wxTimerEvent&) {}
void CSlideshowHalvernFrame::onDropFiles(wxDropFilesEvent&) {}
void CSlideshowHalvernFrame::onZoom(wxCommandEvent&) {}
void CSlideshowHalvernFrame::onUpdateEditMovie(wxUpdateUIEvent&) {}
void CSlideshowHalvernFrame::onUpdateMovieDelete(wxUpdateUIEvent&) {}
void CSlideshowHalvernFrame::reportFailedFiles() {}
void CSlideshowHalvernFrame::onGraphicsAdapterFailed() {}

void CBrindeckFrame::onMusic(wxCommandEvent&) {}
void CBrindeckFrame::onChangePictureDuration(wxCommandEvent&) {}
void CBrindeckFrame::onProperties(wxCommandEvent&) {}
void CBrindeckFrame::onEditMovie(wxCommandEvent&) {}
void CBrindeckFrame::onKenBurns(wxCommandEvent&) {}
void CBrindeckFrame::onHelp(wxCommandEvent&) {}
void CBrindeckFrame::onTransitionButton(wxCommandEvent&) {}
void CBrindeckFrame::onSetTransition(wxCommandEvent&) {}
void CBrindeckFrame::onChooseTransition(wxCommandEvent&) {}
// Skip leaves the event to the handlers further down the chain.
void CBrindeckFrame::onMaximize(wxMaximizeEvent& event)
{
    event.Skip();
}
void CBrindeckFrame::onSettings(wxCommandEvent&) {}
// Skip keeps the default size handling of wxFrame running, which fits the content to the new size.
// A handler that swallowed the event would leave the content at its old size.
void CBrindeckFrame::onSize(wxSizeEvent& event)
{
    event.Skip();
}

} // namespace halv
