/*
 * Two small modal dialogs that edit values passed by reference: one sets the display and fade time
 * of a subtitle element with sliders in whole seconds, the other a title text. Each constructor
 * loads its layout and connects the buttons, and edit or editTitle then presets the controls, runs
 * the dialog and copies the result out on OK. In the first dialog, slider events of many kinds
 * meet in one handler per slider, which compares with the last shown value before it renews the
 * label.
 */
#include "halv/EditGraphicElementDialog.h"

#include "halv/DialogKeys.h"
#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <limits>

namespace halv {

using projectdialogs::control;
using projectdialogs::localized;

namespace {

// Whole seconds of a length, truncated, within the slider's int range.
int wholeSeconds(double seconds)
{
    // Infinity and NaN give 0, like negative lengths. The upper bound is tested before the cast
    // because converting a double outside the int range is undefined; 12.9 becomes 12.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return seconds >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                              : int(seconds);
}

void loadDialog(wxDialog* dialog, wxWindow* parent, const char* name)
{
    if (!wxXmlResource::Get()->LoadDialog(dialog, parent, name))
        projectdialogs::missingResource(name);
}

void setLabel(const wxWindow* dialog, const char* name, const wxString& text)
{
    control<wxStaticText>(dialog, name)->SetLabel(text);
}

// Connects every scroll type to one handler, so dragging, keys and clicks all update the label.
// `dialog` must outlive the slider's events, which holds for a child of that dialog.
void bindScrolling(wxSlider* slider, void (CEditGraphicElementDialog::*handler)(wxScrollEvent&),
                   CEditGraphicElementDialog* dialog)
{
    for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                             wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        slider->Bind(type, handler, dialog);
    // The toolkit does not send every scroll type reliably; the slider's own
    // change event runs the same handler (which acts once per value).
    slider->Bind(wxEVT_SLIDER, [slider, handler, dialog](wxCommandEvent& event) {
        // The handler expects a scroll event, so the slider's command event is repackaged with the
        // same id and position.
        wxScrollEvent scroll(wxEVT_SCROLL_CHANGED, slider->GetId(), event.GetInt(), wxHORIZONTAL);
        scroll.SetEventObject(slider);
        (dialog->*handler)(scroll);
        event.Skip();
    });
}

} // namespace

CEditGraphicElementDialog::CEditGraphicElementDialog(wxWindow* parent)
{
    loadDialog(this, parent, "halv.EditGraphicElementDialog");
    m_duration = control<wxSlider>(this, "DurationSlider");
    m_fade = control<wxSlider>(this, "FadeInOutSlider");
    // The limits come from the sliders in the resource, so the captions follow when those are
    // changed; only the maximum duration is replaced later, by setMaxDuration.
    setLabel(this, "MinDurationLabel", wxString::Format("%ds", m_duration->GetMin()));
    setLabel(this, "MaxDurationLabel", formatTime(m_duration->GetMax()));
    setLabel(this, "MinFadeInOutLabel", wxString::Format("%ds", m_fade->GetMin()));
    setLabel(this, "MaxFadeInOutLabel", wxString::Format("%ds", m_fade->GetMax()));
    setLabel(this, "FirstTextLabel",
             localized("halv.CEditGraphicElementDialog.editsubtitle", "Subtitle element"));
    setLabel(this, "SecondTextLabel",
             localized("halv.CEditGraphicElementDialog.editsubtitle.description",
                       "In this dialog you can edit the display times of a subtitle element."));
    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_edit_graphical_element.png"));

    bindScrolling(m_duration, &CEditGraphicElementDialog::onDurationScroll, this);
    bindScrolling(m_fade, &CEditGraphicElementDialog::onFadeScroll, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, XRCID("OkButton"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ABORT); }, XRCID("AbortButton"));
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) { getApp()->showHelpTopic("halv_CEditGraphicElementDialog"); },
        XRCID("HelpButton"));
    closeOnEscape(this, FindWindow(XRCID("AbortButton")));
    // Fills the current-value labels before Fit, so that the dialog is sized with their text.
    updateDurationLabel();
    updateFadeLabel();
    Fit();
}

