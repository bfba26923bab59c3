// The scanner object over the SANE source manager stand-in with SANE's
// "test" backend alone: the selection window's choice, and a scan from the
// source's own window delivered to the listener.

#include "graphics/components/Twain_MSW.h"
#include "orvo/Signal.h"

#include "GtkWindows.h"
#include "SaneTestBackend.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace graphics::components;

namespace {

using twaintest::findNamed;
using twaintest::findShown;

// Keeps only the size of each delivered bitmap, which lets the tests check how many pictures
// arrived and at what resolution without comparing pixels.
class Listener : public IImageScanner::IListener {
public:
    void onImageAcquired(const wxBitmap& bitmap) override { sizes.push_back(bitmap.GetSize()); }
    std::vector<wxSize> sizes;
};

TEST(SaneScanner, SelectAndScanThroughTheStandIn)
{
    testsupport::TempDir user;
    twaintest::useSaneTestBackend(VELMORA_TWAIN_32);
    // Set before the first scanner exists, so that whatever is looked up through this variable
    // lands in the temporary directory and not in the user's own configuration.
    setenv("XDG_CONFIG_HOME", user.path().c_str(), 1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scan", wxDefaultPosition, wxSize(200, 150));
    frame->Show();

    // The selection lists test:0 and test:1; test:1 is kept.
    {
        // The block drops this scanner before the second one is created, so the later check for
        // test:1 cannot be met by state held in this object.
        auto twain = orvo::createObject<CTwain_MSW>(frame, VELMORA_TWAIN_32);
        ASSERT_TRUE(twain->isAvailable());
        wxTimer pick;
        // selectSource returns only once its dialog is answered, so the answer has to come from a
        // timer started beforehand. The handler polls until the list is shown and stops itself
        // first, so the dialog is answered once.
        pick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (GtkWidget* list = findShown("SourceList")) {
                pick.Stop();
                gtk_list_box_select_row(GTK_LIST_BOX(list),
                                        gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 1));
                gtk_dialog_response(GTK_DIALOG(gtk_widget_get_toplevel(list)), GTK_RESPONSE_OK);
            }
        });
        pick.Start(30);
        EXPECT_TRUE(twain->selectSource());
        EXPECT_STREQ(twain->getSourceIdentity().ProductName, "test:1");
    }

    // Scan at 50 dpi in colour: 157 x 196 from the default, now test:1.
    Listener listener;
    auto twain = orvo::createObject<CTwain_MSW>(frame, VELMORA_TWAIN_32);
    twain->setListener(&listener);
    wxTimer press;
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (GtkWidget* scan = findShown("ScanButton")) {
            press.Stop();
            GtkWidget* window = gtk_widget_get_toplevel(scan);
            // Mode and resolution go in before the click, because the click starts the scan with
            // the values then in the window. At 50 dpi a width of 80 mm gives 80 / 25.4 * 50 =
            // 157.48, cut to 157 pixels.
            gtk_combo_box_set_active_id(GTK_COMBO_BOX(findNamed(window, "ModeCombo")), "colour");
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(findNamed(window, "ResolutionSpin")), 50);
            gtk_button_clicked(GTK_BUTTON(scan));
        }
    });
    press.Start(30);
    ASSERT_TRUE(twain->acquire(nullptr));
    EXPECT_STREQ(twain->getSourceIdentity().ProductName, "test:1");
    ASSERT_EQ(listener.sizes.size(), 1u);
    EXPECT_EQ(listener.sizes[0], wxSize(157, 196));
    // The scanner is released first and the toolkit gets some turns, so that a window that is
    // still closing is not mistaken for one left open.
    twain = nullptr;
    testsupport::letToolkitWork(2);
    EXPECT_EQ(findShown("SourceWindow"), nullptr);
    // Destroy on a top-level window defers the deletion to the event loop, so the turns after it
    // are needed to really free the frame.
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

// The source window takes the user's clicks while the caller's modal dialog
// runs, as the acquire dialog's scan has it.
TEST(SaneScanner, TheSourceWindowWorksBesideAModalDialog)
{
    testsupport::TempDir user;
    twaintest::useSaneTestBackend(VELMORA_TWAIN_32);
    setenv("XDG_CONFIG_HOME", user.path().c_str(), 1);
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "modal", wxDefaultPosition, wxSize(200, 150));
    Listener listener;
    orvo::P<orvo::ISignal> abort = orvo::createSignal();
    bool acquired = false;
    int ticks = 0;
    bool clicked = false;
    wxTimer start;
    wxTimer press;
    // Fires inside ShowModal's event loop, so acquire runs nested in the modal dialog. EndModal
    // comes last and lets ShowModal return.
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto twain = orvo::createObject<CTwain_MSW>(dialog, VELMORA_TWAIN_32);
        twain->setListener(&listener);
        press.Start(50);
        acquired = twain->acquire(abort.get());
        press.Stop();
        twain = nullptr;
        dialog->EndModal(wxID_OK);
    });
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // This timer is also the time limit: 600 ticks of 50 ms are about 30 seconds, after which
        // the abort signal makes acquire return instead of hanging the test.
        if (++ticks > 600) {
            abort->set(); // the click never arrived
            return;
        }
        GtkWidget* scan = findShown("ScanButton");
        // The timer keeps running after the click, so the flag prevents a second one. An unmapped
        // button has no usable screen position yet.
        if (clicked || !scan || !gtk_widget_get_mapped(scan)) {
            return;
        }
        GtkWidget* window = gtk_widget_get_toplevel(scan);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(findNamed(window, "ResolutionSpin")), 25);
        int x = 0;
        int y = 0;
        // The allocation is relative to the GDK window, so both are added to get screen
        // coordinates. With an origin of (100, 50) and a box at (10, 20) of 80 x 30, the pointer
        // goes to (150, 85).
        gdk_window_get_origin(gtk_widget_get_window(scan), &x, &y);
        GtkAllocation box;
        gtk_widget_get_allocation(scan, &box);
        wxUIActionSimulator input;
        input.MouseMove(x + box.x + box.width / 2, y + box.y + box.height / 2);
        testsupport::letToolkitWork(5);
        // A simulated mouse click passes through the toolkit's modal input handling, which
        // gtk_button_clicked would bypass; that path is what this test is about.
        input.MouseClick();
        clicked = true;
    });
    start.StartOnce(100);
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(acquired);
    // An unset signal shows that the scan ended through the click and not through the time limit.
    EXPECT_FALSE(abort->isSet());
    ASSERT_EQ(listener.sizes.size(), 1u);
    EXPECT_EQ(listener.sizes[0].GetWidth(), 78); // 80 mm at 25 dpi
    dialog->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
