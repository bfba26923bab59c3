// The transition dialogs opened from the real main frame under Xvfb: the
// single dialog for a transition item and the random dialog through the
// slide duration dialog, with their previews playing.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/BrindeckFrame.h"
#include "halv/DynamicRowListBoxRow.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "orvo/wxglue/GuiThreadGlue.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

namespace {

using halv::CBrindeckFrame;
using halv::CTrackListBoxVideoTransitionItem;

// The preview inside the transition (1 s to 4 s) of its movie.
bool playsTheTransition(vantel::wx::preview::CwxOverlayPreviewPanel* preview)
{
    return testsupport::waitUntil([&] { return preview->getPosition() > 1.5 || !preview->hasMovie(); }) &&
           preview->hasMovie();
}

class FrameTransitions : public ::testing::Test {
protected:
    // The sound device's returned blocks reach the previews' clocks through
    // the GUI thread's framework messages, as in the program.
    static void SetUpTestSuite() { orvo::wxglue::installGuiThreadGlue(); }
    static void TearDownTestSuite() { orvo::wxglue::removeGuiThreadGlue(); }

    void SetUp() override
    {
        halv::getApp()->setAspectRatio(1);
        m_frame = projecttest::showMainFrame<CBrindeckFrame>(wxSize(1100, 760));
        for (int i = 0; i < 3; ++i) {
            const std::string path = m_dir.file("p" + std::to_string(i) + ".jpg");
            fixtures::writeJpeg(path, 96, 48, [i](int x, int y) {
                return fixtures::Bgra{std::uint8_t(60 * i), std::uint8_t(x * 2), std::uint8_t(y * 4), 255};
            });
            list()->addPicture(wxFileName(wxString::FromUTF8(path)), 5, -1);
        }
        m_frame->retimeTrackList();
        testsupport::letToolkitWork(5);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
    }

    halv::CSlideshowTrackListBox* list() const { return m_frame->getTrackList(); }

    orvo::P<CTrackListBoxVideoTransitionItem> firstTransition() const
    {
        for (const auto& entry : list()->getItemRow()->items())
            if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get()))
                return orvo::P<CTrackListBoxVideoTransitionItem>(t);
        return nullptr;
    }

    // The "Extended..." command on the transition under the marker.
    void chooseTransition(const orvo::P<CTrackListBoxVideoTransitionItem>& item)
    {
        list()->setMarkerTime(1, (item->getStart() + item->getEnd()) / 2);
        wxCommandEvent event(wxEVT_MENU, CBrindeckFrame::kChooseTransitionId);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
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
    int highlighted = -2, expectedRow = -1;
    const wxBitmap* icon = nullptr;
    const wxBitmap* rowWipeIcon = nullptr;
    bool played = false;
    wxWindow* parent = nullptr;
    {
        projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> ok(
            [&](halv::CSelectSingleTransitionsDialog* dialog) {
                parent = dialog->GetParent();
                wxListBox* rows = dialog->getTransitionList();
                highlighted = rows->GetSelection();
                const auto& items = dialog->getListedItems();
                for (std::size_t row = 0; row < items.size(); ++row)
                    if (items[row].get() == before.get())
                        expectedRow = int(row);
                const int rowWipe = rows->FindString("Row wipe");
                ASSERT_NE(rowWipe, wxNOT_FOUND);
                rowWipeIcon = items[std::size_t(rowWipe)]->getIcon();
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
        chooseTransition(item);
    }
    EXPECT_EQ(parent, m_frame);
    EXPECT_GE(expectedRow, 0);
    EXPECT_EQ(highlighted, expectedRow);
    ASSERT_NE(rowWipeIcon, nullptr);
    EXPECT_EQ(icon, rowWipeIcon);
    EXPECT_TRUE(played);
    ASSERT_TRUE(item->getTransition());
    EXPECT_EQ(item->getTransition()->getTextId(), "gandrik.quillet.rowwipe");
    EXPECT_TRUE(item->isManualTransition());

    // Abort leaves the item and its mark.
    const orvo::P<halv::CAnimationItem> chosen = item->getTransition();
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual);
        item->setManualTransition(manual);
        {
            projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> abort(
                [&](halv::CSelectSingleTransitionsDialog* dialog) {
                    dialog->getTransitionList()->SetSelection(0);
                    testsupport::clickNamed(dialog, "AbortButton");
                });
            chooseTransition(item);
        }
        EXPECT_EQ(item->getTransition().get(), chosen.get());
        EXPECT_EQ(item->isManualTransition(), manual);
    }
}

TEST_F(FrameTransitions, TheRandomDialogSetsTheShowsRandomTransitions)
{
    m_frame->getSlideDuration()->setRandomTransitions({});
    bool enabledBefore = true, enabledAfter = false, stayed = false, played = false;
    std::vector<unsigned> checkedAtStart;
    std::vector<wxString> messages;
    std::vector<orvo::P<halv::CAnimationItem>> picked;
    unsigned rows = 0;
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

                projecttest::DriveWhenModal<halv::CSelectRandomTransitionsDialog> choose(
                    [&](halv::CSelectRandomTransitionsDialog* random) {
                        wxCheckListBox* list = random->getCheckList();
                        rows = list->GetCount();
                        for (unsigned row = 0; row < rows; ++row)
                            if (list->IsChecked(row))
                                checkedAtStart.push_back(row);
                        for (unsigned row = 0; row < rows; ++row)
                            list->Check(row, false);
                        testsupport::ModalAnswers answers;
                        testsupport::clickNamed(random, "OkButton");
                        stayed = random->IsModal();
                        for (const auto& shown : answers.shown())
                            messages.push_back(shown.message);
                        for (unsigned row : {0u, 2u}) {
                            list->Check(row, true);
                            picked.push_back(random->getListedItems()[row]);
                        }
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
                testsupport::clickNamed(dialog, "OKButton");
            });
        wxCommandEvent event(wxEVT_BUTTON, m_frame->FindWindow("ChangePictureDurationButton")->GetId());
        event.SetEventObject(m_frame);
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
    const wxArrayString names = halv::getApp()->getLastRandomPlugins();
    EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()),
              (std::vector<wxString>{picked[0]->getName(), picked[1]->getName()}));
}

} // namespace
