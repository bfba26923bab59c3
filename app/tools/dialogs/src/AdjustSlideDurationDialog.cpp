/*
 * Edits a slideshow's timing, transition and background settings in one modal dialog. The
 * constructor builds and wires the controls; setSlideDuration copies a settings object into
 * members and controls, runs the dialog and writes back only after OK, so a cancelled run leaves
 * the settings as they were. Durations come either from two sliders (manual) or from spreading the
 * looped music over the pictures (automatic), and m_automatic, the check box and the enabled panel
 * have to change together. m_rows runs parallel to the transition list, and m_overlayIcon follows
 * the chosen row for the icon painted over the preview.
 */
#include "halv/AdjustSlideDurationDialog.h"

#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/DialogResources.h"
#include "halv/ErrorReports.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffects.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "vantel/wx/preview/OverlayPreviewPanel.h"
#include "wxutil/WxUtil.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include <cmath>

namespace halv {

using projectdialogs::control;
using projectdialogs::localized;

namespace {

// The range check on OK and its message both read these two limits, so the text follows when a
// limit changes.
constexpr int kMinLoops = 1;
constexpr int kMaxLoops = 500;

// Slider units to seconds: tenths, in single precision.
double tenths(int value)
{
    return double(float(value) / 10.0f);
}

wxString oneDecimal(double value)
{
    return wxString::Format("%1.1f", value);
}

template <class T> T* find(const wxWindow* dialog, const char* name)
{
    return control<T>(dialog, name);
}

} // namespace

// With a music manager its total duration counts and musicLength is ignored; musicLength is used
// only when `music` is null. The manager is kept because music can be added while the dialog is
// open, and onCheckBoxAutoLength then reads the length again.
CAdjustSlideDurationDialog::CAdjustSlideDurationDialog(wxWindow* parent, const orvo::P<CMusicManager>& music,
                                                       double musicLength, std::int32_t pictureCount)
    : m_music(music), m_musicLength(float(music ? music->getTotalDuration() : musicLength)),
      m_pictureCount(pictureCount)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.AdjustSlideDurationDialog"))
        projectdialogs::missingResource("halv.AdjustSlideDurationDialog");
    find<wxRadioButton>(this, "GenerateColorRadioButton")->SetValue(true);
    // Hidden from the user but still in use: setSlideDuration stores the Ken Burns flag in it and
    // reads it back on OK, so the flag passes through unchanged. The control must therefore stay
    // in the resource.
    find<wxCheckBox>(this, "CheckBoxKenBurns")->Hide();
    auto* kenBurns = find<wxChoice>(this, "KenBurnsComboBox");
    // Appended in the order of the type values, because setSlideDuration uses the type itself as
    // the index of the entry and takes the selection back as the type.
    for (std::int32_t type = kKenBurnsNone; type <= kKenBurnsRandom; ++type)
        kenBurns->Append(kenBurnsEffectTypeCaption(type));
    kenBurns->SetSelection(0);
    find<wxStaticText>(this, "StaticProportionShort")
        ->SetLabel(localized("halv.CAdjustSlideDurationDialog.PercentShort", "Short"));
    find<wxStaticText>(this, "StaticProportionLong")
        ->SetLabel(localized("halv.CAdjustSlideDurationDialog.PercentLong", "Long"));
    // F1 carries the Help button's id, so the key and the button lead to the same handler.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, XRCID("HelpButton"));
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    // Digits only, so no sign or decimal point can be typed; an empty or very large entry is still
    // possible and is dealt with in onLoopCountText.
    find<wxTextCtrl>(this, "TextControlMusicLoopcount")->SetValidator(wxTextValidator(wxFILTER_DIGITS));

    auto* container = find<wxWindow>(this, "PreviewPanel");
    m_preview = new vantel::wx::preview::CwxOverlayPreviewPanel(container, wxID_ANY);
    m_preview->close(false);
    m_preview->setBorderWidth(2);
    m_preview->setOverlayAlwaysShown(true);
    m_preview->setFrameDropEnabled(false);
    // From here on the panel holds a pointer to this object and calls its paint method; the
    // destructor takes the pointer back.
    m_preview->setOverlayPainterListener(this);
    m_preview->setAspectRatio(16.0 / 9.0);
    // The placeholder from the resource may come without a sizer, and without one the preview
    // would not grow with it.
    if (!container->GetSizer())
        container->SetSizer(new wxBoxSizer(wxVERTICAL));
    container->GetSizer()->Add(m_preview, 1, wxEXPAND, 0);

