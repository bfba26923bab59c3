// Scanning through the real main window: the editor panel's Acquire Image
// with the SANE source manager stand-in and SANE's "test" backend alone
// (Select source keeps test:1, a colour scan at 50 dpi reaches the preview
// and Ready the page; screenshots acquire_select_source.png,
// acquire_source_window.png, acquire_scanned.png), and without a manager
// (the information message, no scanner buttons).

#include "AcquireRun.h"
#include "OnePictureFrame.h"
#include "halv/TrackListBoxPictureItem.h"

#include "graphics/GraphicImage.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ScanManager.h"

#include "GtkWindows.h"
#include "SaneTestBackend.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace graphics;
using namespace graphics::components;
using projecttest::AcquireRun;
using projecttest::press;
using twaintest::findNamed;
using twaintest::findShown;

const wxString kNoScanner = "Information: Scanner could not be initialized. Scanning not possible.";

// A grab of a window of the source manager (GTK, not wx).
void screenshot(GtkWidget* widget, const char* name)
{
    // Pending drawing has to finish first, or the grab could show a half-painted window.
    testsupport::letToolkitWork(3);
    // EXPECT rather than ASSERT: the callers are timer handlers that must still answer the window
    // after a failed grab.
    EXPECT_TRUE(
        twaintest::saveWindowShot(widget, (testsupport::testOutputFolder() + "/" + name).utf8_string()))
        << name;
}

// Gives each test a shown frame holding one picture. A test sets runner.script, then calls
// openAcquire(), which hands the script the open dialog. The scan manager is a singleton that
// outlives the fixture, so its path is set per test and emptied in TearDown.
class MainFrameScanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        twaintest::useSaneTestBackend(VELMORA_TWAIN_32);
        // Redirects the user's configuration to a temporary folder, where the first test looks for
        // the kept source name.
        setenv("XDG_CONFIG_HOME", user.path().c_str(), 1);
        frame = projecttest::showFrameWithOnePicture(pictures);
        // A fatal failure inside the helper ends just the helper, so it is checked here before
        // frame is dereferenced.
        ASSERT_FALSE(HasFailure());
        editor = frame->getEditorPanel()->getEditor();
        page = editor->getDocument();
        ASSERT_TRUE(page);
    }
    void TearDown() override { CScanManager::getInstance()->setManagerPath(wxString()); }

    void openAcquire()
    {
        wxCommandEvent acquire(wxEVT_MENU, CEditor::kIdAcquireImage);
        acquire.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(acquire);
        testsupport::letToolkitWork(5);
        // Without this check, a dialog that never opened would skip the script's expectations and
        // go unnoticed.
        EXPECT_TRUE(runner.ran);
    }

    testsupport::TempDir user;
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = nullptr;
    CEditor* editor = nullptr;
    orvo::P<CGraphicDocument> page;
    AcquireRun runner;
};

TEST_F(MainFrameScanner, SelectSourceThenAColourScanReachesThePage)
{
    CScanManager::getInstance()->setManagerPath(VELMORA_TWAIN_32);
    // The press of the button stays inside the manager's window until that is answered, so a timer
    // started beforehand has to do the answering.
    wxTimer pick;
    pick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* list = findShown("SourceList");
        if (!list) {
            // The list is not up yet; the timer keeps running and looks again 30 ms later.
            return;
        }
        // Stopped before the screenshot, which lets the toolkit work and could otherwise enter
        // this handler a second time.
        pick.Stop();
        screenshot(list, "acquire_select_source.png");
        // Rows count from zero, so this is the second one, which the check of the kept name
        // expects to be test:1.
        gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 1));
        gtk_dialog_response(GTK_DIALOG(gtk_widget_get_toplevel(list)), GTK_RESPONSE_OK);
    });
    wxTimer scan;
    scan.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* button = findShown("ScanButton");
        // The button can exist before it is on screen, and the grab needs it mapped.
        if (!button || !gtk_widget_get_mapped(button)) {
            return;
        }
        scan.Stop();
        GtkWidget* window = gtk_widget_get_toplevel(button);
        gtk_combo_box_set_active_id(GTK_COMBO_BOX(findNamed(window, "ModeCombo")), "colour");
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(findNamed(window, "ResolutionSpin")), 50);
        screenshot(button, "acquire_source_window.png");
        gtk_button_clicked(GTK_BUTTON(button));
    });
    wxSize scanned;
    runner.script = [&](CAcquireImageDialog* dialog) {
        EXPECT_TRUE(dialog->FindWindow("FromScannerButton")->IsShown());
        EXPECT_TRUE(dialog->FindWindow("SelectSourceButton")->IsShown());
        pick.Start(30);
        press(dialog, "SelectSourceButton");
        // Covers the case where the list never appeared: a timer left running could act on a later
        // window.
        pick.Stop();
        scan.Start(30);
        press(dialog, "FromScannerButton");
        scan.Stop();
        // Without a valid bitmap, scanned stays 0 x 0 and the size check after the run fails.
        if (dialog->getCurrentBitmap().IsOk()) {
            scanned = dialog->getCurrentBitmap().GetSize();
        }
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "acquire_scanned.png");
        press(dialog, "ReadyButton");
    };
    const int count = page->getElementCount();
    openAcquire();
    // At 50 dpi, 157 x 196 pixels is about 3.14 x 3.92 inches; another resolution would change the
    // numbers in proportion.
    EXPECT_EQ(scanned, wxSize(157, 196));
    // Fatal, because the new element is then read at index count, the first one past the old
    // elements.
    ASSERT_EQ(page->getElementCount(), count + 1);
    const orvo::P<CGraphicElement> added = page->getElement(count);
    auto* image = dynamic_cast<CGraphicImage*>(added.get());
    ASSERT_TRUE(image && image->getBitmap());
    EXPECT_EQ(image->getBitmap()->GetSize(), wxSize(157, 196));
    EXPECT_TRUE(runner.messages.empty());
    // The choice is kept for the next session under the user's folder.
    std::string kept;
    // If the file is missing, kept stays empty and the comparison below fails.
    std::getline(std::ifstream(user.path() / "velmora" / "twain_source"), kept);
    EXPECT_EQ(kept, "test:1");
}

TEST_F(MainFrameScanner, WithoutAManagerTheButtonsHideAndEachUseTellsSo)
{
    CScanManager::getInstance()->setManagerPath("/nonexistent/libtwain_32.so");
    runner.script = [&](CAcquireImageDialog* dialog) {
        EXPECT_FALSE(dialog->FindWindow("FromScannerButton")->IsShown());
        EXPECT_FALSE(dialog->FindWindow("SelectSourceButton")->IsShown());
        // Opening the dialog has already produced one message before any button is pressed.
        EXPECT_EQ(runner.messages, std::vector<wxString>{kNoScanner});
        press(dialog, "SelectSourceButton");
        press(dialog, "FromScannerButton");
        EXPECT_FALSE(dialog->getCurrentBitmap().IsOk());
        press(dialog, "CancelButton");
    };
    const int count = page->getElementCount();
    openAcquire();
    // One message from opening and one from each of the two presses make three.
    EXPECT_EQ(runner.messages, std::vector<wxString>(3, kNoScanner));
    EXPECT_EQ(page->getElementCount(), count);
}

} // namespace
