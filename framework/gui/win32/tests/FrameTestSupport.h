/*
 * Builds frame windows for the tests and reaches through them to the native side, so that a test
 * can act on the frame and check the window, or the other way round. makeFrame() returns a frame
 * that is not linked yet; the test adds options, styles or listeners, calls link(), and then uses
 * handleOf() or coreOf().
 */
#pragma once

// The frame suites' fixture: the stand-in's harness on a 1024 x 768 screen
// with the work area (0, 0, 1024, 738), a window system with its factories,
// the frame resource script under the program's module, and small helpers.

#include "CTestWindow.h"
#include "orvo/URI.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CFrameWindow.h"
#include "orvo/gui/win32/CCoreFrameWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace frametest {

using namespace orvo;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Centring is computed from this work area, so changing it changes the positions the tests
        // expect.
        winapi::test::setScreen(1024, 768, {0, 0, 1024, 738});
        std::ifstream script(VELMORA_GUI_TEST_DATA "/frames.rc");
        std::stringstream text;
        text << script.rdbuf();
        std::string error;
        ASSERT_TRUE(winapi::LoadResourceScript(winapi::GetModuleHandleW(nullptr), text.str(),
                                               VELMORA_GUI_TEST_DATA, &error))
            << error;
        system = createObject<gui::win32::CWindowSystem>();
        system->registerFactories();
    }

    P<gui::CFrameWindow> makeFrame(const CRect& bounds, bool visible = true)
    {
        auto frame = createObject<gui::CFrameWindow>(nullptr, system.get());
        frame->setVisible(visible);
        frame->setBounds(bounds);
        return frame;
    }

    static winapi::HWND handleOf(gui::IWindow* window)
    {
        P<gui::ICoreWindow> core = window->getWin32Window();
        auto* native = dynamicCast<gui::win32::IWin32CoreWindow>(core.get());
        return native ? native->getHandle() : nullptr;
    }

    // Returns a plain pointer that holds no reference, so use it only while the frame keeps its
    // core window.
    static gui::win32::CCoreFrameWindow* coreOf(gui::IWindow* window)
    {
        return dynamicCast<gui::win32::CCoreFrameWindow>(window->getWin32Window().get());
    }

    // A null argument leaves its key out of the list altogether.
    static P<IValueList> resourceOptions(const char* icon, const char* menu)
    {
        auto options = createObject<CValueList>(false);
        if (icon) {
            options->set("iconURI", createObject<CURI>(String(icon)).get());
        }
        if (menu) {
            options->set("menuURI", createObject<CURI>(String(menu)).get());
        }
        return options;
    }

    // Declared before the window system and therefore destroyed after it.
    winapi::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
};

// Logs "ask <id>" and "tell <id>"; vetoes while agrees is false.
class RecordingFrameListener : public CObject, public virtual gui::IFrameWindowListener {
public:
    // The log is borrowed and must outlive the listener.
    RecordingFrameListener(int id, std::vector<std::string>* log) : id(id), log(log) {}
    bool canClose(gui::IFrameWindow*) override
    {
        log->push_back("ask " + std::to_string(id));
        return agrees;
    }
    void onClose(gui::IFrameWindow*) override { log->push_back("tell " + std::to_string(id)); }

    int id;
    std::vector<std::string>* log;
    bool agrees = true;
};

} // namespace frametest