    // Fills m_rows, which selectTransition searches later, so it has to run before
    // setSlideDuration.
    fillTransitionList();
    // The captions of the slider ends are fixed text in seconds. They have to agree with the
    // slider ranges in tenths: 0 to 50 just below for the transition, 10 to 100 in
    // setSlideDuration for the picture.
    find<wxStaticText>(this, "StaticTransitionRangeMin")->SetLabel(wxString::Format("%1.0f", 0.0));
    find<wxStaticText>(this, "StaticTransitionRangeMax")->SetLabel(wxString::Format("%1.0f", 5.0));
    find<wxStaticText>(this, "StaticPictureRangeMin")->SetLabel(wxString::Format("%1.0f", 1.0));
    find<wxStaticText>(this, "StaticPictureRangeMax")->SetLabel(wxString::Format("%1.0f", 10.0));
    auto* transition = find<wxSlider>(this, "TransitionLengthSlider");
    transition->SetTickFreq(10);
    transition->SetRange(0, 50);
    find<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(localized("halv.CAdjustSlideDurationDialog.title1", "Transition settings"));
    find<wxStaticText>(this, "SecondTextLabel")
        ->SetLabel(localized("halv.CAdjustSlideDurationDialog.title2",
                             "Specify the durations manually or let the program automatically adapt them "
                             "to the length of the music."));
    find<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_slideshow_settings.png"));

    Bind(wxEVT_BUTTON, &CAdjustSlideDurationDialog::onOk, this, XRCID("OKButton"));
    // Any result other than wxID_OK counts as cancelled in setSlideDuration, so wxID_ABORT writes
    // nothing back.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ABORT); }, XRCID("CancelButton"));
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) { getApp()->showHelpTopic("halv_CAdjustSlideDurationDialog"); },
        XRCID("HelpButton"));
    Bind(wxEVT_BUTTON, &CAdjustSlideDurationDialog::onSelectRandomTransitionButton, this,
         XRCID("SelectRandomTransitionButton"));
    Bind(wxEVT_BUTTON, &CAdjustSlideDurationDialog::onSelectColorButton, this, XRCID("SelectColorButton"));
    Bind(wxEVT_TEXT, &CAdjustSlideDurationDialog::onLoopCountText, this, XRCID("TextControlMusicLoopcount"));
    // One handler serves the three sliders and tells them apart by the event's id.
    for (const char* name : {"TransitionLengthSlider", "PictureLengthSlider", "ProportionSlider"})
        Bind(wxEVT_SLIDER, &CAdjustSlideDurationDialog::onSlider, this, XRCID(name));
    Bind(wxEVT_CHECKBOX, &CAdjustSlideDurationDialog::onCheckBoxAutoLength, this,
         XRCID("CheckBoxAutoLength"));
    Bind(wxEVT_CHECKBOX, &CAdjustSlideDurationDialog::onRandomTransitionCheckbox, this,
         XRCID("RandomTransitionCheckbox"));
    Bind(wxEVT_LISTBOX, &CAdjustSlideDurationDialog::onTransitionSelected, this, XRCID("TransitionListbox"));
    // Skipped after the layout so that the toolkit's own size handling still runs.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Layout();
        event.Skip();
    });
    // The update events ask these two for the current check box state, so no click handler has to
    // enable or disable the dependent controls, and presets made in code take effect as well.
    auto random = [this] { return find<wxCheckBox>(this, "RandomTransitionCheckbox")->GetValue(); };
    auto background = [this] { return find<wxCheckBox>(this, "CheckBoxBackground")->GetValue(); };
    for (const char* name : {"TransitionListbox", "TransitionLabel", "PreviewLabel"})
        Bind(
            wxEVT_UPDATE_UI, [random](wxUpdateUIEvent& event) { event.Enable(!random()); }, XRCID(name));
    for (const char* name : {"GenerateColorRadioButton", "SelectColorRadioButton", "EnableShadowsCheckBox"})
        Bind(
            wxEVT_UPDATE_UI, [background](wxUpdateUIEvent& event) { event.Enable(background()); },
            XRCID(name));
    // Needs two conditions: the background is on and the user's own colour is chosen instead of
    // the generated one.
    Bind(
        wxEVT_UPDATE_UI,
        [this, background](wxUpdateUIEvent& event) {
            event.Enable(background() && find<wxRadioButton>(this, "SelectColorRadioButton")->GetValue());
        },
        XRCID("SelectColorButton"));
    Bind(
        wxEVT_UPDATE_UI, [random](wxUpdateUIEvent& event) { event.Enable(random()); },
        XRCID("SelectRandomTransitionButton"));
    closeOnEscape(this, FindWindow(XRCID("CancelButton")));
    // Sizing comes after all labels and the preview are in place, and centring last because it
    // depends on the final size.
    Fit();
    Layout();
    centreOverParent(this);
}

