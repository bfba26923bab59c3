// The acquire-image dialog through the real main window: the editor panel's
// Acquire Image opens it for real over the panel, From File brings a
// 1200 x 900 picture, a smaller frame and Ready add the framed part to the
// page, and the next opening lists it (screenshot acquire_main_window.png).

#include "AcquireRun.h"
#include "OnePictureFrame.h"
#include "halv/TrackListBoxPictureItem.h"

#include "graphics/GraphicImage.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/RecentImagesList.h"
#include "graphics/components/RecentImagesManager.h"
#include "graphics/components/ScanManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace graphics;
using namespace graphics::components;
using projecttest::AcquireRun;
using projecttest::press;

// Opens the dialog twice with one runner, swapping its script in between: the first run adds a
// picture to the page, and the second relies on the recent entry that the first one left.
TEST(MainFrameAcquire, FromFileCroppedAndReadyThenListedAsRecent)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    const orvo::P<CGraphicDocument> page = editor->getDocument();
    ASSERT_TRUE(page);
    // A path that cannot be loaded hides the scanner buttons whatever is installed on the machine.
    // The manager is shared, so the last line of the test empties the path again.
    CScanManager::getInstance()->setManagerPath("/nonexistent/libtwain_32.so");
    const wxString photo = wxString::FromUTF8(pictures.file("photo.png"));
    wxImage picture(1200, 900);
    picture.SetRGB(wxRect(0, 0, 600, 900), 200, 40, 40);
    picture.SetRGB(wxRect(600, 0, 600, 900), 40, 40, 200);
    ASSERT_TRUE(picture.SaveFile(photo, wxBITMAP_TYPE_PNG));
    // The recent list is shared by the process and may already hold entries, so the test compares
    // the difference and not a fixed count.
    const int recentBefore = CRecentImagesManager::getInstance()->getCount();

    AcquireRun runner;
    runner.file = photo;
    runner.script = [](CAcquireImageDialog* dialog) {
        EXPECT_FALSE(dialog->FindWindow("FromScannerButton")->IsShown());
        press(dialog, "FromFileButton");
        ASSERT_EQ(dialog->getCurrentBitmap().GetSize(), wxSize(1200, 900));
        // An 800 x 600 frame centred on (600, 450) covers x from 200 to 1000 and y from 150 to
        // 750, which lies wholly inside the 1200 x 900 picture.
        dialog->getCropFrame()->setSize(CDoubleSize(800, 600));
        dialog->getCropFrame()->setCenter(CDoublePoint(600, 450));
        press(dialog, "ReadyButton");
    };
    const int before = page->getElementCount();
    wxCommandEvent acquire(wxEVT_MENU, CEditor::kIdAcquireImage);
    acquire.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(acquire);
    testsupport::letToolkitWork(5);
    ASSERT_TRUE(runner.ran);
    // Fatal, since the lines below take the last element to be the added one.
    ASSERT_EQ(page->getElementCount(), before + 1);
    const orvo::P<CGraphicElement> added = page->getElement(page->getElementCount() - 1);
    EXPECT_TRUE(added->hasTag("acquired"));
    auto* image = dynamic_cast<CGraphicImage*>(added.get());
    ASSERT_TRUE(image && image->getBitmap());
    EXPECT_EQ(image->getBitmap()->GetSize(), wxSize(800, 600));
    EXPECT_EQ(CRecentImagesManager::getInstance()->getCount(), recentBefore + 1);

    // The next opening lists it newest first; Cancel adds nothing.
    runner.script = [](CAcquireImageDialog* dialog) {
        CRecentImagesList* list = dialog->getRecentList();
        ASSERT_GE(list->GetItemCount(), 1);
        // Numbers grow with each entry while the newest stands on top: with three entries, row 0
        // reads "Image 3".
        EXPECT_EQ(list->GetItemText(0), wxString::Format("Image %d", list->GetItemCount()));
        dialog->activateRecentRow(0);
        // The recent entry holds the framed part and not the full 1200 x 900 photo.
        EXPECT_EQ(dialog->getCurrentBitmap().GetSize(), wxSize(800, 600));
        // This smaller frame serves the screenshot; Cancel follows, so it must not reach the page.
        dialog->getCropFrame()->setSize(CDoubleSize(400, 300));
        dialog->getPreviewEditor()->refreshHandles(true);
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "acquire_main_window.png");
        press(dialog, "CancelButton");
    };
    editor->GetEventHandler()->ProcessEvent(acquire);
    testsupport::letToolkitWork(5);
    EXPECT_TRUE(runner.ran);
    // Still one more than at the start: the cancelled second run left the page as it was.
    EXPECT_EQ(page->getElementCount(), before + 1);
    CScanManager::getInstance()->setManagerPath(wxString());
}

} // namespace
