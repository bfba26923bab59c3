#include "halv/EditGraphicElementDialog.h"

#include "halv/DialogKeys.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

namespace halv {

namespace {

// Whole seconds of a length, within the slider's int range.
int wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return seconds >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                              : int(seconds);
}

} // namespace

CEditGraphicElementDialog::CEditGraphicElementDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Edit element")
{
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Duration"), 0, wxALIGN_CENTER_VERTICAL);
    m_duration = new wxSlider(this, wxID_ANY, 1, 1, 120, wxDefaultPosition, wxSize(240, -1));
    m_duration->SetName("DurationSlider");
    grid->Add(m_duration, 1, wxEXPAND);
    m_durationLabel = new wxStaticText(this, wxID_ANY, "1s");
    grid->Add(m_durationLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, "Fade in and out"), 0, wxALIGN_CENTER_VERTICAL);
    m_fade = new wxSlider(this, wxID_ANY, 0, 0, 10, wxDefaultPosition, wxSize(240, -1));
    m_fade->SetName("FadeSlider");
    grid->Add(m_fade, 1, wxEXPAND);
    m_fadeLabel = new wxStaticText(this, wxID_ANY, "0s");
    grid->Add(m_fadeLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    m_maxLabel = new wxStaticText(this, wxID_ANY, formatTime(120));
    m_maxLabel->SetName("MaxDurationLabel");
    grid->Add(m_maxLabel, 0, wxALIGN_RIGHT);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    m_duration->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { updateLabels(); });
    m_fade->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { updateLabels(); });
}

wxString CEditGraphicElementDialog::formatTime(int seconds)
{
    if (seconds > 59) {
        const int rest = seconds % 60;
        return wxString::Format("%d:%s", seconds / 60,
                                rest > 9 ? wxString::Format("%d", rest) : wxString::Format("0%d", rest));
    }
    return wxString::Format("%ds", seconds);
}

void CEditGraphicElementDialog::setMaxDuration(double seconds)
{
    const int maximum = std::max(1, wholeSeconds(seconds));
    m_duration->SetRange(1, maximum);
    m_maxLabel->SetLabel(formatTime(maximum));
    updateLabels();
}

void CEditGraphicElementDialog::updateLabels()
{
    m_durationLabel->SetLabel(formatTime(m_duration->GetValue()));
    m_fadeLabel->SetLabel(formatTime(m_fade->GetValue()));
    Layout();
}

bool CEditGraphicElementDialog::edit(double& duration, double& fade)
{
    m_duration->SetValue(wholeSeconds(duration));
    m_fade->SetValue(wholeSeconds(fade));
    updateLabels();
    centreOverParent(this);
    if (ShowModal() != wxID_OK) {
        duration = -1;
        fade = -1;
        return false;
    }
    duration = m_duration->GetValue();
    fade = m_fade->GetValue();
    return true;
}

CEditTitleDialog::CEditTitleDialog(wxWindow* parent, const wxString& caption, const wxString& label)
    : wxDialog(parent, wxID_ANY, caption)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY, label);
    text->SetName("SecondTextLabel");
    column->Add(text, 0, wxALL, 10);
    m_edit = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
    m_edit->SetName("TitleEdit");
    column->Add(m_edit, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            if (m_edit->GetValue().Strip(wxString::both).empty()) {
                wxMessageBox("Please enter a title.", GetTitle(), wxOK | wxICON_ERROR, this);
                return;
            }
            event.Skip();
        },
        wxID_OK);
}

bool CEditTitleDialog::editTitle(wxString& text)
{
    m_edit->SetValue(text);
    Layout();
    centreOverParent(this);
    if (ShowModal() != wxID_OK)
        return false;
    text = m_edit->GetValue();
    return true;
}

} // namespace halv
