// The transition dialogs opened from the real main frame under Xvfb: the
// single dialog for a transition item (a double click on it) and the random
// dialog through the slide duration dialog, with their previews playing;
// the slide duration dialog's music question, colour chooser and preview.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/BrindeckFrame.h"
#include "halv/DynamicRowListBoxRow.h"
#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectMusicDialog.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "orvo/wxglue/GuiThreadGlue.h"
#include "testsupport/ColourAnswer.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "testsupport/XTestInput.h"
#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

namespace {

using halv::CBrindeckFrame;
using halv::CTrackListBoxVideoTransitionItem;

// The preview inside the transition (1 s to 4 s) of its movie.
bool playsTheTransition(vantel::wx::preview::CwxOverlayPreviewPanel* preview)
{
    // The wait also ends when the preview has no movie, so a failed preview is reported without
    // sitting out the timeout; the second hasMovie() then turns that early end into false.
    // Position 1.5 is half a second into the transition, so a preview that stands still at the
    // start does not pass.
    return testsupport::waitUntil([&] { return preview->getPosition() > 1.5 || !preview->hasMovie(); }) &&
           preview->hasMovie();
}

class FrameTransitions : public ::testing::Test {
protected:
    // The sound device's returned blocks reach the previews' clocks through
    // the GUI thread's framework messages, as in the program.
    static void SetUpTestSuite() { orvo::wxglue::installGuiThreadGlue(); }
    // The glue is installed once before the first SetUp and removed after the last TearDown, so it
    // covers the whole life of every frame in the suite.
    static void TearDownTestSuite() { orvo::wxglue::removeGuiThreadGlue(); }

    void SetUp() override
    {
        // Set before the frame is built, because the ratio is held by the application and may
        // differ after other tests.
        halv::getApp()->setAspectRatio(1);
        m_frame = projecttest::showMainFrame<CBrindeckFrame>(wxSize(1100, 760));
        // Three pictures give the track transitions between neighbours. Red is 0, 60 or 120 by
        // picture, so they can be told apart in a preview; the other channels peak at 95 * 2 = 190
        // and 47 * 4 = 188 and do not wrap.
        for (int i = 0; i < 3; ++i) {
            const std::string path = m_dir.file("p" + std::to_string(i) + ".jpg");
            fixtures::writeJpeg(path, 96, 48, [i](int x, int y) {
                return fixtures::Bgra{std::uint8_t(60 * i), std::uint8_t(x * 2), std::uint8_t(y * 4), 255};
            });
            list()->addPicture(wxFileName(wxString::FromUTF8(path)), 5, -1);
        }
        // Run once after all pictures are in; the transitions' start and end, which
        // chooseTransition() reads, depend on the times of the track.
        m_frame->retimeTrackList();
        testsupport::letToolkitWork(5);
    }
    void TearDown() override
    {
        // The frame is deleted only in a later turn of the event loop, which the next line
        // provides.
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
    }

    halv::CSlideshowTrackListBox* list() const { return m_frame->getTrackList(); }

