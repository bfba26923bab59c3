/*
 * Gives a wxFrame the modal behaviour of a dialog. ShowModal runs a nested event loop owned by the
 * modal data; closing, hiding or destroying the frame ends that loop, and the code stored in the
 * modal data becomes the result. Button events and the Escape key lead to endWith, which closes
 * the frame and then records the code. The XML handler at the end builds such frames from
 * resources.
 */
#include "graphics/components/ModalFrame.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/xml/xml.h>

namespace graphics::components {

CModalEventLoop::CModalEventLoop(wxWindow* window, CDialogModalData* data)
    : wxModalEventLoop(window), m_data(data)
{
}

CDialogModalData::CDialogModalData(wxWindow* window) : m_loop(window, this) {}

void CDialogModalData::endModal(int code)
{
    m_returnCode = code;
    stopLoop();
}

// IsRunning is true only while this loop is the active one. If another loop runs on top of it,
// such as that of a message box, the request stays in m_ended and is carried out from the frame's
// idle handler.
void CDialogModalData::stopLoop()
{
    m_ended = true;
    if (m_loop.IsRunning())
        m_loop.ScheduleExit(0);
    else if (m_running)
        wxWakeUpIdle(); // exitIfEnded runs once this loop is active again
}

void CDialogModalData::exitIfEnded()
{
    if (m_ended && m_loop.IsRunning())
        m_loop.ScheduleExit(0);
}

int CDialogModalData::run()
{
    // Lets stopLoop tell a loop that is covered by another one from a loop that has not started.
    m_running = true;
    const int result = m_loop.Run();
    m_running = false;
    return result;
}

wxIMPLEMENT_DYNAMIC_CLASS(CModalFrame, wxFrame);

wxBEGIN_EVENT_TABLE(CModalFrame, wxFrame) EVT_BUTTON(wxID_ANY, CModalFrame::onButton)
    EVT_CHAR_HOOK(CModalFrame::onChar) wxEND_EVENT_TABLE()

        CModalFrame::CModalFrame() = default;

CModalFrame::CModalFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, title, pos, size, style, name);
}

CModalFrame::~CModalFrame() = default;

bool CModalFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
{
    // Blocking events keeps the frame's command events from travelling on to its parent window, as
    // with a dialog.
    SetExtraStyle(GetExtraStyle() | wxTOPLEVEL_EX_DIALOG | wxWS_EX_BLOCK_EVENTS);
    // Read before the window exists, because creating and showing it can move the focus; ShowModal
    // gives the focus back to this window.
    m_focusToRestore = wxWindow::FindFocus();
    if (!wxFrame::Create(parent, id, title, pos, size, style | wxTAB_TRAVERSAL, name))
        return false;
    // Picks up an end request that came while another loop was on top. Skip leaves the idle event
    // to other handlers.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (m_showingModally && m_modalData)
            m_modalData->exitIfEnded();
        event.Skip();
    });
    if (!m_hasFont)
        SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return true;
}

bool CModalFrame::Show(bool show)
{
    // Hiding ends the run too, so ShowModal does not go on waiting behind an invisible window.
    if (!show && m_modalData)
        m_modalData->stopLoop();
    return wxFrame::Show(show);
}

bool CModalFrame::Destroy()
{
    // The nested loop would delete the frame under ShowModal: the deletion
    // is scheduled once the run has returned.
    if (m_showingModally) {
        m_destroyAfterRun = true;
        Show(false);
        return true;
    }
    const bool scheduled = wxTopLevelWindowBase::Destroy();
    Show(false);
    return scheduled;
}

int CModalFrame::ShowModal()
{
    m_showingModally = true;
    Show(true);

    // The focus goes back to the window that had it at creation, or else to the parent.
    wxWindow* refocus = m_focusToRestore ? m_focusToRestore : GetParent();
    // The window may be destroyed during the run; keep a tracker.
    wxWeakRef<wxWindow> refocusRef(refocus);

    m_modalData = orvo::P<CModalFrameModalData>(new CModalFrameModalData(this), orvo::takeOver);
    // A second reference keeps the modal data alive until the return statement, whatever happens
    // to the member or the frame in between.
    const orvo::P<CModalFrameModalData> data = m_modalData;
    runModalLoop();

    // Nothing is focused if the window died during the run or is this frame itself.
    if (refocusRef && refocusRef.get() != this)
        refocusRef->SetFocus();
    m_showingModally = false;
    // Carries out the deletion that Destroy put off while the nested loop was running.
    if (m_destroyAfterRun) {
        m_destroyAfterRun = false;
        wxTopLevelWindowBase::Destroy();
    }
    return data->getReturnCode();
}

bool CModalFrame::IsModal() const
{
    return m_showingModally;
}

int CModalFrame::runModalLoop()
{
    return m_modalData ? m_modalData->run() : -1;
}