// The preview is a child window and is destroyed by the base class, after this class's part of the
// object is gone. Without the reset it could call paint on a half-destroyed dialog until then.
CAdjustSlideDurationDialog::~CAdjustSlideDurationDialog()
{
    if (m_preview)
        m_preview->setOverlayPainterListener(nullptr);
}

// Adds a list row and an m_rows entry together, so row i of the list belongs to m_rows[i]. Skipped
// catalogue items leave no gap, which means a row is not a catalogue index. The entries are never
// null, and without a catalogue both stay empty.
void CAdjustSlideDurationDialog::fillTransitionList()
{
    auto* list = find<wxListBox>(this, "TransitionListbox");
    list->Clear();
    m_rows.clear();
    const orvo::P<CPluginManager> catalogue = getApp()->getPluginManager();
    if (!catalogue)
        return;
    for (int i = 0; i < catalogue->getAnimationCount(); ++i) {
        const orvo::P<CPluginItem> item = catalogue->getAnimation(i);
        if (item && CSelectTransitionsDialogBase::isOffered(*item)) {
            list->Append(item->getName());
            m_rows.push_back(item);
        }
    }
}

// Returns true only when the user pressed OK and the values were written to `settings`. A null
// `settings` returns false without showing the dialog, and a page outside the notebook, such as
// -1, leaves the current page selected.
bool CAdjustSlideDurationDialog::setSlideDuration(const orvo::P<CSlideDuration>& settings, int page)
{
    if (!settings)
        return false;
    m_settings = settings;
    auto* notebook = find<wxNotebook>(this, "m_notebook1");
    if (page >= 0 && size_t(page) < notebook->GetPageCount())
        notebook->SetSelection(size_t(page));
    m_pictureDuration = settings->getPictureDuration();
    m_transitionDuration = settings->getEffectiveTransitionDuration();
    m_proportion = settings->getTransitionProportion();
    // Shown off when it cannot work; written only on OK.
    const bool possible = m_pictureCount >= 2 && m_musicLength > 0;
    // Automatic mode needs two pictures or more and music of some length. With one picture the box
    // starts unticked even if the settings have it on.
    m_automatic = possible && settings->isAutoLengthEnabled();
    m_loopCount = settings->getMusicLoopCount();

    find<wxCheckBox>(this, "CheckBoxBackground")->SetValue(settings->isBackgroundEnabled());
    find<wxRadioButton>(this, "GenerateColorRadioButton")->SetValue(settings->isBackgroundAutomaticColor());
    find<wxRadioButton>(this, "SelectColorRadioButton")->SetValue(!settings->isBackgroundAutomaticColor());
    find<wxCheckBox>(this, "EnableShadowsCheckBox")->SetValue(settings->getBackgroundCastShadows());
    m_backgroundColour = settings->getBackgroundColor();
    updateColorImage();

    find<wxCheckBox>(this, "CheckBoxAutoLength")->SetValue(m_automatic);
    auto* transition = find<wxSlider>(this, "TransitionLengthSlider");
    auto* picture = find<wxSlider>(this, "PictureLengthSlider");
    transition->SetValue(int(m_transitionDuration * 10));
    // Exactly one of the two panels is usable, matching the check box set above.
    enableDurationControls(!m_automatic);
    m_transitionDuration = tenths(transition->GetValue());
    // ChangeValue sends no text event, unlike SetValue. onLoopCountText would otherwise run here
    // and recalculate before the proportion slider has its range and value.
    find<wxTextCtrl>(this, "TextControlMusicLoopcount")->ChangeValue(wxString::Format("%d", m_loopCount));
    find<wxStaticText>(this, "TransitionLengthStaticText")->SetLabel(oneDecimal(m_transitionDuration));
    picture->SetTickFreq(10);
    // The range is set before the value, which would otherwise be limited by the range from the
    // resource. 10 to 100 tenths are 1 to 10 seconds.
    picture->SetRange(10, 100);
    picture->SetValue(int(m_pictureDuration * 10));
    m_pictureDuration = tenths(picture->GetValue());
    find<wxStaticText>(this, "PictureLengthStaticText")->SetLabel(oneDecimal(m_pictureDuration));
    auto* proportion = find<wxSlider>(this, "ProportionSlider");
    proportion->SetTickFreq(10);
    proportion->SetRange(0, 100);
    // m_proportion is not read back from the slider, so the stored share survives an OK unless the
    // slider is moved.
    proportion->SetValue(int(m_proportion * 100));
    // Reads the proportion slider and m_loopCount, so both must be set by now.
    updateAutomaticDurations();

    find<wxCheckBox>(this, "CheckBoxKenBurns")->SetValue(settings->isKenBurnsEffect());
    const std::int32_t type = settings->getKenBurnsEffectType();
    // A type outside the known values selects the first entry instead of passing an invalid index
    // to the control.
    find<wxChoice>(this, "KenBurnsComboBox")
        ->SetSelection(type >= kKenBurnsNone && type <= kKenBurnsRandom ? type : 0);
    find<wxCheckBox>(this, "CheckBoxVideoFadeInOut")->SetValue(settings->isGlobalFadeInOut());
    // Selects the row or ticks the random box, and loads the preview before the dialog appears.
    selectTransition(orvo::P<CPluginItem>(settings->getTransition().get()));
    // The random set is edited in this member, so changes made in the nested dialog reach the
    // settings only through OK here.
    m_randomTransitions = settings->getRandomTransitions();

    const bool ok = ShowModal() == wxID_OK;
    if (ok) {
        settings->setPictureDuration(m_pictureDuration);
        settings->setTransitionDuration(m_transitionDuration);
        settings->setTransitionProportion(m_proportion);
        settings->setAutoLengthEnabled(m_automatic);
        settings->setMusicLoopCount(m_loopCount);
        // With the random box ticked this is null, and null is what gets stored; selectTransition
        // ticks the box again for a null transition. An item that is not a CAnimationItem also
        // becomes null in the cast.
        const orvo::P<CPluginItem> chosen = getSelectedTransition();
        settings->setTransition(orvo::P<CAnimationItem>(dynamic_cast<CAnimationItem*>(chosen.get())));
        settings->setRandomTransitions(m_randomTransitions);
        settings->setKenBurnsEffectType(find<wxChoice>(this, "KenBurnsComboBox")->GetSelection());
        settings->setKenBurnsEffect(find<wxCheckBox>(this, "CheckBoxKenBurns")->GetValue());
        settings->setGlobalFadeInOut(find<wxCheckBox>(this, "CheckBoxVideoFadeInOut")->GetValue());
        const bool background = find<wxCheckBox>(this, "CheckBoxBackground")->GetValue();
        settings->setBackgroundEnabled(background);
        settings->setBackgroundAutomaticColor(
            find<wxRadioButton>(this, "GenerateColorRadioButton")->GetValue());
        // Shadows are stored as off while the background is off, even if their box is still
        // ticked.
        settings->setBackgroundCastShadows(background &&
                                           find<wxCheckBox>(this, "EnableShadowsCheckBox")->GetValue());
        // The flag says "off"; the chosen colour stays for when it is on again.
        settings->setBackgroundColor(m_backgroundColour);
        const orvo::P<CHalvernApp>& app = getApp();
        app->setLastKenBurns(settings->isKenBurnsEffect());
        app->setLastFadeInOut(settings->isGlobalFadeInOut());
        // In automatic mode the slider values are not what the user chose for this show, so the
        // application's remembered single durations stay untouched.
        if (!m_automatic) {
            app->setSinglePictureDuration(m_pictureDuration);
            app->setSingleTransitionDuration(m_transitionDuration);
        }
        // The application remembers the random set by name, leaving out null entries.
        wxArrayString names;
        for (const orvo::P<CAnimationItem>& item : m_randomTransitions)
            if (item)
                names.Add(item->getName());
        app->setLastRandomPlugins(names);
    }
    // Runs after a cancel too, since the dialog object outlives the modal loop and the preview
    // would go on playing.
    m_preview->stop();
    return ok;
}