    orvo::P<CTrackListBoxVideoTransitionItem> firstTransition() const
    {
        // Goes through the item row in order and skips what is not a video transition. The result
        // is null when there is none, so callers assert it first.
        for (const auto& entry : list()->getItemRow()->items())
            if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get()))
                return orvo::P<CTrackListBoxVideoTransitionItem>(t);
        return nullptr;
    }

    // The "Extended..." command on the transition under the marker.
    void chooseTransition(const orvo::P<CTrackListBoxVideoTransitionItem>& item)
    {
        // The command acts on what is under the marker, and the middle is the point furthest from
        // both neighbours: a transition from 4 to 6 gets the marker at 5.
        list()->setMarkerTime(1, (item->getStart() + item->getEnd()) / 2);
        wxCommandEvent event(wxEVT_MENU, CBrindeckFrame::kChooseTransitionId);
        event.SetEventObject(m_frame);
        // Returns only after the modal dialog has closed, so the object that drives the dialog
        // must exist before this call.
        m_frame->ProcessWindowEvent(event);
    }

    // A point of the list's window on the item, wxDefaultPosition when none.
    wxPoint pointOn(const halv::CDynamicRowListBoxRowItem* item) const
    {
        // Tries every second pixel, row by row from the top left, and returns the first point
        // whose item is the very same object. An item only one pixel wide or high could be missed.
        const wxSize size = list()->GetClientSize();
        for (int y = 0; y < size.y; y += 2)
            for (int x = 0; x < size.x; x += 2) {
                // Filled by itemAtPoint() and not needed here.
                int dx = 0, dy = 0, index = 0;
                if (list()->itemAtPoint(x, y, dx, dy, index).get() == item)
                    return wxPoint(x, y);
            }
        return wxDefaultPosition;
    }

    testsupport::TempDir m_dir;
    CBrindeckFrame* m_frame = nullptr;
};

TEST_F(FrameTransitions, TheSingleDialogStoresTheRowWipeOnlyOnOk)
{
    const orvo::P<CTrackListBoxVideoTransitionItem> item = firstTransition();
    ASSERT_TRUE(item);
    const orvo::P<halv::CAnimationItem> before = item->getTransition();
    ASSERT_TRUE(before);
    // The start values differ from each other and from wxNOT_FOUND (-1) in the case of
    // highlighted, so the later comparison cannot succeed when the dialog never opened.
    int highlighted = -2, expectedRow = -1;
    const wxBitmap* icon = nullptr;
    const wxBitmap* rowWipeIcon = nullptr;
    bool played = false;
    wxWindow* parent = nullptr;
    {
        // The lambda runs while the dialog is modal. It copies what it sees into the locals
        // outside, because the dialog's controls cannot be read once it is closed.
        projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> ok(
            [&](halv::CSelectSingleTransitionsDialog* dialog) {
                parent = dialog->GetParent();
                wxListBox* rows = dialog->getTransitionList();
                highlighted = rows->GetSelection();
                const auto& items = dialog->getListedItems();
                // The row is found by object identity, not by name, so the highlighted row must
                // stand for exactly the transition the item holds.
                for (std::size_t row = 0; row < items.size(); ++row)
                    if (items[row].get() == before.get())
                        expectedRow = int(row);
                const int rowWipe = rows->FindString("Row wipe");
                ASSERT_NE(rowWipe, wxNOT_FOUND);
                rowWipeIcon = items[std::size_t(rowWipe)]->getIcon();
                // SetSelection() sends no event. The one a user's click would cause is built by
                // hand, otherwise the dialog would not learn of the new row.
                rows->SetSelection(rowWipe);
                wxCommandEvent selected(wxEVT_LISTBOX, rows->GetId());
                selected.SetEventObject(rows);
                selected.SetInt(rowWipe);
                rows->GetEventHandler()->ProcessEvent(selected);
                icon = dialog->getOverlayIcon();
                played = playsTheTransition(dialog->getPreview());
                testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                            "transition_single_dialog.png");
                testsupport::clickNamed(dialog, "OkButton");
            });
        // A double click on the item, as the user gives it.
        ASSERT_TRUE(testsupport::xtestAvailable());
        const wxPoint at = pointOn(item.get());
        ASSERT_NE(at, wxDefaultPosition);
        // The frame is raised and given time to come up, so that no other window lies over the
        // point that is clicked.
        m_frame->Raise();
        testsupport::letToolkitWork(3);
        // pointOn() gives client coordinates of the list, while the simulated mouse works in
        // screen coordinates.
        const wxPoint screen = list()->ClientToScreen(at);
        testsupport::doubleClickAt(screen.x, screen.y);
        // parent is the first thing the driver writes, so it doubles as the sign that the double
        // click has opened the dialog.
        EXPECT_TRUE(testsupport::waitUntil([&] { return parent != nullptr; }, 20000));
        testsupport::letToolkitWork(3);
    }
    EXPECT_EQ(parent, m_frame);
    EXPECT_GE(expectedRow, 0);
    EXPECT_EQ(highlighted, expectedRow);
    ASSERT_NE(rowWipeIcon, nullptr);
    // Compares pointers: the overlay must show the icon of the chosen row itself.
    EXPECT_EQ(icon, rowWipeIcon);
    EXPECT_TRUE(played);
    ASSERT_TRUE(item->getTransition());
    EXPECT_EQ(item->getTransition()->getTextId(), "gandrik.quillet.rowwipe");
    // A choice made in this dialog marks the transition as manual.
    EXPECT_TRUE(item->isManualTransition());

    // Abort leaves the item and its mark.
    const orvo::P<halv::CAnimationItem> chosen = item->getTransition();
    // Both values are needed: with true alone, an Abort that wrongly set the mark would go
    // unnoticed, and with false alone one that cleared it.
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual);
        item->setManualTransition(manual);
        {
            projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> abort(
                [&](halv::CSelectSingleTransitionsDialog* dialog) {
                    dialog->getTransitionList()->SetSelection(0);
                    testsupport::clickNamed(dialog, "AbortButton");
                });
            // No wait is needed here, unlike after the double click, because the command is
            // processed directly and returns with the dialog closed.
            chooseTransition(item);
        }
        EXPECT_EQ(item->getTransition().get(), chosen.get());
        EXPECT_EQ(item->isManualTransition(), manual);
    }
}

