/*
 * Reports which decoder and port are being tried as text in a status window. The progress callback
 * only builds the localized text and queues it; the handler bound in the constructor sets the
 * label once the event loop delivers the event. The callback's return value carries the abort
 * request back to its caller.
 */
#include "halv/VantelStatusFrame.h"

#include "DialogResources.h"

#include <wx/stattext.h>

namespace halv {

wxDEFINE_EVENT(EVT_UPDATE_VANTEL_STATUS, CVantelStatusFrame::CUpdateVantelStatusEvent);

CVantelStatusFrame::CUpdateVantelStatusEvent::CUpdateVantelStatusEvent(const wxString& text)
    : wxCommandEvent(EVT_UPDATE_VANTEL_STATUS, kId), m_text(text)
{
}

CVantelStatusFrame::CVantelStatusFrame(wxWindow* parent) : CStatusFrame(parent, "fileopenanimation.anm")
{
    Bind(EVT_UPDATE_VANTEL_STATUS, &CVantelStatusFrame::onUpdate, this);
}

std::int32_t CVantelStatusFrame::onDecoderProgress(std::int32_t, const char* decoder, const char* port)
{
    wxString text = dialogs::localized("halv.CStatusFrame.vantelprogresstext", "Trying %DECODER% on %PORT%");
    // A null name becomes empty text, so the placeholder still disappears.
    text.Replace("%DECODER%", decoder ? wxString::FromUTF8(decoder) : wxString());
    text.Replace("%PORT%", port ? wxString::FromUTF8(port) : wxString());
    // A fresh event per call: the queue takes it over, nothing is shared
    // with the GUI thread.
    QueueEvent(new CUpdateVantelStatusEvent(text));
    return isAborted() ? kStop : kContinue;
}

void CVantelStatusFrame::onUpdate(CUpdateVantelStatusEvent& event)
{
    getStatusText3()->SetLabel(event.getText());
}

} // namespace halv
