// The scanner object over the SANE source manager stand-in with SANE's
// "test" backend alone: the selection window's choice, and a scan from the
// source's own window delivered to the listener.

#include "graphics/components/Twain_MSW.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace graphics::components;

namespace {

GtkWidget* findNamed(GtkWidget* widget, const char* name)
{
    if (std::strcmp(gtk_widget_get_name(widget), name) == 0) {
        return widget;
    }
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c && !found; c = c->next) {
            found = findNamed(GTK_WIDGET(c->data), name);
        }
        g_list_free(children);
    }
    return found;
}

GtkWidget* findShown(const char* name)
{
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* w = windows; w && !found; w = w->next) {
        if (gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            found = findNamed(GTK_WIDGET(w->data), name);
        }
    }
    g_list_free(windows);
    return found;
}

class Listener : public IImageScanner::IListener {
public:
    void onImageAcquired(const wxBitmap& bitmap) override { sizes.push_back(bitmap.GetSize()); }
    std::vector<wxSize> sizes;
};

TEST(SaneScanner, SelectAndScanThroughTheStandIn)
{
    testsupport::TempDir config;
    testsupport::TempDir user;
    std::ofstream(config.file("dll.conf")) << "test\n";
    std::filesystem::copy_file("/etc/sane.d/test.conf", config.path() / "test.conf");
    setenv("SANE_CONFIG_DIR", config.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", user.path().c_str(), 1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scan", wxDefaultPosition, wxSize(200, 150));
    frame->Show();

    // The selection lists test:0 and test:1; test:1 is kept.
    {
        auto twain = orvo::createObject<CTwain_MSW>(frame, VELMORA_TWAIN_32);
        ASSERT_TRUE(twain->isAvailable());
        wxTimer pick;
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
    twain = nullptr;
    testsupport::letToolkitWork(2);
    EXPECT_EQ(findShown("SourceWindow"), nullptr);
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