// A close handler may veto, in which case the run goes on and false is returned. The code may be
// stored after Close has hidden the frame and stopped the loop, since Run returns only after the
// current handler has finished.
bool CModalFrame::closeModal(int code)
{
    const bool closed = Close(false);
    if (closed && m_modalData)
        m_modalData->endModal(code);
    return closed;
}

// Sends the button the event a click would send. A button that is missing, disabled or hidden
// gives false, which lets onChar try another one.
bool CModalFrame::pressButton(int id)
{
    auto* button = dynamic_cast<wxButton*>(FindWindow(id));
    if (!button || !button->IsEnabled() || !button->IsShown())
        return false;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    return true;
}

void CModalFrame::endWith(int code)
{
    if (m_showingModally) {
        if (Close(false) && m_modalData)
            m_modalData->endModal(code);
    } else {
        Show(false);
    }
}

// The affirmative button ends the run only after validation and data transfer have both succeeded;
// Apply does the same work but leaves the frame open. The escape button yields wxID_CANCEL even if
// its own id differs. Other buttons are skipped to further handlers.
void CModalFrame::onButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == m_affirmativeId) {
        if (Validate() && TransferDataFromWindow())
            endWith(m_affirmativeId);
    } else if (id == wxID_APPLY) {
        if (Validate())
            TransferDataFromWindow();
    } else if (id == m_escapeId || (m_escapeId == wxID_ANY && id == wxID_CANCEL)) {
        endWith(wxID_CANCEL);
    } else {
        event.Skip();
    }
}

// With wxID_ANY, Escape tries the Cancel button first and then the affirmative one; wxID_NONE
// turns the key off. If no button could be pressed, the key is handled as usual.
void CModalFrame::onChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && m_escapeId != wxID_NONE) {
        bool pressed = false;
        if (m_escapeId == wxID_ANY)
            pressed = pressButton(wxID_CANCEL) || pressButton(m_affirmativeId);
        else
            pressed = pressButton(m_escapeId);
        if (pressed)
            return;
    }
    event.Skip();
}

wxIMPLEMENT_DYNAMIC_CLASS(CModalFrameXmlHandler, wxXmlResourceHandler);

CModalFrameXmlHandler::CModalFrameXmlHandler()
{
    XRC_ADD_STYLE(wxSTAY_ON_TOP);
    XRC_ADD_STYLE(wxCAPTION);
    XRC_ADD_STYLE(wxDEFAULT_DIALOG_STYLE);
    XRC_ADD_STYLE(wxSYSTEM_MENU);
    XRC_ADD_STYLE(wxRESIZE_BORDER);
    XRC_ADD_STYLE(wxCLOSE_BOX);
    XRC_ADD_STYLE(wxDIALOG_NO_PARENT);
    XRC_ADD_STYLE(wxTAB_TRAVERSAL);
    XRC_ADD_STYLE(wxWS_EX_VALIDATE_RECURSIVELY);
    AddStyle(wxT("wxDIALOG_EX_METAL"), 0x40);
    XRC_ADD_STYLE(wxMAXIMIZE_BOX);
    XRC_ADD_STYLE(wxMINIMIZE_BOX);
    XRC_ADD_STYLE(wxFRAME_SHAPED);
    XRC_ADD_STYLE(wxDIALOG_EX_CONTEXTHELP);
    // Styles registered with the value 0 have no effect, but resources that name them still load
    // without an unknown-style error.
    AddStyle(wxT("wxDIALOG_MODAL"), 0);
    AddStyle(wxT("wxTHICK_FRAME"), 0x40);
    AddStyle(wxT("wxRESIZE_BOX"), 0x200);
    AddStyle(wxT("wxDIALOG_MODELESS"), 0);
    AddStyle(wxT("wxNO_3D"), 0);
    AddWindowStyles();
}

// The subclass attribute is required as well, so plain wxFrame nodes are left to other handlers.
bool CModalFrameXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxT("wxFrame")) &&
           node->GetAttribute(wxT("subclass"), wxString()) == wxT("CModalFrame");
}

wxObject* CModalFrameXmlHandler::DoCreateResource()
{
    // An instance is present when the resource is loaded into an existing object; otherwise a
    // default-constructed frame is made, and Create does the real work for both.
    auto* frame = m_instance ? wxStaticCast(m_instance, CModalFrame) : new CModalFrame;
    frame->Create(m_parentAsWindow, GetID(), GetText(wxT("title")), wxDefaultPosition, wxDefaultSize,
                  GetStyle(wxT("style"), wxDEFAULT_DIALOG_STYLE), GetName());
    if (HasParam(wxT("size")))
        frame->SetClientSize(GetSize(wxT("size"), frame));
    if (HasParam(wxT("pos")))
        frame->Move(GetPosition());
    if (HasParam(wxT("icon")))
        frame->SetIcons(GetIconBundle(wxT("icon"), wxART_FRAME_ICON));
    SetupWindow(frame);
    CreateChildren(frame);
    // Comes last because centring depends on the final size; it also overrides a given position.
    if (GetBool(wxT("centered"), false))
        frame->Centre();
    return frame;
}

} // namespace graphics::components
