/*
 * Provides two progress windows, a dialog and a frame, built from one shared layout of picture,
 * text, gauge and abort button. The base classes create the layout and connect the button; the
 * derived ones then decide which controls are visible and take values and texts from the caller.
 * Pressing Abort only sets a signal and closes nothing, so whoever runs the work has to react to
 * it. The dialog also disables the application's other windows while it is shown, which the frame
 * does not do.
 */
#include "common/dialog/wx/StatusDialog.h"

#include "wxutil/LocaleManager.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace common::dialog::wx {

namespace {

const wxString& translate(const char* text)
{
    return *halv::localeManager()->translate(text, nullptr);
}

// The layout both bases share.
void buildStatusLayout(wxWindow* window, StatusControls& controls)
{
    // Default sizes on both sides mean no minimum and no maximum.
    window->SetSizeHints(wxDefaultSize, wxDefaultSize);
    window->SetBackgroundColour(wxColour(255, 255, 255));
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    // Controls are owned by the window and sizers by their parent sizer or, for the outermost, by
    // the window, so nothing here is deleted by hand.
    controls.statusBitmap = new wxStaticBitmap(window, wxID_ANY, wxNullBitmap);
    statusRow->Add(controls.statusBitmap, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    controls.statusLabel =
        new wxStaticText(window, wxID_ANY, translate("$-$StatusLabel"), wxDefaultPosition, wxDefaultSize, 0);
    controls.statusLabel->Wrap(-1);
    controls.statusLabel->SetBackgroundColour(wxColour(255, 255, 255));
    statusRow->Add(controls.statusLabel, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    main->Add(statusRow, 1, wxEXPAND, 5);

    controls.gauge = new wxGauge(window, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 20), wxGA_HORIZONTAL);
    controls.gauge->SetValue(0);
    controls.gauge->SetBackgroundColour(wxColour(255, 255, 255));
    main->Add(controls.gauge, 0, wxEXPAND | wxALL, 5);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    // Equal stretching spacers on both sides keep the button in the middle.
    buttonRow->Add(0, 0, 1, wxEXPAND, 5);
    controls.abortButton = new wxButton(window, wxID_ANY, translate("Abort"));
    // Stays disabled until setUpStatus decides whether the work can be aborted.
    controls.abortButton->Enable(false);
    buttonRow->Add(controls.abortButton, 0, wxALL, 5);
    buttonRow->Add(0, 0, 1, wxEXPAND, 5);
    main->Add(buttonRow, 1, wxEXPAND, 5);

    window->SetSizer(main);
    window->Layout();
}

// What the callers' windows do after the layout.
void setUpStatus(wxTopLevelWindow* window, StatusControls& controls, bool showGauge, bool abortable,
                 orvo::P<orvo::ISignal>& abortSignal)
{
    window->CentreOnParent(wxBOTH);
    controls.gauge->Show(showGauge);
    controls.abortButton->Enable(abortable);
    controls.abortButton->Show(abortable);
    controls.statusBitmap->Hide();
    // The signal exists only for abortable windows, which is why the abort handlers test it first.
    if (abortable)
        abortSignal = orvo::createSignal();
    // Laid out a second time because hidden controls take no room in a sizer.
    window->Layout();
}

} // namespace

CStatusDialogBase::CStatusDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    buildStatusLayout(this, m_controls);
    m_controls.abortButton->Bind(wxEVT_BUTTON, &CStatusDialogBase::OnAbort, this);
}

CStatusDialogBase::~CStatusDialogBase()
{
    // The button is a child and is deleted later by the window's own destructor. It is therefore
    // still valid here, and without this step it would keep a handler into an object already
    // partly destroyed.
    m_controls.abortButton->Unbind(wxEVT_BUTTON, &CStatusDialogBase::OnAbort, this);
}

CStatusFrameBase::CStatusFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    buildStatusLayout(this, m_controls);
    m_controls.abortButton->Bind(wxEVT_BUTTON, &CStatusFrameBase::OnAbort, this);
}

CStatusFrameBase::~CStatusFrameBase()
{
    m_controls.abortButton->Unbind(wxEVT_BUTTON, &CStatusFrameBase::OnAbort, this);
}

CStatusDialog::CStatusDialog(wxWindow* parent, bool showGauge, bool abortable)
    : CStatusDialogBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(278, 99), 0)
{
    setUpStatus(this, m_controls, showGauge, abortable, m_abortSignal);
}

CStatusDialog::~CStatusDialog()
{
    // The other windows become usable again before this one goes.
    m_disabler.reset();
}

bool CStatusDialog::Show(bool show)
{
    if (show) {
        // A repeated Show(true) keeps the existing disabler. This dialog is exempt from it, so its
        // Abort button can still be pressed.
        if (!m_disabler)
            m_disabler = std::make_unique<wxWindowDisabler>(this);
    } else {
        // Enabled again before this window disappears, so that the system can activate one of the
        // application's windows instead of another program's.
        m_disabler.reset();
    }
    return CStatusDialogBase::Show(show);
}

// Begins a new stretch of work: the bar goes back to 0 and appears even if the constructor hid it.
void CStatusDialog::setRange(int range)
{
    m_controls.gauge->SetRange(range);
    m_controls.gauge->SetValue(0);
    m_controls.gauge->Show();
}

void CStatusDialog::setValue(int value)
{
    m_controls.gauge->SetValue(value);
}

void CStatusDialog::setStatusText(const wxString& text)
{
    m_controls.statusLabel->SetLabel(text);
    // The new text may need a different amount of room.
    Layout();
}

// The dialog stays open after this; the signal is all that the work gets to know.
void CStatusDialog::OnAbort(wxCommandEvent&)
{
    if (m_abortSignal)
        m_abortSignal->set();
}

// Floats above its parent and has no taskbar entry, but leaves the other windows usable.
CStatusFrame::CStatusFrame(wxWindow* parent, bool showGauge, bool abortable)
    : CStatusFrameBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(235, 101),
                       wxTAB_TRAVERSAL | wxSTAY_ON_TOP | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW |
                           wxFRAME_NO_TASKBAR)
{
    setUpStatus(this, m_controls, showGauge, abortable, m_abortSignal);
}

void CStatusFrame::setRangeAndShow(int range)
{
    m_controls.gauge->SetRange(range);
    m_controls.gauge->SetValue(0);
    m_controls.gauge->Show();
}

void CStatusFrame::setValue(int value)
{
    m_controls.gauge->SetValue(value);
}

void CStatusFrame::setStatusText(const wxString& text)
{
    m_controls.statusLabel->SetLabel(text);
    Layout();
}

void CStatusFrame::setStatusBitmap(const wxBitmap& bitmap)
{
    m_controls.statusBitmap->SetBitmap(bitmap);
    // The constructor hides the picture, so the first one set has to make it visible and Layout
    // has to give it room.
    m_controls.statusBitmap->Show();
    Layout();
}

void CStatusFrame::OnAbort(wxCommandEvent&)
{
    if (m_abortSignal)
        m_abortSignal->set();
}

} // namespace common::dialog::wx
