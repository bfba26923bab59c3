// The finished-encoding dialog: its grid of choice buttons and the choices.

#include "DialogTestSupport.h"

#include "graphics/components/BitmapButton.h"
#include "halv/FinishedEncodingDialog.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

using halv::CFinishedEncodingDialog;

// Presses a window's button inside the dialog's modal run.
class PressWhenModal : public wxModalDialogHook {
public:
    // Takes any modal dialog, without a check of its class. Unlike the wizard's hook it does not
    // cancel afterwards, so the given press has to end the dialog itself.
    explicit PressWhenModal(std::function<void(wxDialog*)> press) : m_press(std::move(press)) { Register(); }
    ~PressWhenModal() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        // Queued because the modal loop starts after Enter returns; the press then arrives while
        // the dialog is running.
        dialog->CallAfter([this, dialog] { m_press(dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_press;
};

// Takes any window with the id and not just a wxButton, since the choice buttons are of the class
// CBitmapButton.
void clickId(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST(FinishedEncodingDialog, LaysOutFourButtonsInTwoRows)
{
    auto* dialog = new CFinishedEncodingDialog(nullptr, wxString());
    // The ids are in the order the grid is filled, row by row, which is why 6248 comes before
    // 6247: the first two form the top row.
    EXPECT_EQ(dialog->getButtonIds(), (std::vector<int>{6246, 6248, 6247, 6249}));
    auto* grid = dynamic_cast<wxGridSizer*>(dialog->FindWindow("ContentPanel")->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRows(), 2);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(dialog->FindWindow(6250), nullptr);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog->FindWindow("FirstTextLabel"))->GetLabel(),
              "Finished encoding");
    for (int id : dialog->getButtonIds()) {
        auto* button = dynamic_cast<graphics::components::CBitmapButton*>(dialog->FindWindow(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetName(), "CBitmapButton");
        EXPECT_NE(button->getAnimator(), nullptr);
    }
    // The positions compared below are settled by the layout, so the dialog is shown and laid out
    // first.
    dialog->Show();
    dialog->Layout();
    testsupport::letToolkitWork();
    // Play and open folder on top, the project choices below.
    const wxPoint play = dialog->FindWindow(6246)->GetPosition();
    const wxPoint folder = dialog->FindWindow(6248)->GetPosition();
    const wxPoint project = dialog->FindWindow(6247)->GetPosition();
    const wxPoint open = dialog->FindWindow(6249)->GetPosition();
    EXPECT_EQ(play.y, folder.y);
    EXPECT_LT(play.x, folder.x);
    EXPECT_EQ(project.y, open.y);
    EXPECT_LT(play.y, project.y);
    EXPECT_EQ(play.x, project.x);
    testsupport::saveScreenshot(dialog, MEDIA_DIALOGS_SCREENSHOTS, "finished_encoding_dialog.png");
    dialog->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(FinishedEncodingDialog, ReturnsTheChoiceOfThePressedButton)
{
    // Each pair is a button id and the choice it must give. The choices do not follow the order of
    // the ids or of the grid, so every button is checked with a dialog of its own.
    const std::pair<int, int> cases[] = {{6246, 4}, {6248, 3}, {6247, 1}, {6249, 2}};
    for (const auto& [id, choice] : cases) {
        auto* dialog = new CFinishedEncodingDialog(nullptr, wxString());
        // The id is copied with id = id because C++17 does not let a lambda capture a structured
        // binding by its name. The hook must exist before getChoice(), which runs the dialog.
        PressWhenModal press([id = id](wxDialog* d) { clickId(d, id); });
        EXPECT_EQ(dialog->getChoice(), choice) << id;
        dialog->Destroy();
    }
    testsupport::letToolkitWork(2);
}

// Both ways out must give 0, which none of the four buttons returns, so callers can tell leaving
// the dialog from a choice.
TEST(FinishedEncodingDialog, CloseButtonAndCloseBoxGiveNoChoice)
{
    {
        auto* dialog = new CFinishedEncodingDialog(nullptr, wxString());
        // The button is found by its name and its id is read from it, so the test does not depend
        // on a fixed number.
        PressWhenModal press([](wxDialog* d) { clickId(d, d->FindWindow("CloseButton")->GetId()); });
        EXPECT_EQ(dialog->getChoice(), 0);
        dialog->Destroy();
    }
    {
        auto* dialog = new CFinishedEncodingDialog(nullptr, wxString());
        // Close() sends the same close event as the window's close box.
        PressWhenModal press([](wxDialog* d) { d->Close(); });
        EXPECT_EQ(dialog->getChoice(), 0);
        dialog->Destroy();
    }
    testsupport::letToolkitWork(2);
}

} // namespace