TEST_F(FrameTransitions, TheRandomDialogSetsTheShowsRandomTransitions)
{
    // Starts from an empty choice, which the dialog shows with every row checked; checkedAtStart
    // is compared with the row count for that.
    m_frame->getSlideDuration()->setRandomTransitions({});
    bool enabledBefore = true, enabledAfter = false, stayed = false, played = false;
    std::vector<unsigned> checkedAtStart;
    std::vector<wxString> messages;
    std::vector<orvo::P<halv::CAnimationItem>> picked;
    unsigned rows = 0;
    // Asks the dialog's update handler directly instead of waiting for idle time to refresh the
    // button. The event starts out enabled, so false can only come from a handler that switched it
    // off.
    auto enabled = [](wxWindow* dialog, const char* name) {
        wxUpdateUIEvent event(XRCID(name));
        event.Enable(true);
        dialog->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    {
        projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> settings(
            [&](halv::CAdjustSlideDurationDialog* dialog) {
                auto* random = dynamic_cast<wxCheckBox*>(dialog->FindWindow("RandomTransitionCheckbox"));
                ASSERT_NE(random, nullptr);
                random->SetValue(false);
                enabledBefore = enabled(dialog, "SelectRandomTransitionButton");
                random->SetValue(true);
                wxCommandEvent toggled(wxEVT_CHECKBOX, random->GetId());
                toggled.SetEventObject(random);
                toggled.SetInt(1);
                random->GetEventHandler()->ProcessEvent(toggled);
                enabledAfter = enabled(dialog, "SelectRandomTransitionButton");

                // The driver for the inner dialog must be in place before the button below is
                // clicked, since that click opens a second modal dialog on top of the first.
                projecttest::DriveWhenModal<halv::CSelectRandomTransitionsDialog> choose(
                    [&](halv::CSelectRandomTransitionsDialog* random) {
                        wxCheckListBox* list = random->getCheckList();
                        rows = list->GetCount();
                        for (unsigned row = 0; row < rows; ++row)
                            if (list->IsChecked(row))
                                checkedAtStart.push_back(row);
                        // With no row checked, OK has to be refused: a message appears and the
                        // dialog stays modal, which is read right after the click.
                        for (unsigned row = 0; row < rows; ++row)
                            list->Check(row, false);
                        testsupport::ModalAnswers answers;
                        testsupport::clickNamed(random, "OkButton");
                        stayed = random->IsModal();
                        for (const auto& shown : answers.shown())
                            messages.push_back(shown.message);
                        // Row 1 is left out, so the result shows that exactly the checked rows are
                        // taken and not simply the first few. picked is filled in row order, the
                        // order in which the stored transitions are compared.
                        for (unsigned row : {0u, 2u}) {
                            list->Check(row, true);
                            picked.push_back(random->getListedItems()[row]);
                        }
                        // Highlighting a row is separate from checking it; the preview follows the
                        // highlighted one, and again the event must be sent by hand.
                        list->SetSelection(2);
                        wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
                        selected.SetEventObject(list);
                        selected.SetInt(2);
                        list->GetEventHandler()->ProcessEvent(selected);
                        played = playsTheTransition(random->getPreview());
                        testsupport::saveScreenshot(random, testsupport::testOutputFolder(),
                                                    "transition_random_dialog.png");
                        testsupport::clickNamed(random, "OkButton");
                    });
                testsupport::clickNamed(dialog, "SelectRandomTransitionButton");
                // This dialog's button is named "OKButton", the transition dialogs' one
                // "OkButton"; the lookup goes by the exact name.
                testsupport::clickNamed(dialog, "OKButton");
            });
        wxCommandEvent event(wxEVT_BUTTON, m_frame->FindWindow("ChangePictureDurationButton")->GetId());
        event.SetEventObject(m_frame);
        // Blocks until the duration dialog has closed, so the results can be checked straight
        // after the block.
        m_frame->ProcessWindowEvent(event);
    }
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    ASSERT_GE(rows, 3u);
    EXPECT_EQ(checkedAtStart.size(), rows);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages, std::vector<wxString>{"Please select at least one transition."});
    EXPECT_TRUE(played);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(m_frame->getSlideDuration()->getRandomTransitions(), picked);
    // The choice is also kept in the application by name, in the same order, next to the objects
    // stored in the show's settings.
    const wxArrayString names = halv::getApp()->getLastRandomPlugins();
    EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()),
              (std::vector<wxString>{picked[0]->getName(), picked[1]->getName()}));
}

