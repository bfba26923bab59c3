#include "CTestWindow.h"
#include "orvo/Array.h"
#include "orvo/gui/CDragDropTargetEvent.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/XTestInput.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"
#include "winapi/x11/Backend.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
namespace wa = winapi;

std::string textOf(IBase* object)
{
    auto* string = object ? dynamicCast<IString>(object) : nullptr;
    if (!string) {
        return "<not a text>";
    }
    const String wide = String(string).toUTF16();
    const auto* units = static_cast<const char16_t*>(wide->getData());
    return std::string(units, units + wide->getLength());
}

class CDropLog : public CObject, public virtual gui::IDropTargetListener {
public:
    std::vector<std::string> calls;
    std::int32_t effect = -1;
    std::string contentType;
    std::string text;

    std::int32_t getAcceptedEffects(gui::IDragDropTargetEvent*) override { return 7; }
    void dragEntered(gui::IDragDropTargetEvent*) override { calls.push_back("entered"); }
    void dragOver(gui::IDragDropTargetEvent*) override { calls.push_back("over"); }
    void dragLeft(gui::IDragDropTargetEvent*) override { calls.push_back("left"); }
    void dropped(gui::IDragDropTargetEvent* event) override
    {
        calls.push_back("dropped");
        effect = event->getEffect();
        P<IMultiFormatData> data = event->getData();
        contentType = data ? textOf(data->getContentType().get()) : "<no data>";
        text = data ? textOf(data->getData(String(IMultiFormatData::kFormatString)).get()) : "<no data>";
    }
};

void gtkDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri)
{
    gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

// Runs GTK's loop and ours until the condition holds; false after 10 s.
bool spin(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const wa::UINT_PTR timer = wa::SetTimer(nullptr, 0, 5, nullptr);
    bool met = false;
    while (!(met = done()) && std::chrono::steady_clock::now() < deadline) {
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        wa::MSG msg;
        if (wa::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            break;
        }
        wa::TranslateMessage(&msg);
        wa::DispatchMessageW(&msg);
        wa::test::pump();
    }
    wa::KillTimer(nullptr, timer);
    return met;
}

TEST(DragDropX11, AFileDraggedFromAnotherProgramReachesTheDropListener)
{
    wa::test::Harness harness;
    ASSERT_TRUE(wa::x11::install());
    ASSERT_TRUE(testsupport::xtestAvailable());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    P<gui::win32::CWindowSystem> system = createObject<gui::win32::CWindowSystem>();
    P<CDropLog> log = createObject<CDropLog>();
    P<guitest::CTestWindow> frame = guitest::CTestWindow::createTopLevel(system.get(), {150, 120, 300, 200});
    frame->setDropTargetListener(log.get());
    frame->link();
    wa::ShowWindow(frame->handle(), wa::SW_SHOW);

    std::string uri = "file:///tmp/show/a.txt";
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window), 700, 100);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("a.txt"));
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(gtkDataGet), uri.data());
    GdkDragContext* drag = nullptr;
    g_signal_connect(box, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer slot) {
                         *static_cast<GdkDragContext**>(slot) = context;
                     }),
                     &drag);
    g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer slot) {
                         *static_cast<GdkDragContext**>(slot) = nullptr;
                     }),
                     &drag);
    gtk_widget_show_all(window);
    ASSERT_TRUE(spin([&] {
        GdkWindow* g = gtk_widget_get_window(box);
        return g && gdk_window_is_viewable(g);
    }));
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(box), &x, &y);
    x += 50;
    y += 50;

    testsupport::pointerTo(x, y);
    testsupport::buttonDown(1);
    for (int step = 1; step <= 6 && !drag; ++step) {
        testsupport::pointerTo(x - 10 * step, y);
        spin([&] { return drag != nullptr; });
    }
    ASSERT_NE(drag, nullptr);
    const wa::POINT over = wa::test::clientPoint(frame->handle(), 150, 100);
    for (int step = 0; step < 3; ++step) {
        testsupport::pointerTo(over.x + step * 5, over.y);
        spin([&] { return drag && gdk_drag_context_get_selected_action(drag) != 0; });
    }
    testsupport::buttonUp(1);
    EXPECT_TRUE(spin([&] { return log->effect >= 0; }));
    spin([&] { return drag == nullptr; });

    ASSERT_FALSE(log->calls.empty());
    EXPECT_EQ(log->calls.front(), "entered");
    EXPECT_EQ(log->calls.back(), "dropped");
    EXPECT_EQ(log->effect, gui::kDropEffectCopy);
    EXPECT_EQ(log->contentType, IMultiFormatData::kContentTypeMultipleURIs);
    EXPECT_NE(log->text.find("a.txt"), std::string::npos) << log->text;

    gtk_widget_destroy(window);
    spin([] { return true; });
    frame = nullptr;
    wa::test::pump();
    wa::x11::uninstall();
}

} // namespace