// Calculates the automatic durations for display only; the manual members stay unchanged. The time
// to fill is loops times music length: 3 loops of 120 seconds give 360 seconds, shared among 10
// pictures and the 9 transitions between them. The proportion slider supplies the share, 40
// meaning 0.4. Before any settings are set, transitions count as enabled.
void CAdjustSlideDurationDialog::updateAutomaticDurations()
{
    const double share = find<wxSlider>(this, "ProportionSlider")->GetValue() / 100.0;
    const bool on = m_settings ? m_settings->areTransitionsEnabled() : true;
    double picture = 0, transition = 0;
    distributeSlideshowDuration(share, m_pictureCount, m_pictureCount - 1,
                                double(m_loopCount) * double(m_musicLength), on, picture, transition);
    find<wxStaticText>(this, "PictureLengthValueLabel")->SetLabel(oneDecimal(picture));
    find<wxStaticText>(this, "TransitionLengthValueLabel")->SetLabel(oneDecimal(transition));
}

// Manual mode opens the panel with the two length sliders, automatic mode the one with the
// proportion; they are never enabled together.
void CAdjustSlideDurationDialog::enableDurationControls(bool manual)
{
    find<wxWindow>(this, "PanelDuration")->Enable(manual);
    find<wxWindow>(this, "PanelProportion")->Enable(!manual);
    Layout();
    Refresh();
}

