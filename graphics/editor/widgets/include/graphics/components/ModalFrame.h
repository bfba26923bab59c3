#pragma once

// A top-level frame that behaves like a dialog and can run modally: a nested
// event loop that disables the other top-level windows and returns a code,
// Escape, OK (5100), Cancel (5101) and Apply (5102) with validation and data
// transfer, and the keyboard focus given back after the run. Hiding the
// frame ends a running modal loop. GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

namespace graphics::components {

class CDialogModalData;

// The loop of one modal run.
class CModalEventLoop : public wxModalEventLoop {
public:
    CModalEventLoop(wxWindow* window, CDialogModalData* data);
    CDialogModalData* getData() const { return m_data; }

private:
    CDialogModalData* m_data;
};

// The state of one modal run; created with one reference.
class CDialogModalData : public orvo::CObject {
public:
    explicit CDialogModalData(wxWindow* window);

    // Stores the code and ends the run.
    void endModal(int code);
    // Ends the run, leaving the code. Asked while a loop nested inside it is
    // active, the run ends once its own loop is active again (exitIfEnded).
    void stopLoop();
    void exitIfEnded();
    int run();

    int getReturnCode() const { return m_returnCode; }
    bool isEnded() const { return m_ended; }

private:
    CModalEventLoop m_loop;
    int m_returnCode = -1;
    bool m_ended = false;
    bool m_running = false;
};

class CModalFrameModalData : public CDialogModalData {
public:
    using CDialogModalData::CDialogModalData;
};

class CModalFrame : public wxFrame {
public:
    // For two-step creation (XRC, derived frames loaded from XRC).
    CModalFrame();
    CModalFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~CModalFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxASCII_STR(wxFrameNameStr));

    // Hiding also ends a modal run (with the code left as it is, -1 unless
    // endModal set one).
    bool Show(bool show = true) override;
    // Deferred deletion; hides at once. During a modal run the deletion is
    // scheduled after ShowModal has returned.
    bool Destroy() override;

    // Shows the frame and runs it modally; the run's code.
    virtual int ShowModal();
    // True only while ShowModal runs.
    virtual bool IsModal() const;
    // Runs the current modal data's loop.
    virtual int runModalLoop();

    // Closes; unless vetoed, ends the modal run with the code.
    bool closeModal(int code);
    // Clicks an enabled, shown descendant button of that id.
    bool pressButton(int id);

    int getAffirmativeId() const { return m_affirmativeId; }
    int getEscapeId() const { return m_escapeId; }

protected:
    void onButton(wxCommandEvent& event);
    void onChar(wxKeyEvent& event);

private:
    void init();
    void endWith(int code);

    orvo::P<CModalFrameModalData> m_modalData;
    wxWindow* m_focusToRestore = nullptr;
    int m_affirmativeId = wxID_OK;
    int m_escapeId = wxID_CANCEL;
    bool m_showingModally = false;
    bool m_destroyAfterRun = false;

    wxDECLARE_DYNAMIC_CLASS(CModalFrame);
    wxDECLARE_EVENT_TABLE();
};

// Creates "wxFrame" objects with the subclass "CModalFrame".
class CModalFrameXmlHandler : public wxXmlResourceHandler {
public:
    CModalFrameXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CModalFrameXmlHandler);
};

} // namespace graphics::components