// Automatic lengths without music: "Yes" opens the music dialog, a title
// added there switches them on; the chosen colour fills the swatch and the
// background; a transition row plays in the preview.
TEST_F(FrameTransitions, SlideDurationDialogAsksForMusicTakesAColourAndPreviews)
{
    halv::CSlideDuration* settings = m_frame->getSlideDuration();
    // Automatic lengths are off and the background colour is automatic at the start, the opposite
    // of what is expected at the end, so the final checks can only pass through the dialog.
    settings->setAutoLengthEnabled(false);
    settings->setBackgroundEnabled(true);
    settings->setBackgroundAutomaticColor(true);
    // The question about music depends on there being none.
    ASSERT_DOUBLE_EQ(m_frame->getMusicManager()->getTotalDuration(), 0);
    // Three different channel values, so a mix-up of red, green and blue would show in the swatch.
    const wxColour chosen(200, 30, 40);
    bool automatic = false, played = false;
    int asked = 0;
    std::vector<testsupport::ShownMessage> shown;
    wxString pictureLabel;
    wxColour swatch;
    {
        projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> drive(
            [&](halv::CAdjustSlideDurationDialog* dialog) {
                {
                    // The answer and the music driver must both be alive when the checkbox event
                    // is processed, because the question and the music dialog open inside that
                    // call. The block ends them before the colour chooser's turn.
                    testsupport::ModalAnswers answers;
                    answers.answer(wxID_YES);
                    projecttest::DriveWhenModal<halv::CSlideshowSelectMusicDialog> music(
                        [](halv::CSlideshowSelectMusicDialog* dialog) {
                            dialog->insertRow(
                                0, orvo::createObject<halv::CMusicItem>("Song", "/music/song.mp3", 60.0));
                            dialog->EndModal(wxID_OK);
                        });
                    auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow("CheckBoxAutoLength"));
                    box->SetValue(true);
                    wxCommandEvent toggled(wxEVT_CHECKBOX, box->GetId());
                    toggled.SetEventObject(box);
                    toggled.SetInt(1);
                    box->GetEventHandler()->ProcessEvent(toggled);
                    // Read after the event, as the handler may take the tick back; it stays only
                    // because a title was added.
                    automatic = box->GetValue();
                    shown = answers.shown();
                }
                pictureLabel =
                    dynamic_cast<wxStaticText*>(dialog->FindWindow("PictureLengthValueLabel"))->GetLabel();

                dynamic_cast<wxRadioButton*>(dialog->FindWindow("SelectColorRadioButton"))->SetValue(true);
                {
                    // Stands in for the user in the colour chooser, and its counter shows that the
                    // chooser was opened exactly once.
                    testsupport::ColourAnswer answer(chosen);
                    testsupport::clickNamed(dialog, "SelectColorButton");
                    asked = answer.asked;
                }
                const wxBitmap bitmap =
                    dynamic_cast<wxStaticBitmap*>(dialog->FindWindow("SelectedColorImage"))->GetBitmap();
                const wxImage image = bitmap.ConvertToImage();
                // The middle pixel keeps clear of a border. Without a valid image swatch stays an
                // unset colour and the comparison with chosen fails.
                if (image.IsOk())
                    swatch = wxColour(image.GetRed(image.GetWidth() / 2, image.GetHeight() / 2),
                                      image.GetGreen(image.GetWidth() / 2, image.GetHeight() / 2),
                                      image.GetBlue(image.GetWidth() / 2, image.GetHeight() / 2));

                // Random transitions are switched off so that the row selected below is what OK
                // stores as the show's transition.
                dynamic_cast<wxCheckBox*>(dialog->FindWindow("RandomTransitionCheckbox"))->SetValue(false);
                auto* rows = dynamic_cast<wxListBox*>(dialog->FindWindow("TransitionListbox"));
                const int rowWipe = rows->FindString("Row wipe");
                ASSERT_NE(rowWipe, wxNOT_FOUND);
                rows->SetSelection(rowWipe);
                wxCommandEvent selected(wxEVT_LISTBOX, rows->GetId());
                selected.SetEventObject(rows);
                selected.SetInt(rowWipe);
                rows->GetEventHandler()->ProcessEvent(selected);
                played = playsTheTransition(dialog->getPreview());
                testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                            "slide_duration_music_preview.png");
                testsupport::clickNamed(dialog, "OKButton");
            },
            wxID_ABORT);
        // A different button from the one in the random test, opening the same dialog.
        wxCommandEvent event(wxEVT_BUTTON, m_frame->FindWindow("PropertiesButton")->GetId());
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // Guards the index in the next check and shows that the question came only once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].style & wxYES_NO);
    EXPECT_TRUE(automatic);
    EXPECT_NE(pictureLabel, "0.0");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(swatch, chosen);
    EXPECT_TRUE(played);
    // The 60 of the song reached the music manager, so the title added in the inner dialog was
    // kept.
    EXPECT_DOUBLE_EQ(m_frame->getMusicManager()->getTotalDuration(), 60.0);
    EXPECT_TRUE(settings->isAutoLengthEnabled());
    EXPECT_FALSE(settings->isBackgroundAutomaticColor());
    EXPECT_EQ(settings->getBackgroundColor(), chosen);
    // Three pictures added with 5 each come nowhere near 60, so the lengths must have been
    // stretched to the music; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(list()->getTotalLength(), 60.0, 1.0);
    ASSERT_TRUE(settings->getTransition());
    EXPECT_EQ(settings->getTransition()->getName(), "Row wipe");
}

} // namespace
