#include "halv/AdjustSlideDurationDialog.h"

#include "halv/DialogKeys.h"
#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/SlideDuration.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace halv {

CAdjustSlideDurationDialog::CAdjustSlideDurationDialog(wxWindow* parent, const orvo::P<CMusicManager>& music,
                                                       double musicLength, std::int32_t pictureCount)
    : wxDialog(parent, wxID_ANY, "Slide duration"), m_music(music), m_musicLength(musicLength),
      m_pictureCount(pictureCount)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->Add(new wxStaticText(this, wxID_ANY, "Picture length (seconds)"), 0, wxALIGN_CENTER_VERTICAL);
    m_picture = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 0.1, 3600.0, 5.0, 0.1);
    m_picture->SetDigits(2);
    m_picture->SetName("PictureDuration");
    grid->Add(m_picture, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Transition length (seconds)"), 0, wxALIGN_CENTER_VERTICAL);
    m_transition = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, 0.0, 3600.0, 2.5, 0.1);
    m_transition->SetDigits(2);
    m_transition->SetName("TransitionDuration");
    grid->Add(m_transition, 1, wxEXPAND);
    m_automatic = new wxCheckBox(this, wxID_ANY, "Fit the slideshow to the music");
    m_automatic->SetName("AutomaticLengths");
    m_automatic->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateEnabled(); });

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 10);
    column->Add(m_automatic, 0, wxLEFT | wxRIGHT, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
}

CAdjustSlideDurationDialog::~CAdjustSlideDurationDialog() = default;

double CAdjustSlideDurationDialog::getMusicLength() const
{
    return m_music ? m_music->getTotalDuration() : m_musicLength;
}

void CAdjustSlideDurationDialog::updateEnabled()
{
    // Automatic lengths come from the music: the fixed picture length is
    // then not used.
    m_picture->Enable(!m_automatic->GetValue());
}

bool CAdjustSlideDurationDialog::setSlideDuration(const orvo::P<CSlideDuration>& settings, int page)
{
    (void)page;
    if (!settings)
        return false;
    const bool automaticPossible = m_pictureCount >= 2 && getMusicLength() > 0;
    if (!automaticPossible)
        settings->setAutoLengthEnabled(false);
    m_picture->SetValue(settings->getPictureDuration());
    m_transition->SetValue(settings->getTransitionDuration());
    m_automatic->SetValue(settings->isAutoLengthEnabled());
    m_automatic->Enable(automaticPossible);
    updateEnabled();

    centreOverParent(this);
    if (ShowModal() != wxID_OK)
        return false;

    settings->setPictureDuration(m_picture->GetValue());
    settings->setTransitionDuration(m_transition->GetValue());
    settings->setAutoLengthEnabled(automaticPossible && m_automatic->GetValue());
    if (!settings->isBackgroundEnabled())
        settings->setBackgroundColor(*wxBLACK);
    // What the next show starts with.
    const orvo::P<CHalvernApp>& app = getApp();
    app->setLastKenBurns(settings->isKenBurnsEffect());
    app->setLastFadeInOut(settings->isGlobalFadeInOut());
    if (!settings->isAutoLengthEnabled()) {
        app->setSinglePictureDuration(settings->getPictureDuration());
        app->setSingleTransitionDuration(settings->getTransitionDuration());
    }
    wxArrayString randomNames;
    for (const orvo::P<CAnimationItem>& transition : settings->getRandomTransitions())
        if (transition)
            randomNames.Add(transition->getName());
    app->setLastRandomPlugins(randomNames);
    return true;
}

} // namespace halv
