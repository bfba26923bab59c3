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

} // namespace
