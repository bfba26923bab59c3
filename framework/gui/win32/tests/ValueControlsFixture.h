#pragma once

// The fixture of the value-control tests: a linked top window of a window
// system with its factories, and helpers that inject what a control sends.

#include "CTestWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/comctl32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

namespace valuetest {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;
namespace gw = orvo::gui::win32;

template <class T> wa::HWND handleOf(T* window)
{
    P<gui::ICoreWindow> core = window->getNativeWindow();
    auto* native = dynamicCast<gw::IWin32CoreWindow>(core.get());
    return native ? native->getHandle() : nullptr;
}

template <class Core, class T> Core* coreOf(T* window)
{
    P<gui::ICoreWindow> core = window->getNativeWindow();
    return dynamicCast<Core>(core.get());
}

class ValueControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = createObject<gw::CWindowSystem>();
        system->registerFactories();
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
        top->link();
    }
    void TearDown() override { top = nullptr; }

    // Adds the control to the linked top window, which makes its core window.
    template <class T> P<T> add(P<T> window, const CRect& bounds = {10, 10, 200, 30})
    {
        window->setBounds(bounds);
        top->addChild(window.get(), nullptr);
        return window;
    }

    void scroll(wa::HWND control, wa::WORD code, wa::UINT message = wa::WM_HSCROLL)
    {
        wa::SendMessageW(top->handle(), message, wa::MAKEWPARAM(code, 0),
                         reinterpret_cast<wa::LPARAM>(control));
    }

    void notify(wa::HWND control, wa::NMHDR* header)
    {
        header->hwndFrom = control;
        header->idFrom = static_cast<wa::UINT_PTR>(wa::GetDlgCtrlID(control));
        wa::SendMessageW(top->handle(), wa::WM_NOTIFY, header->idFrom, reinterpret_cast<wa::LPARAM>(header));
    }

    wa::test::Harness harness;
    P<gw::CWindowSystem> system;
    P<CTestWindow> top;
};

} // namespace valuetest
