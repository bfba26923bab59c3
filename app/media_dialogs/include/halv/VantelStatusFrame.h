#pragma once

// The status frame shown while the plug-in reads a file's media
// information: it tells which decoder is tried on which port. The plug-in
// may report from any thread; the text reaches "StatusText3" as a queued
// event on the GUI thread.

#include "halv/StatusFrame.h"
#include "vantel/DecoderProgress.h"

#include <wx/event.h>

namespace halv {

class CVantelStatusFrame : public CStatusFrame, public vantel::IDecoderProgress {
public:
    class CUpdateVantelStatusEvent : public wxCommandEvent {
    public:
        static constexpr int kId = 6475;
        explicit CUpdateVantelStatusEvent(const wxString& text);
        wxEvent* Clone() const override { return new CUpdateVantelStatusEvent(*this); }
        const wxString& getText() const { return m_text; }

    private:
        wxString m_text;
    };

    explicit CVantelStatusFrame(wxWindow* parent);

    // Any thread: queues the text; kStop once Abort was pressed.
    std::int32_t onDecoderProgress(std::int32_t progress, const char* decoder, const char* port) override;

private:
    void onUpdate(CUpdateVantelStatusEvent& event);
};

wxDECLARE_EVENT(EVT_UPDATE_VANTEL_STATUS, CVantelStatusFrame::CUpdateVantelStatusEvent);

} // namespace halv
