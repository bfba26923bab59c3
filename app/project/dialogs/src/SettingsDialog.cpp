/*
 * Lets the user edit the application's default durations, safe-zone display, autosave interval and
 * hardware support in a modal window. The constructor loads the window from its XRC resource,
 * fills in the fixed texts and connects the handlers; run() then copies the application's values
 * into the controls, shows the window and copies them back only after OK. Between those steps the
 * controls themselves hold the edited state and are looked up by name when needed, so the names
 * here must match the resource. The slider handlers only refresh the labels that show the current
 * seconds.
 */
#include "halv/SettingsDialog.h"

#include "halv/DialogResources.h"

#include "halv/DialogKeys.h"
#include "halv/HalvernApp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace halv {

namespace {

using projectdialogs::control;
using projectdialogs::localized;

wxString seconds(int value)
{
    return wxString::Format("%ds", value);
}

// Whole seconds cut toward zero, then held inside the slider's range (a
// value that is no number shows the minimum).
int sliderValueFor(const wxSlider* slider, double value)
{
    // The limits are compared as doubles so that the clamping happens before the cast; converting
    // a huge double such as 1e300 to int first would be undefined.
    const double low = slider->GetMin();
    const double high = slider->GetMax();
    // NaN compares false with both limits and would slip through to the cast, so it is replaced
    // first. With a range of 1 to 120, 7.9 becomes 7 and 0.4 becomes 0, which is then raised to 1.
    double whole = std::isnan(value) ? low : std::trunc(value);
    if (whole < low) {
        whole = low;
    }
    if (whole > high) {
        whole = high;
    }
    return int(whole);
}

// Pasted text passes the character filter: anything but digits is 0 (off);
// a number beyond the setting's range keeps its largest value.
std::int32_t minutesFrom(const wxString& text)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (text.empty()) {
        return 0;
    }
    std::int64_t value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        // Capping after each digit keeps the value at or below the 32-bit maximum, so the next
        // multiplication by ten fits in 64 bits however long the text is. "007" gives 7.
        value = std::min(value * 10 + std::int64_t(c.GetValue() - '0'), kLargest);
    }
    return std::int32_t(value);
}

// Reads the position back from the slider, so the label cannot disagree with the value that run()
// later stores.
void showValue(wxWindow* dialog, const char* slider, const char* label)
{
    control<wxStaticText>(dialog, label)->SetLabel(seconds(control<wxSlider>(dialog, slider)->GetValue()));
}

} // namespace

CSettingsDialog::CSettingsDialog(wxWindow* parent)
{
    // LoadDialog fills in this already constructed object. The lookups below need the children it
    // creates, so the result is checked before the first of them.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.SettingsDialog")) {
        projectdialogs::missingResource("halv.SettingsDialog");
    }
    // The end labels are written from each slider's own limits, so a range changed in the resource
    // shows up here without a code change.
    const struct {
        const char* slider;
        const char* minLabel;
        const char* maxLabel;
    } ranges[] = {
        {"DurationSlider", "MinDurationLabel", "MaxDurationLabel"},
        {"FadeSlider", "MinFadeLabel", "MaxFadeLabel"},
        {"PictureSlider", "MinPictureLabel", "MaxPictureLabel"},
    };
    for (const auto& range : ranges) {
        auto* slider = control<wxSlider>(this, range.slider);
        control<wxStaticText>(this, range.minLabel)->SetLabel(seconds(slider->GetMin()));
        control<wxStaticText>(this, range.maxLabel)->SetLabel(seconds(slider->GetMax()));
    }

    control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(localized("halv.CSettingsDialog.title1", "Settings"));
    auto* second = control<wxStaticText>(this, "SecondTextLabel");
    second->SetLabel(
        localized("halv.CSettingsDialog.title2",
                  "In this window you can modify the default durations for the graphical elements "
                  "like subtitles or images. These settings are only default values for creating a "
                  "new element."));
    // The panel gets its width from this layout, and Wrap() then breaks the text already set in
    // the label to that width less 40 pixels. A panel 500 wide wraps at 460.
    Layout();
    second->Wrap(control<wxPanel>(this, "TopStatusPanel")->GetSize().x - 40);

    const wxString autosave =
        localized("halv.CSettingsDialog.autosaveeveryminute", "Autosave every %MINUTES% minutes");
    auto* every = control<wxStaticText>(this, "AutoSaveEveryLabel");
    auto* minutes = control<wxStaticText>(this, "AutoSaveMinutesLabel");
    // The text is split around its placeholder, which a translation may put anywhere. In the
    // English text it is found at 15, so the first label gets "Autosave every " and the second
    // starts at 15 + 9 = 24 with " minutes". Without a placeholder the first label takes the whole
    // text.
    const int at = autosave.Find("%MINUTES%");
    if (at == wxNOT_FOUND) {
        every->SetLabel(autosave);
        minutes->SetLabel(wxString());
    } else {
        every->SetLabel(autosave.Left(at));
        minutes->SetLabel(autosave.Mid(at + wxString("%MINUTES%").length()));
    }
    every->GetParent()->Layout();

    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_halvern_settings.png"));

    control<wxButton>(this, "OkButton")->Bind(wxEVT_BUTTON, &CSettingsDialog::onOkButton, this);
    control<wxButton>(this, "AbortButton")->Bind(wxEVT_BUTTON, &CSettingsDialog::onAbortButton, this);
    closeOnEscape(this, control<wxButton>(this, "AbortButton"));
    control<wxButton>(this, "HelpButton")->Bind(wxEVT_BUTTON, &CSettingsDialog::onHelpButton, this);
    // The label beside the safe-zone box answers clicks with nothing.
    control<wxWindow>(this, "SafeZoneLabel")->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});
    for (const char* name : {"AutosaveMinutesEdit", "m_staticText831", "m_staticText130"}) {
        // The handler works out the enabled state afresh on each update event, so the check box
        // needs no click handler of its own.
        control<wxWindow>(this, name)
            ->Bind(wxEVT_UPDATE_UI, &CSettingsDialog::onUpdateAutosaveControls, this);
    }
    // A slider reports dragging, keys and page steps as different event types; binding them all
    // keeps the label in step with each kind of movement.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        control<wxSlider>(this, "DurationSlider")->Bind(type, &CSettingsDialog::onDurationSlider, this);
        control<wxSlider>(this, "FadeSlider")->Bind(type, &CSettingsDialog::onFadeSlider, this);
        control<wxSlider>(this, "PictureSlider")->Bind(type, &CSettingsDialog::onPictureSlider, this);
    }
}

