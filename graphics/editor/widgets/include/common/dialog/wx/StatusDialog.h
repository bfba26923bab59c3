#pragma once

// Two small progress windows for work that the GUI thread does in a loop
// while it keeps processing events: a borderless dialog that disables the
// other windows while it is shown, and a floating tool frame. Both show a
// status text, optionally a gauge and an Abort button, which sets a signal
// that the working loop polls (the signal may be read on any thread). GUI
// thread.

#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"

#include <wx/dialog.h>
#include <wx/frame.h>

#include <memory>

class wxButton;
class wxGauge;
class wxStaticBitmap;
class wxStaticText;
class wxWindowDisabler;

namespace common::dialog::wx {

// The controls both layouts hold, in this order.
struct StatusControls {
    wxStaticBitmap* statusBitmap = nullptr;
    wxStaticText* statusLabel = nullptr;
    wxGauge* gauge = nullptr;
    wxButton* abortButton = nullptr;
};

// Layout only: builds the controls; OnAbort skips by default.
class CStatusDialogBase : public wxDialog {
public:
    CStatusDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
    ~CStatusDialogBase() override;

protected:
    virtual void OnAbort(wxCommandEvent& event) { event.Skip(); }

    StatusControls m_controls;
};

class CStatusFrameBase : public wxFrame {
public:
    CStatusFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style);
    ~CStatusFrameBase() override;

protected:
    virtual void OnAbort(wxCommandEvent& event) { event.Skip(); }

    StatusControls m_controls;
};

class CStatusDialog : public CStatusDialogBase {
public:
    CStatusDialog(wxWindow* parent, bool showGauge, bool abortable);
    ~CStatusDialog() override;

    // Showing disables every other top-level window (once); hiding enables
    // them again.
    bool Show(bool show = true) override;
    void setRange(int range);
    void setValue(int value);
    void setStatusText(const wxString& text);
    // Null when the dialog is not abortable.
    orvo::P<orvo::ISignal> getAbortSignal() const { return m_abortSignal; }

    const StatusControls& getControls() const { return m_controls; }

protected:
    void OnAbort(wxCommandEvent& event) override;

private:
    std::unique_ptr<wxWindowDisabler> m_disabler;
    orvo::P<orvo::ISignal> m_abortSignal;
};

class CStatusFrame : public CStatusFrameBase {
public:
    CStatusFrame(wxWindow* parent, bool showGauge, bool abortable);

    // Range and value 0, gauge shown; the caller shows the frame.
    void setRangeAndShow(int range);
    void setValue(int value);
    void setStatusText(const wxString& text);
    void setStatusBitmap(const wxBitmap& bitmap);
    orvo::P<orvo::ISignal> getAbortSignal() const { return m_abortSignal; }

    const StatusControls& getControls() const { return m_controls; }

protected:
    void OnAbort(wxCommandEvent& event) override;

private:
    orvo::P<orvo::ISignal> m_abortSignal;
};

} // namespace common::dialog::wx