// Length sliders work in tenths of a second, so 25 is stored and shown as 2.5. The last branch is
// the proportion slider, where 40 becomes 0.4; the recalculation may come before m_proportion is
// set because it reads the slider itself.
void CAdjustSlideDurationDialog::onSlider(wxCommandEvent& event)
{
    const int value = event.GetInt();
    if (event.GetId() == XRCID("TransitionLengthSlider")) {
        m_transitionDuration = tenths(value);
        find<wxStaticText>(this, "TransitionLengthStaticText")->SetLabel(oneDecimal(m_transitionDuration));
    } else if (event.GetId() == XRCID("PictureLengthSlider")) {
        m_pictureDuration = tenths(value);
        find<wxStaticText>(this, "PictureLengthStaticText")->SetLabel(oneDecimal(m_pictureDuration));
    } else if (m_musicLength >= 0) {
        updateAutomaticDurations();
        m_proportion = value / 100.0;
    }
}

void CAdjustSlideDurationDialog::onLoopCountText(wxCommandEvent&)
{
    const wxString text = find<wxTextCtrl>(this, "TextControlMusicLoopcount")->GetValue();
    // An empty field counts as 0, which OK refuses. The calculated labels keep their last values
    // while the user is between two entries.
    if (text.empty()) {
        m_loopCount = 0;
        return;
    }
    double value = 0;
    if (!text.ToCDouble(&value) || !std::isfinite(value))
        value = 0;
    // The cap of 500000 keeps the conversion within 32 bits and is still far above the limit of
    // 500, so a huge entry such as 99999999999 is refused on OK instead of turning into a valid
    // count.
    m_loopCount = value >= kMaxLoops * 1000.0 ? kMaxLoops * 1000 : std::int32_t(value);
    updateAutomaticDurations();
}

void CAdjustSlideDurationDialog::switchAutomaticOn()
{
    enableDurationControls(false);
    updateAutomaticDurations();
    m_automatic = true;
}

// Unticks the box by code, which sends no new check box event. m_automatic is still false and the
// manual panel still enabled at this point, because neither changes before switchAutomaticOn.
void CAdjustSlideDurationDialog::refuseAutomatic(wxCommandEvent& event)
{
    find<wxCheckBox>(this, "CheckBoxAutoLength")->SetValue(false);
    event.Skip();
}

