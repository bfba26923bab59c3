/*
 * Asks the user what to do after an encode and hands the answer back to the caller. One table,
 * kButtons, drives both directions: the constructor turns its rows into picture buttons, and
 * onChoice turns a clicked button's id back into that row's choice. getChoice runs the modal loop,
 * and the stored choice counts only when the loop ends with wxID_OK.
 */
#include "halv/FinishedEncodingDialog.h"

#include "DialogResources.h"

#include "graphics/components/BitmapButton.h"
#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/SkinManager.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace halv {

namespace {

struct ButtonSpec {
    int id;
    const char* key;
    const char* label;
    int choice;
    const char* normal;
    const char* hover;
    const char* pressed;
};

// Row order is display order, because the grid sizer fills its cells row by row. Ids must stay
// unique, since onChoice finds the choice by id alone.
const ButtonSpec kButtons[] = {
    {6246, "halv.CFinishedEncodingDialog.playfile", "Play the produced video file",
     CFinishedEncodingDialog::kPlayFile, "72x72_finishedEncoding_play.png",
     "72x72_finishedEncoding_play_hover.png", "72x72_finishedEncoding_play_pressed.png"},
    {6248, "halv.CFinishedEncodingDialog.openfolder", "Open the target folder",
     CFinishedEncodingDialog::kOpenFolder, "72x72_openfolder.png", "72x72_openfolder_hover.png",
     "72x72_openfolder_pressed.png"},
    {6250, "halv.CFinishedEncodingDialog.openbrowser", "Open uploaded url in browser",
     CFinishedEncodingDialog::kOpenBrowser, "72x72_openweb.png", "72x72_openweb_hover.png",
     "72x72_openweb_pressed.png"},
    {6247, "halv.CFinishedEncodingDialog.newproject", "Create a new Project",
     CFinishedEncodingDialog::kNewProject, "72x72_newProject.png", "72x72_newProject_hover.png",
     "72x72_newProject_pressed.png"},
    {6249, "halv.CFinishedEncodingDialog.openproject", "Open another project",
     CFinishedEncodingDialog::kOpenProject, "72x72_openProject.png", "72x72_openProject_hover.png",
     "72x72_openProject_pressed.png"},
};

// Returning by value is cheap, as wxWidgets bitmaps share their pixel data through reference
// counting.
wxBitmap skinBitmap(const wxString& name)
{
    return *getSkinManager()->getBitmap(name)->getBitmap();
}

} // namespace

CFinishedEncodingDialog::CFinishedEncodingDialog(wxWindow* parent, const wxString& uploadedAddress)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.FinishedEncodingDialog")) {
        dialogs::missingResource("halv.FinishedEncodingDialog");
    }
    dialogs::control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(dialogs::localized("halv.CFinishedEncodingDialog.title1", "Finished encoding"));
    dialogs::control<wxStaticText>(this, "SecondTextLabel")
        ->SetLabel(
            dialogs::localized("halv.CFinishedEncodingDialog.title2",
                               "The encoding was finished successfully. What would you like to do now?"));
    dialogs::control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(skinBitmap("32x32_slideshow_settings.png"));

    auto* content = dialogs::control<wxPanel>(this, "ContentPanel");
    // With an address all five buttons go into 2 rows of 3, leaving one cell empty; without one
    // the browser button drops out and the other four fill 2 by 2.
    const bool browser = !uploadedAddress.empty();
    auto* grid = new wxGridSizer(2, browser ? 3 : 2, 0, 0);
    content->SetSizer(grid);
    for (const ButtonSpec& spec : kButtons) {
        // Skipping here also keeps the id out of m_buttonIds and leaves it without a handler.
        if (spec.id == 6250 && !browser) {
            continue;
        }
        auto* button = new graphics::components::CBitmapButton(
            content, spec.id, dialogs::localized(spec.key, spec.label), skinBitmap(spec.normal),
            skinBitmap(spec.hover), skinBitmap(spec.pressed), wxDefaultPosition, wxDefaultSize, 0,
            wxDefaultValidator, "CBitmapButton");
        button->setAnimated(true);
        button->setToggleMode(true);
        button->setCenterPicture(true);
        button->SetMinSize(wxSize(150, 110));
        grid->Add(button, 1, wxEXPAND | wxALL, 5);
        m_buttonIds.push_back(spec.id);
        // Button clicks are command events, which travel up from the content panel, so the dialog
        // itself can catch them, filtered by id.
        Bind(wxEVT_BUTTON, &CFinishedEncodingDialog::onChoice, this, spec.id);
    }
    dialogs::control<wxButton>(this, "CloseButton")
        ->Bind(wxEVT_BUTTON, &CFinishedEncodingDialog::onCloseButton, this);
    closeOnEscape(this, dialogs::control<wxButton>(this, "CloseButton"));

    // The order matters: the new buttons are laid out first, then the dialog is fitted around
    // them, and centring comes last because it depends on the final size.
    content->Layout();
    if (GetSizer()) {
        GetSizer()->Fit(this);
    }
    Layout();
    if (parent) {
        centerWindowOver(parent, this);
    }
}

int CFinishedEncodingDialog::getChoice()
{
    // Closing the dialog in another way yields kNone, whatever m_choice holds.
    return ShowModal() == wxID_OK ? m_choice : kNone;
}

void CFinishedEncodingDialog::onChoice(wxCommandEvent& event)
{
    // For example, a click on id 6248 stores kOpenFolder. The choice has to be stored before
    // EndModal, as getChoice reads it once the modal loop returns.
    for (const ButtonSpec& spec : kButtons) {
        if (spec.id == event.GetId()) {
            m_choice = spec.choice;
        }
    }
    EndModal(wxID_OK);
}

void CFinishedEncodingDialog::onCloseButton(wxCommandEvent&)
{
    // A result other than wxID_OK is what makes getChoice report kNone.
    EndModal(wxID_CLOSE);
}

} // namespace halv