CSettingsDialog::~CSettingsDialog() = default;

bool CSettingsDialog::run()
{
    // The picture length is not edited here: the dialog closes up over it.
    control<wxPanel>(this, "PictureDurationPanel")->Hide();
    // Hidden windows take no room in a sizer, so the panel must be hidden before the size is
    // fitted, and centring must follow because it uses the final size.
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
    }
    Layout();
    CentreOnParent(wxBOTH);

    const orvo::P<CHalvernApp>& app = getApp();
    control<wxCheckBox>(this, "SafeZoneCheckBox")->SetValue(app->getDisplaySafeZone());
    const std::int32_t interval = app->getAutosaveInterval();
    auto* autosave = control<wxCheckBox>(this, "AutoSafeCheckbox");
    autosave->SetValue(interval > 0);
    auto* edit = control<wxTextCtrl>(this, "AutosaveMinutesEdit");
    // SetValidator() keeps its own copy, so a local validator is enough. It filters typed
    // characters only.
    wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
    digits.SetCharIncludes("0123456789");
    edit->SetValidator(digits);
    // When autosave is off the field offers 5, which is what gets stored if the user just checks
    // the box and presses OK.
    edit->ChangeValue(autosave->IsChecked() ? wxString::Format("%d", interval) : wxString("5"));
    // Setting a slider from code sends no scroll event, so showSliderValues() has to follow this
    // call or the labels would keep their old text.
    initSliders();
    auto* hardware = control<wxCheckBox>(this, "HardwareSupportCheckBox");
    hardware->SetValue(app->getHardwareSupport());
    showSliderValues();
    // Runs the update handlers now, so the autosave field has the right enabled state before the
    // window first appears.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);

    // Nothing has been written to the application up to here, so leaving by any way other than OK
    // discards the edits.
    if (ShowModal() != wxID_OK) {
        return false;
    }

    app->setGlobalElementDuration(control<wxSlider>(this, "DurationSlider")->GetValue());
    app->setGlobalFadeInOutDuration(control<wxSlider>(this, "FadeSlider")->GetValue());
    app->setDisplaySafeZone(control<wxCheckBox>(this, "SafeZoneCheckBox")->IsChecked());
    app->setAutosaveInterval(autosave->IsChecked() ? minutesFrom(edit->GetValue()) : 0);

    // The comparison must come before setHardwareSupport(), which would make both sides equal and
    // suppress the notice.
    if (hardware->IsChecked() != app->getHardwareSupport()) {
        wxMessageDialog notice(
            this,
            localized("halv.CSettingsDialog.hardware.message",
                      "In order to apply the graphics hardware settings, you have to restart the programm."),
            localized("halv.CSettingsDialog.hardware.caption", "Information"),
            wxOK | wxICON_INFORMATION | wxCENTRE);
        notice.ShowModal();
    }
    app->setHardwareSupport(hardware->IsChecked());
    return true;
}

void CSettingsDialog::initSliders()
{
    const orvo::P<CHalvernApp>& app = getApp();
    auto* duration = control<wxSlider>(this, "DurationSlider");
    duration->SetValue(sliderValueFor(duration, app->getGlobalElementDuration()));
    auto* fade = control<wxSlider>(this, "FadeSlider");
    fade->SetValue(sliderValueFor(fade, app->getGlobalFadeInOutDuration()));
    auto* picture = control<wxSlider>(this, "PictureSlider");
    // This slider sits on the panel that run() hides, and its value is not stored; 0 is merely
    // moved into its range.
    picture->SetValue(sliderValueFor(picture, 0));
}

void CSettingsDialog::showSliderValues()
{
    showValue(this, "DurationSlider", "CurDurationLabel");
    showValue(this, "FadeSlider", "CurFadeLabel");
    showValue(this, "PictureSlider", "CurPictureLabel");
}

void CSettingsDialog::onOkButton(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void CSettingsDialog::onAbortButton(wxCommandEvent&)
{
    // Any code other than wxID_OK makes run() return false.
    EndModal(wxID_ABORT);
}

void CSettingsDialog::onHelpButton(wxCommandEvent&)
{
    getApp()->showHelpTopic("halv_CSettingsDialog");
}

void CSettingsDialog::onUpdateAutosaveControls(wxUpdateUIEvent& event)
{
    // The one handler serves the field and two labels; the event applies the state to whichever of
    // them it was sent for.
    event.Enable(control<wxCheckBox>(this, "AutoSafeCheckbox")->IsChecked());
}

void CSettingsDialog::onDurationSlider(wxScrollEvent&)
{
    showValue(this, "DurationSlider", "CurDurationLabel");
}

void CSettingsDialog::onFadeSlider(wxScrollEvent&)
{
    showValue(this, "FadeSlider", "CurFadeLabel");
}

void CSettingsDialog::onPictureSlider(wxScrollEvent&)
{
    showValue(this, "PictureSlider", "CurPictureLabel");
}

} // namespace halv