// Up to 59 the result is seconds, as in "59s"; from 60 on it is minutes and two-digit seconds: 125
// gives 2 and a rest of 5, shown as "2:05". Hours are not split off, so 3600 becomes "60:00".
wxString CEditGraphicElementDialog::formatTime(int seconds)
{
    if (seconds > 59) {
        const int rest = seconds % 60;
        return wxString::Format("%d:%s", seconds / 60,
                                rest > 9 ? wxString::Format("%d", rest) : wxString::Format("0%d", rest));
    }
    return wxString::Format("%ds", seconds);
}

// To be called before edit, because the slider can only take a preset within its range. The
// current label is renewed too, since its text depends on the maximum: 30 reads "Until end of
// video" with a maximum of 30 but "30s" with 60.
void CEditGraphicElementDialog::setMaxDuration(double seconds)
{
    // A range wx refuses (maximum below the minimum) keeps the minimum.
    const int maximum = std::max(m_duration->GetMin(), wholeSeconds(seconds));
    m_duration->SetMax(maximum);
    setLabel(this, "MaxDurationLabel", formatTime(maximum));
    updateDurationLabel();
}

// One movement can arrive as several events; after the first, value and maximum equal the shown
// ones and the layout is not repeated. The event is skipped so that other handlers still get it.
void CEditGraphicElementDialog::onDurationScroll(wxScrollEvent& event)
{
    if (m_duration->GetValue() != m_shownDuration || m_duration->GetMax() != m_shownDurationMax)
        updateDurationLabel();
    event.Skip();
}

void CEditGraphicElementDialog::onFadeScroll(wxScrollEvent& event)
{
    if (m_fade->GetValue() != m_shownFade)
        updateFadeLabel();
    event.Skip();
}

// Remembers what is shown for the comparison in onDurationScroll. The slider's right end stands
// for the rest of the video and is shown as text instead of a time.
void CEditGraphicElementDialog::updateDurationLabel()
{
    const int value = m_duration->GetValue();
    m_shownDuration = value;
    m_shownDurationMax = m_duration->GetMax();
    setLabel(this, "CurDurationLabel",
             value == m_duration->GetMax()
                 ? localized("halv.CEditGraphicElementDialog.untilendofvideo", "Until end of video")
                 : formatTime(value));
    Layout();
}

// The lowest position reads as no fading. The new text can have another width, hence the layout.
void CEditGraphicElementDialog::updateFadeLabel()
{
    const int value = m_fade->GetValue();
    m_shownFade = value;
    setLabel(this, "CurFadeInOutLabel",
             value == m_fade->GetMin() ? localized("halv.CEditGraphicElementDialog.nofade", "no fading")
                                       : formatTime(value));
    Layout();
}

// On OK both values come back as whole seconds, so 12.9 returns as 12 even if nothing was moved.
// Otherwise both are set to -1 and the caller's values are lost, so the result has to be checked
// before they are used.
bool CEditGraphicElementDialog::edit(double& duration, double& fade)
{
    m_duration->SetValue(wholeSeconds(duration));
    m_fade->SetValue(wholeSeconds(fade));
    // Setting a slider from code sends no event, so the labels are renewed by hand.
    updateDurationLabel();
    updateFadeLabel();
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

CEditTitleDialog::CEditTitleDialog(wxWindow* parent, const wxString& caption, const wxString& description)
{
    loadDialog(this, parent, "halv.EditTitleDialog");
    m_edit = control<wxTextCtrl>(this, "TitleEdit");
    SetTitle(caption);
    setLabel(this, "FirstTextLabel", caption);
    setLabel(this, "SecondTextLabel", description);
    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_edit_title.png"));
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Returning without EndModal keeps the dialog open for another try; only a text of
            // length zero is refused.
            if (m_edit->GetValue().empty()) {
                wxMessageBox(localized("halv.CEditTitleDialog.notitle.message", "Please enter a title"),
                             localized("halv.CEditTitleDialog.notitle.title", "Missing title"),
                             wxOK | wxICON_ERROR, this);
                return;
            }
            EndModal(wxID_OK);
        },
        XRCID("OkButton"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, XRCID("CancelButton"));
    closeOnEscape(this, FindWindow(XRCID("CancelButton")));
}

// After a cancel `text` keeps its old content, unlike the values passed to
// CEditGraphicElementDialog::edit. After OK it is never empty, because the OK handler refuses
// that.
bool CEditTitleDialog::editTitle(wxString& text)
{
    m_edit->SetValue(text);
    Fit();
    Layout();
    centreOverParent(this);
    if (ShowModal() != wxID_OK)
        return false;
    text = m_edit->GetValue();
    return true;
}

} // namespace halv
