#pragma once

// A portable window kind for the toolkit's tests: its core window is a plain
// CCoreWindow (or one a test makes) over a stand-in window of a private
// class, asked from a test factory of the window system.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/win32/CCoreWindow.h"

#include <functional>
#include <vector>

namespace guitest {

using namespace orvo;

// The name the test factory is registered under.
extern const char* const kTestCoreWindowFactory;
// Registered with a double-click style and a white background.
extern const char16_t* const kTestWindowClass;

class CTestWindow;

// Makes the core window of a test window over a new native window.
using CoreMaker = std::function<P<gui::win32::CCoreWindow>(
    CTestWindow* window, gui::win32::IWin32WindowSystem* system, winapi::HWND handle)>;

class ITestCoreWindowFactory : public virtual IBase {
public:
    virtual P<gui::win32::CCoreWindow> create(CTestWindow* window,
                                              gui::win32::IWin32WindowSystem* system) = 0;
};

// Registers the test factory with the window system (once is enough).
void registerTestCoreWindowFactory(gui::IWindowSystem* system);

// The Tab order of a list of windows, as the parent object of each; the
// order wraps around at both ends. The windows hold it: clear the list when
// done.
class CTabOrder : public CObject, public virtual gui::ITabParentObject {
public:
    P<gui::IWindow> getFirstWindow(gui::IWindow*) override;
    P<gui::IWindow> getNextWindow(gui::IWindow* window) override { return step(window, 1); }
    P<gui::IWindow> getLastWindow(gui::IWindow*) override;
    P<gui::IWindow> getPreviousWindow(gui::IWindow* window) override { return step(window, -1); }

    std::vector<P<gui::IWindow>> windows;

private:
    P<gui::IWindow> step(gui::IWindow* window, int by);
};

// Runs the GUI thread's loop and the window system's work step until the
// condition holds; false after 10 s.
bool runUntil(gui::IWindowSystem* system, const std::function<bool()>& done);

class CTestWindow : public gui::CWindow {
public:
    explicit CTestWindow(const IValueList* properties = nullptr, gui::IWindowSystem* system = nullptr)
        : gui::CWindow(properties, system)
    {
    }

    // Links a top-level window: a popup at its bounds.
    void link() { linkTopLevel(); }
    // The native window, or null while unlinked.
    winapi::HWND handle();
    gui::win32::CCoreWindow* core();

    void releaseAllKeys(std::int32_t argument) override
    {
        ++releases;
        gui::CWindow::releaseAllKeys(argument);
    }

    void setFocused(bool focused) override
    {
        focusStates.push_back(focused);
        gui::CWindow::setFocused(focused);
    }
    void nativeWindowDestroyed() override
    {
        ++destroyedCalls;
        gui::CWindow::nativeWindowDestroyed();
    }

    // A top-level window of the system at the bounds, the test factory
    // registered; not linked yet.
    static P<CTestWindow> createTopLevel(gui::IWindowSystem* system, const CRect& bounds);

    CoreMaker coreMaker;
    int releases = 0;
    int destroyedCalls = 0;
    std::vector<bool> focusStates;

protected:
    void makeCoreWindow() override;
};

} // namespace guitest