// Unticking goes back to the slider values at once. Ticking succeeds directly when there are two
// pictures and music; otherwise the user is told what is missing, and only missing music can be
// remedied from here, through m_musicSelection.
void CAdjustSlideDurationDialog::onCheckBoxAutoLength(wxCommandEvent& event)
{
    const wxString title = localized("halv.CAdjustSlideDurationDialog.adjustnotpossible.title",
                                     "Could not enable automatic adaption");
    if (!find<wxCheckBox>(this, "CheckBoxAutoLength")->GetValue()) {
        enableDurationControls(true);
        find<wxStaticText>(this, "TransitionLengthStaticText")
            ->SetLabel(oneDecimal(tenths(find<wxSlider>(this, "TransitionLengthSlider")->GetValue())));
        find<wxStaticText>(this, "PictureLengthStaticText")
            ->SetLabel(oneDecimal(tenths(find<wxSlider>(this, "PictureLengthSlider")->GetValue())));
        m_automatic = false;
        return;
    }
    if (m_musicLength > 0 && m_pictureCount >= 2) {
        switchAutomaticOn();
        return;
    }
    const wxString twoPictures =
        localized("halv.CAdjustSlideDurationDialog.adjustnotpossible.message",
                  "Please add at least two pictures and a music title to enable the auto adjustment.");
    // Without the music dialog to open (it is the caller), the first message.
    if (m_pictureCount < 2 || !m_musicSelection) {
        wxMessageBox(twoPictures, title, wxOK | wxICON_INFORMATION, this);
        refuseAutomatic(event);
        return;
    }
    const int answer =
        wxMessageBox(localized("halv.CAdjustSlideDurationDialog.adjustnotpossible.message.addmusic",
                               "Please add at least a music title to enable the auto adjustment.\n"
                               "Do you want to start the music selection dialog?"),
                     title, wxYES_NO | wxICON_QUESTION, this);
    // The length is read again only after the music selection reported success and if there is a
    // manager to ask. Otherwise it stays at zero or below and the test that follows refuses.
    if (answer == wxYES && m_musicSelection(this) && m_music)
        m_musicLength = float(m_music->getTotalDuration());
    if (m_musicLength > 0)
        switchAutomaticOn();
    else
        refuseAutomatic(event);
}

// Accepts 1 to 500, both included, whether automatic mode is on or off. Otherwise it shows the
// message itself, so callers only need the result.
bool CAdjustSlideDurationDialog::validateLoopCount()
{
    if (m_loopCount >= kMinLoops && m_loopCount <= kMaxLoops)
        return true;
    wxString range =
        localized("halv.error.loopcount", "The number of times the music should be looped must be "
                                          "between %LOOPMINVALUE% and %LOOPMAXVALUE%.");
    // The numbers replace named marks, so a translation can put them anywhere in the sentence.
    range.Replace("%LOOPMINVALUE%", wxString::Format("%d", kMinLoops));
    range.Replace("%LOOPMAXVALUE%", wxString::Format("%d", kMaxLoops));
    wxMessageBox(localized("halv.error.wrongvalues", "The following errors were found:") + "\n\n" + range,
                 localized("halv.error.error", "Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
    return false;
}

// A refused count keeps the dialog open and moves the focus to the field to correct. Saving is
// left to setSlideDuration, which continues once the modal loop ends.
void CAdjustSlideDurationDialog::onOk(wxCommandEvent&)
{
    if (validateLoopCount())
        EndModal(wxID_OK);
    else
        find<wxTextCtrl>(this, "TextControlMusicLoopcount")->SetFocus();
}

// Besides returning the item it updates m_overlayIcon, so that icon and choice stay in step. The
// result is null, and the icon cleared, when random transitions are on or no valid row is
// selected.
orvo::P<CPluginItem> CAdjustSlideDurationDialog::getSelectedTransition()
{
    const int row = find<wxListBox>(this, "TransitionListbox")->GetSelection();
    if (find<wxCheckBox>(this, "RandomTransitionCheckbox")->GetValue() || row == wxNOT_FOUND ||
        size_t(row) >= m_rows.size()) {
        m_overlayIcon = nullptr;
        return nullptr;
    }
    m_overlayIcon = m_rows[size_t(row)]->getOpaqueIcon();
    return m_rows[size_t(row)];
}

void CAdjustSlideDurationDialog::onTransitionSelected(wxCommandEvent&)
{
    showPreview(getSelectedTransition());
}

// Going random stops the preview, as there is no single transition to show. Going back selects the
// first row if none was selected; that sends no list event, so the preview is started explicitly.
void CAdjustSlideDurationDialog::onRandomTransitionCheckbox(wxCommandEvent&)
{
    if (find<wxCheckBox>(this, "RandomTransitionCheckbox")->GetValue()) {
        m_overlayIcon = nullptr;
        m_preview->stop();
        return;
    }
    auto* list = find<wxListBox>(this, "TransitionListbox");
    if (list->GetSelection() == wxNOT_FOUND && list->GetCount() > 0)
        list->SetSelection(0);
    showPreview(getSelectedTransition());
}

// Presets list and random box from a stored transition. Null or the catalogue's random item ticks
// the box, anything else unticks it. Items are compared by text id, so the stored item need not be
// the same object as the one in the list.
void CAdjustSlideDurationDialog::selectTransition(const orvo::P<CPluginItem>& transition)
{
    const orvo::P<CPluginManager> catalogue = getApp()->getPluginManager();
    const orvo::P<CPluginItem> random = catalogue ? catalogue->getRandomAnimation() : nullptr;
    auto* box = find<wxCheckBox>(this, "RandomTransitionCheckbox");
    if (transition && !(random && random->getTextId() == transition->getTextId())) {
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row]->getTextId() == transition->getTextId()) {
                find<wxListBox>(this, "TransitionListbox")->SetSelection(int(row));
                m_overlayIcon = m_rows[row]->getOpaqueIcon();
                break;
            }
        }
        box->SetValue(false);
    } else {
        box->SetValue(true);
    }
    // An item that is not in the list is previewed as well; only null leaves the preview alone.
    if (transition)
        showPreview(transition);
}

