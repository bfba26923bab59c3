/*
 * Provides the table tests with a live top-level window and with small builders and readers around
 * it. The fixture registers the factories before it creates the window; its add gives a window its
 * bounds, attaches it and remembers it, so that teardown can detach it before the top window is
 * released. The free functions build icons and rows, or ask the list view by message for widths
 * and positions, which lets a test compare with the control's own figures instead of fixed pixel
 * counts.
 */
#pragma once

// Helpers of the table-view and drop-list tests: a top-level test window
// with the kinds' factories, generated icons, and the list view's answers.

#include "CTestWindow.h"
#include "orvo/gui/CTableView.h"
#include "orvo/gui/win32/CIcon.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/comctl32.h"
#include "winapi/gdi32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace guitest {

// A 16 x 16 icon of one colour; owned by the object.
inline P<gui::win32::CIcon> makeColourIcon(winapi::COLORREF colour)
{
    namespace wa = winapi;
    wa::HDC screen = wa::GetWindowDC(nullptr);
    // The bitmap is made from the screen's context because one made from a fresh memory context
    // would be monochrome.
    wa::HBITMAP bitmap = wa::CreateCompatibleBitmap(screen, 16, 16);
    wa::HDC dc = wa::CreateCompatibleDC(screen);
    wa::ReleaseDC(nullptr, screen);
    wa::HGDIOBJ old = wa::SelectObject(dc, bitmap);
    wa::HBRUSH brush = wa::CreateSolidBrush(colour);
    wa::RECT all{0, 0, 16, 16};
    wa::FillRect(dc, &all, brush);
    wa::RECT inner{4, 4, 12, 12};
    // Leaves a border of 4 pixels in the given colour around a white square of 8 x 8. The stock
    // brush belongs to the system and is not deleted.
    wa::FillRect(dc, &inner, static_cast<wa::HBRUSH>(wa::GetStockObject(wa::WHITE_BRUSH)));
    // The bitmap has to leave the context before the icon is made from it and before it is
    // deleted.
    wa::SelectObject(dc, old);
    wa::DeleteObject(brush);
    wa::DeleteDC(dc);
    // One bit per pixel makes 2 bytes for a row of 16, so 32 bytes in all. A zero mask bit means
    // opaque, so the whole square is drawn.
    std::vector<wa::BYTE> zeros(2 * 16, 0);
    wa::HBITMAP mask = wa::CreateBitmap(16, 16, 1, 1, zeros.data());
    wa::ICONINFO info{wa::TRUE, 0, 0, mask, bitmap};
    wa::HICON icon = wa::CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are released here and the icon lives on.
    wa::DeleteObject(mask);
    wa::DeleteObject(bitmap);
    return createObject<gui::win32::CIcon>(icon, true);
}

// An icon that is no Windows icon.
class CForeignIcon : public CObject, public virtual gui::IIcon {
public:
    gui::CSize getSize() override { return {16, 16}; }
};

// Counts the states set on it.
class CCountingRow : public gui::CTableViewRow {
public:
    using gui::CTableViewRow::CTableViewRow;
    void setState(std::uint32_t state, std::uint32_t mask) override
    {
        // Counts calls, not changes: setting a state the row already has counts too.
        ++stateCalls;
        gui::CTableViewRow::setState(state, mask);
    }
    int stateCalls = 0;
};

class CRowClicks : public CObject, public virtual gui::ITableViewRowClickListener {
public:
    // The log is borrowed and must outlive the listener. Several listeners can share one, which
    // then shows their order.
    explicit CRowClicks(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name))
    {
    }
    void rowClicked(gui::ITableView* table, gui::ITableViewRow* row) override
    {
        // The index is looked up when the click arrives, so it reflects rows inserted or removed
        // since the listener was added.
        m_log->push_back(m_name + " " + std::to_string(table->indexOfRow(row)));
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A linked top-level test window of a window system with the factories;
// the windows placed in it are taken out again at the end.
class TopWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = createObject<gui::win32::CWindowSystem>();
        system->registerFactories();
        top = CTestWindow::createTopLevel(system.get(), topBounds);
        top->link();
    }
    void TearDown() override
    {
        for (auto& window : windows) {
            // Children go while the top window still exists; the pump at the end then handles
            // messages that the teardown left in the queue.
            top->removeChild(window.get());
        }
        windows.clear();
        top = nullptr;
        winapi::test::pump();
    }
    template <class T> P<T> add(P<T> window, CRect bounds)
    {
        // Bounds come first, so a native window created on attaching starts at its final size.
        window->setBounds(bounds);
        top->addChild(window.get(), nullptr);
        windows.push_back(P<gui::IWindow>(window.get()));
        return window;
    }
    // Needs a window that already has its native counterpart, so call it after add.
    static winapi::HWND handleOf(gui::IWindow* window)
    {
        P<gui::ICoreWindow> core = window->getNativeWindow();
        return dynamicCast<gui::win32::IWin32CoreWindow>(core.get())->getHandle();
    }

    winapi::test::Harness harness;
    CRect topBounds{0, 0, 640, 480};
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
    std::vector<P<gui::IWindow>> windows;
};

inline P<gui::CTableViewRow> textRow(std::vector<String> texts, gui::IIcon* icon = nullptr)
{
    return createObject<gui::CTableViewRow>(texts, icon);
}

inline std::int32_t columnWidth(winapi::HWND list, int column)
{
    return static_cast<std::int32_t>(winapi::SendMessageW(list, winapi::LVM_GETCOLUMNWIDTH, column, 0));
}

inline std::int32_t stringWidth(winapi::HWND list, const char16_t* text)
{
    return static_cast<std::int32_t>(
        winapi::SendMessageW(list, winapi::LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<winapi::LPARAM>(text)));
}

// The screen point in the middle of an item's label.
inline winapi::POINT itemPoint(winapi::HWND list, int item, int dx = 0)
{
    winapi::RECT rect{};
    // LVM_GETITEMRECT reads the wanted part of the item from the left field before it overwrites
    // the rectangle.
    rect.left = winapi::LVIR_LABEL;
    winapi::SendMessageW(list, winapi::LVM_GETITEMRECT, item, reinterpret_cast<winapi::LPARAM>(&rect));
    // The point is halfway down the label but only 4 pixels plus dx from its left edge, so it
    // falls on short texts too.
    return winapi::test::clientPoint(list, rect.left + 4 + dx, (rect.top + rect.bottom) / 2);
}

} // namespace guitest
