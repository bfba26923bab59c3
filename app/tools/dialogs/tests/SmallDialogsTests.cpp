#include "halv/AdjustSlideDurationDialog.h"
#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SlideDuration.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

void click(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Runs `inside` from the dialog's modal loop, then ends the dialog with the
// button `end`; `run` is what shows it modally.
template <class Run> auto whileModal(wxDialog* dialog, std::function<void()> inside, int end, Run run)
{
    wxTheApp->CallAfter([=] {
        if (inside)
            inside();
        testsupport::letToolkitWork(2);
        if (dialog->IsModal())
            click(dialog, end);
    });
    return run();
}

TEST(SelectSingleTransitionsDialog, ListsTheTransitionsWithTheCurrentOneSelected)
{
    const orvo::P<halv::CPluginManager> catalogue = halv::getApp()->getPluginManager();
    std::vector<orvo::P<halv::CPluginItem>> transitions;
    for (int i = 0; i < catalogue->getAnimationCount(); ++i)
        if (dynamic_cast<halv::CAnimationItem*>(catalogue->getAnimation(i).get()))
            transitions.push_back(catalogue->getAnimation(i));
    ASSERT_GE(transitions.size(), 3u);
    const orvo::P<halv::CPluginItem> current = transitions[1];

    struct Case {
        const char* name;
        int end;
        long pick; // row to select before the end; -1 keeps the preselection, -2 clears it
        orvo::P<halv::CPluginItem> expected;
    };
    const Case cases[] = {
        {"OK keeps the preselected", wxID_OK, -1, current},
        {"OK with another row", wxID_OK, 2, transitions[2]},
        {"Cancel after another row", wxID_CANCEL, 2, current},
        {"OK without a selection", wxID_OK, -2, current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new halv::CSelectSingleTransitionsDialog(nullptr);
        dialog->initDialog();
        long preselected = -1;
        int rows = 0;
        bool icons = false;
        const orvo::P<halv::CPluginItem> chosen = whileModal(
            dialog,
            [&] {
                wxListCtrl* list = dialog->getList();
                rows = list->GetItemCount();
                icons = list->GetImageList(wxIMAGE_LIST_NORMAL) &&
                        list->GetImageList(wxIMAGE_LIST_NORMAL)->GetImageCount() == rows;
                preselected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
                if (c.pick == -2)
                    list->SetItemState(preselected, 0, wxLIST_STATE_SELECTED);
                else if (c.pick >= 0)
                    list->SetItemState(c.pick, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                if (c.pick == -1)
                    testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                                "tools_select_transition_dialog.png");
            },
            c.end, [&] { return dialog->selectTransition(current); });
        EXPECT_EQ(rows, int(transitions.size()));
        EXPECT_TRUE(icons);
        EXPECT_EQ(preselected, 1);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->getTextId(), c.expected->getTextId());
        dialog->Destroy();
    }

    // No current transition: nothing preselected, Cancel gives none.
    auto* dialog = new halv::CSelectSingleTransitionsDialog(nullptr);
    EXPECT_FALSE(whileModal(dialog, nullptr, wxID_CANCEL, [&] { return dialog->selectTransition(nullptr); }));
    dialog->Destroy();
}

TEST(AdjustSlideDurationDialog, WritesTheLengthsOnOkOnly)
{
    struct Case {
        const char* name;
        int pictures;
        double music;
        int end;
        bool automaticAllowed;
    };
    const Case cases[] = {
        {"OK with music and pictures", 6, 120, wxID_OK, true},
        {"one picture", 1, 120, wxID_OK, false},
        {"no music", 6, 0, wxID_OK, false},
        {"Cancel", 6, 120, wxID_CANCEL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
        settings->setPictureDuration(5);
        settings->setTransitionDuration(2.5);
        settings->setAutoLengthEnabled(true);
        settings->setBackgroundEnabled(false);
        settings->setBackgroundColor(wxColour(10, 20, 30));
        settings->setKenBurnsEffect(true);
        settings->setGlobalFadeInOut(true);
        const orvo::P<halv::CPluginManager> catalogue = halv::getApp()->getPluginManager();
        const int crossfade = catalogue->findAnimationByName("Crossfade");
        ASSERT_GE(crossfade, 0);
        settings->setRandomTransitions({orvo::P<halv::CAnimationItem>(
            dynamic_cast<halv::CAnimationItem*>(catalogue->getAnimation(crossfade).get()))});
        halv::getApp()->setLastKenBurns(false);
        halv::getApp()->setLastFadeInOut(false);
        halv::getApp()->setLastRandomPlugins(wxArrayString());
        auto* dialog = new halv::CAdjustSlideDurationDialog(nullptr, nullptr, c.music, c.pictures);
        EXPECT_DOUBLE_EQ(dialog->getMusicLength(), c.music);
        double presetPicture = 0, presetTransition = 0;
        bool presetAutomatic = false, automaticEnabled = false;
        const bool ok = whileModal(
            dialog,
            [&] {
                presetPicture = dialog->getPictureField()->GetValue();
                presetTransition = dialog->getTransitionField()->GetValue();
                presetAutomatic = dialog->getAutomaticBox()->GetValue();
                automaticEnabled = dialog->getAutomaticBox()->IsEnabled();
                dialog->getPictureField()->SetValue(7.5);
                dialog->getTransitionField()->SetValue(1.25);
                dialog->getAutomaticBox()->SetValue(false);
            },
            c.end, [&] { return dialog->setSlideDuration(settings, 0); });
        dialog->Destroy();
        EXPECT_DOUBLE_EQ(presetPicture, 5);
        EXPECT_DOUBLE_EQ(presetTransition, 2.5);
        EXPECT_EQ(presetAutomatic, c.automaticAllowed);
        EXPECT_EQ(automaticEnabled, c.automaticAllowed);
        EXPECT_EQ(ok, c.end == wxID_OK);
        if (c.end == wxID_OK) {
            EXPECT_DOUBLE_EQ(settings->getPictureDuration(), 7.5);
            EXPECT_DOUBLE_EQ(settings->getTransitionDuration(), 1.25);
            EXPECT_FALSE(settings->isAutoLengthEnabled());
            // The background is off: its colour is black.
            EXPECT_EQ(settings->getBackgroundColor(), *wxBLACK);
            EXPECT_DOUBLE_EQ(halv::getApp()->getSinglePictureDuration(), 7.5);
            EXPECT_DOUBLE_EQ(halv::getApp()->getSingleTransitionDuration(), 1.25);
            EXPECT_TRUE(halv::getApp()->getLastKenBurns());
            EXPECT_TRUE(halv::getApp()->getLastFadeInOut());
            ASSERT_EQ(halv::getApp()->getLastRandomPlugins().size(), 1u);
            EXPECT_EQ(halv::getApp()->getLastRandomPlugins()[0], "Crossfade");
        } else {
            EXPECT_FALSE(halv::getApp()->getLastKenBurns());
            EXPECT_TRUE(halv::getApp()->getLastRandomPlugins().empty());
            EXPECT_DOUBLE_EQ(settings->getPictureDuration(), 5);
            EXPECT_DOUBLE_EQ(settings->getTransitionDuration(), 2.5);
            EXPECT_TRUE(settings->isAutoLengthEnabled());
            EXPECT_EQ(settings->getBackgroundColor(), wxColour(10, 20, 30));
        }
    }
}

} // namespace