void CAdjustSlideDurationDialog::showPreview(const orvo::P<CPluginItem>& transition)
{
    if (transition)
        CSelectTransitionsDialogBase::loadPreview(m_preview, transition);
    else
        m_preview->stop();
}

// Called by the preview panel, as registered in the constructor; it draws whichever icon the last
// selection left in m_overlayIcon.
void CAdjustSlideDurationDialog::paint(wxDC& dc, const wxRect& rect, bool)
{
    CSelectTransitionsDialogBase::paintOverlayIcon(dc, rect, m_overlayIcon);
}

// Draws a black-framed square in the current colour, as high as the colour button beside it. A
// button without a height yet is skipped, since a bitmap of size 0 is not valid.
void CAdjustSlideDurationDialog::updateColorImage()
{
    auto* image = find<wxStaticBitmap>(this, "SelectedColorImage");
    const int side = find<wxWindow>(this, "SelectColorButton")->GetSize().GetHeight();
    if (side <= 0)
        return;
    wxBitmap bitmap(side, side);
    {
        // The inner block ends the memory DC before the bitmap is used, because a bitmap must not
        // be selected into a DC when it is handed on.
        wxMemoryDC dc(bitmap);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(m_backgroundColour));
        dc.DrawRectangle(0, 0, side, side);
    }
    image->SetMinSize(wxSize(side, side));
    image->SetBitmap(bitmap);
}

// Opens with the present colour and changes it only on OK. The settings receive it when this
// dialog is accepted as well.
void CAdjustSlideDurationDialog::onSelectColorButton(wxCommandEvent&)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(m_backgroundColour);
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() == wxID_OK) {
        m_backgroundColour = dialog.GetColourData().GetColour();
        updateColorImage();
    }
}

void CAdjustSlideDurationDialog::onSelectRandomTransitionButton(wxCommandEvent&)
{
    m_preview->stop();
    // Declared outside the try block so that a dialog whose initDialog throws is still destroyed
    // below; it stays null if the constructor itself throws.
    CSelectRandomTransitionsDialog* dialog = nullptr;
    try {
        dialog = new CSelectRandomTransitionsDialog(this);
        dialog->initDialog();
        dialog->selectTransitions(m_randomTransitions);
    } catch (...) {
        // A broken resource or skin: logged and shown, the set unchanged.
        const wxString text = reportException(std::current_exception());
        wxMessageBox(text, localized("halv.error.error", "Error"), wxOK | wxICON_ERROR, this);
    }
    if (dialog)
        dialog->Destroy();
}

} // namespace halv
