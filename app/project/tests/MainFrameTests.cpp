// The main frame as the start routine makes it, in a real window under Xvfb.

#include "DialogTestEnvironment.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/SlideshowTrackListBox.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/xrc/xmlres.h>

namespace {

using halv::CBrindeckFrame;

// Gives each test a new main frame, built in a fixed order: the menu bar is made before the frame
// is shown, and the stored layout is restored only once it is visible.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CBrindeckFrame(nullptr);
        frame->SetMinSize(wxSize(1000, 720));
        frame->initMenuBar();
        frame->Show();
        frame->restoreWindowLayout();
        testsupport::letToolkitWork();
    }

    void TearDown() override
    {
        // The pointer is still null if the frame could not be constructed. Destroy only schedules
        // the deletion of a top-level window, so the toolkit has to work afterwards to remove it
        // before the next test.
        if (frame) {
            frame->Destroy();
        }
        testsupport::letToolkitWork(5);
    }

    CBrindeckFrame* frame = nullptr;
};

TEST_F(MainFrameTest, IsBuiltFromTheResourcesWithItsWindowTree)
{
    for (const char* name :
         {"MainSplitter", "EditorButtonPanel", "TracklistPanel", "VideoPanel", "PreviewPanel", "ThemePanel",
          "TopAreaPanel", "BottomAreaPanel", "MovieAddButton", "MovieDeleteButton", "EditMovieButton",
          "MovieMusicButton", "ChangePictureDurationButton", "PropertiesButton",
          "HalvernFooterPanel_EncodeButton", "HalvernFooterPanel_HelpButton"}) {
        wxWindow* window = frame->FindWindow(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->IsShown()) << name;
    }
    // These windows have to exist but stay hidden in this frame; FindWindow finds hidden children
    // as well, so the two conditions are checked separately.
    for (const char* name : {"CreditsButton", "SplitvideoButton", "CutAreasButton",
                             "HalvernLibFooterPanel_OkButton", "HalvernLibFooterPanel_CancelButton"}) {
        ASSERT_NE(frame->FindWindow(name), nullptr) << name;
        EXPECT_FALSE(frame->FindWindow(name)->IsShown()) << name;
    }
    EXPECT_EQ(frame->GetTitle(), "Corvanta Velmora");
    EXPECT_EQ(frame->FindWindow("HalvernFooterPanel_EncodeButton")->GetLabel(), "&Produce slideshow");

    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    // The loop below reads the width of four fields by index, so a different count ends the test
    // here.
    ASSERT_EQ(status->GetFieldsCount(), 4);
    for (int field = 0; field < 4; ++field) {
        EXPECT_EQ(status->GetStatusWidth(field), field == 0 ? 270 : 170) << field;
    }

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* const menus[] = {"&File", "&Edit", "&Insert", "&Element", "&View", "Settings", "&?"};
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    // The labels are compared by position and with their mnemonic marks, so a reordered menu fails
    // just like a renamed one.
    for (size_t i = 0; i < std::size(menus); ++i) {
        EXPECT_EQ(bar->GetMenuLabel(i), menus[i]) << i;
    }
    const std::pair<int, const char*> accelerators[] = {
        {6226, "Ctrl+N"}, {6227, "Ctrl+O"}, {6228, "Ctrl+S"}, {6229, "Ctrl+Shift+S"}, {5006, "Ctrl+Q"}};
    for (const auto& [id, accelerator] : accelerators) {
        wxMenuItem* item = bar->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        // The tab separates the item text from its accelerator. Including it compares the whole
        // accelerator and not just the end of a longer one.
        EXPECT_TRUE(item->GetItemLabel().EndsWith(wxString("\t") + accelerator)) << item->GetItemLabel();
    }
    EXPECT_EQ(frame->getProduceMenuItem(), bar->FindItem(6232));
    EXPECT_EQ(frame->getProduceMenuItem()->GetItemLabelText(), "Produce slideshow");
    EXPECT_NE(bar->FindItem(6472), nullptr);
    EXPECT_NE(bar->FindItem(6466), nullptr);
    // Index 1 is the Edit menu, as the list of labels above has established.
    EXPECT_GT(bar->GetMenu(1)->GetMenuItemCount(), 0u) << "the editor fills the Edit menu";

    ASSERT_NE(frame->getTrackList(), nullptr);
    ASSERT_NE(frame->getEditorPanel(), nullptr);
    ASSERT_NE(frame->getPreviewPanel(), nullptr);
    EXPECT_EQ(frame->getTrackList()->GetParent(), frame->FindWindow("TracklistPanel"));
    EXPECT_EQ(frame->getPreviewPanel()->getControlFlags(), -10);
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "main_frame.png");
}

TEST(MainFrameResources, NumericNamesAreTheirOwnIds)
{
    // A name that consists of digits is its own id, and no new one is handed out for it. That lets
    // code use the plain number, such as 6206, for a window whose resource name is that number.
    for (int id = 6206; id <= 6211; ++id) {
        EXPECT_EQ(XRCID(wxString::Format("%d", id).c_str()), id);
    }
}

} // namespace
