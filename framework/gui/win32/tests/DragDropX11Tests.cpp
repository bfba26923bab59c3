/*
 * Drags a file URI from a GTK window onto a portable window over a real X server and checks what
 * the drop listener receives. XTest input moves the pointer, while spin() keeps both the GTK loop
 * and the window system's message loop running until a condition holds. The listener's log ends
 * the drag: its effect turns from -1 to a real value on the drop, and the assertions read the rest
 * from it.
 */
#include "CTestWindow.h"
#include "orvo/Array.h"
#include "orvo/gui/CDragDropTargetEvent.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/GtkDragSource.h"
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

// Null and objects that are no string give a marker text, so a failed comparison shows the reason.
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
    // No effect is negative, so -1 means that no drop has come; even a drop with the effect none
    // (0) ends the wait.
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

// Runs GTK's loop and ours until the condition holds; false after 10 s.
bool spin(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // GetMessageW blocks while the queue is empty. The timer wakes it every few milliseconds, so
    // that GTK's events, the condition and the deadline get their turn.
    const wa::UINT_PTR timer = wa::SetTimer(nullptr, 0, 5, nullptr);
    bool met = false;
    while (!(met = done()) && std::chrono::steady_clock::now() < deadline) {
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        wa::MSG msg;
        // Zero stands for WM_QUIT and a negative value for an error; both end the wait early with
        // the last result of done().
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

    // The source starts at x 700, right of the frame that ends near x 450, so the two do not cover
    // each other.
    testsupport::GtkDragSource source("file:///tmp/show/a.txt", 700, 100);
    ASSERT_TRUE(source.show(spin));
    const wa::POINT over = wa::test::clientPoint(frame->handle(), 150, 100);
    EXPECT_TRUE(source.dragTo(over.x, over.y, spin, [&] { return log->effect >= 0; }));

    ASSERT_FALSE(log->calls.empty());
    EXPECT_EQ(log->calls.front(), "entered");
    EXPECT_EQ(log->calls.back(), "dropped");
    EXPECT_EQ(log->effect, gui::kDropEffectCopy);
    EXPECT_EQ(log->contentType, IMultiFormatData::kContentTypeMultipleURIs);
    EXPECT_NE(log->text.find("a.txt"), std::string::npos) << log->text;

    // The window goes first and its remaining messages are handled while the backend is still
    // installed.
    frame = nullptr;
    wa::test::pump();
    wa::x11::uninstall();
}

} // namespace
