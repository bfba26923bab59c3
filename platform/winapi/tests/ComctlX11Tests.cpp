/*
 * Puts the controls into real X11 windows, saves screenshots of them and moves the real pointer
 * over them. Each test creates a frame and installs a message handler for it, which either records
 * notifications or paints. Pointer input arrives asynchronously, so the tests poll with waitFor
 * until the expected notifications are in, and only then check them. The screenshots are only
 * checked for not being empty; the firm checks are on notifications, control state and a few
 * pixels.
 */
#include "X11Tests.h"

#include "winapi/comctl32.h"
#include "winapi/uxtheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace x11test;

namespace {

class ComctlX11 : public X11Test {
protected:
    // Takes corner coordinates and turns them into the width and height that CreateWindowExW
    // wants. For a child window the menu argument carries the id, widened to pointer size before
    // the cast.
    HWND control(HWND parent, const char16_t* className, const char16_t* text, DWORD style, RECT r, int id)
    {
        return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }
};

// The pointer helpers work in screen coordinates, while item, header and thumb rectangles come in
// client coordinates.
POINT screenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

} // namespace

TEST_F(ComctlX11, ReportListViewShowsAndAnswersTheRealPointer)
{
    HWND w = frame(100, 80, 440, 300, GetSysColor(COLOR_BTNFACE));
    std::vector<int> changed;
    std::vector<UINT> headerCodes;
    // The handler captures the vectors by reference and returns true just where it has set result.
    handlers()[w] = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        if (message != WM_NOTIFY)
            return false;
        // NMHDR is the first member of the larger notification structures, so its code has to be
        // checked before the cast to NMLISTVIEW.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == LVN_ITEMCHANGED) {
            const auto* note = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Losing the selection or gaining focus also sends LVN_ITEMCHANGED. Moving the
            // selection from row 1 to row 3 therefore records 3 alone.
            if (note->uNewState & LVIS_SELECTED)
                changed.push_back(note->iItem);
        }
        if (header->code == HDN_BEGINTRACKW || header->code == HDN_ENDTRACKW)
            headerCodes.push_back(header->code);
        result = 0;
        return true;
    };
    HWND list =
        control(w, WC_LISTVIEWW, u"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, RECT{10, 10, 430, 290}, 1);
    // A mask of 0 in wParam applies the whole style value rather than selected bits.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 3);
    // Index -1 appends, so the icons become images 0, 1 and 2 in this order.
    for (LPCWSTR icon : {IDI_INFORMATION, IDI_WARNING, IDI_ERROR})
        ImageList_ReplaceIcon(images, -1, LoadIconW(nullptr, icon));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    const char16_t* titles[] = {u"Picture", u"Duration", u"Transition"};
    const int widths[] = {170, 90, 120};
    const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
    for (int c = 0; c < 3; ++c) {
        // pszText points to writable text, so the literal is copied into a string that outlives
        // the synchronous send.
        std::u16string title = titles[c];
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = title.data();
        column.cx = widths[c];
        column.fmt = formats[c];
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    const char16_t* names[] = {u"Harbour at dawn.jpg",
                               u"Market square.jpg",
                               u"Lighthouse.png",
                               u"Old bridge.jpg",
                               u"A very long file name that does not fit.jpg",
                               u"Sunset.png"};
    for (int i = 0; i < 6; ++i) {
        std::u16string name = names[i];
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        // Cycles through the three icons: rows 0 to 5 get 0, 1, 2, 0, 1, 2.
        item.iImage = i % 3;
        item.pszText = name.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Row 0 reads "3.0 s" and row 5 "8.0 s". The cast is needed because adding i makes the
        // character an int.
        std::u16string seconds = std::u16string(u"") + static_cast<char16_t>(u'3' + i) + u".0 s";
        std::u16string fade = i % 2 ? u"Fade" : u"Wipe";
        item.iSubItem = 1;
        item.pszText = seconds.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 2;
        item.pszText = fade.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW state{};
    // State image 2 is the ticked box and 1 the empty one. The mask confines the change to those
    // bits, so selection and focus stay as they are; rows 0 and 2 get the tick.
    state.state = INDEXTOSTATEIMAGEMASK(2);
    state.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    // Focus goes to row 4 while row 1 stays selected, so the screenshot shows both looks apart.
    state.state = LVIS_FOCUSED;
    state.stateMask = LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&state));
    SetFocus(list);
    settle();
    EXPECT_FALSE(testsupport::grabXWindow(xidOf(w), "comctl_listview.png").empty());

    RECT row{};
    // LVM_GETITEMRECT reads left as the choice of rectangle before it overwrites the structure, so
    // it must be set before the call.
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
    // x = 250 falls in the second column, which spans 170 to 260. A click there selects the row
    // because of LVS_EX_FULLROWSELECT.
    const POINT at = screenPoint(list, 250, (row.top + row.bottom) / 2);
    // Selecting row 1 during the setup was recorded too; without this the wait below would end
    // before the click arrived.
    changed.clear();
    testsupport::clickAt(at.x, at.y);
    ASSERT_TRUE(waitFor([&] { return !changed.empty(); }));
    EXPECT_EQ(changed.back(), 3);

    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT headerRect{};
    GetClientRect(header, &headerRect);
    // The first column is 170 wide, so x = 170 is on its divider, and dragging 40 pixels right
    // makes it 210.
    const POINT from = screenPoint(header, 170, headerRect.bottom / 2);
    testsupport::dragFromTo(from.x, from.y, from.x + 40, from.y);
    ASSERT_TRUE(waitFor([&] { return headerCodes.size() >= 2; }));
    EXPECT_EQ(headerCodes.front(), HDN_BEGINTRACKW);
    EXPECT_EQ(headerCodes.back(), HDN_ENDTRACKW);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 210);
    DestroyWindow(w);
}

TEST_F(ComctlX11, ProgressTrackbarAndTabsShowAndTheThumbFollowsTheRealPointer)
{
    HWND w = frame(100, 80, 460, 300, GetSysColor(COLOR_BTNFACE));
    std::vector<WORD> scrolls;
    handlers()[w] = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message == WM_HSCROLL) {
            // The low word of wParam is the scroll code; the high word, the position, is dropped.
            scrolls.push_back(LOWORD(static_cast<DWORD>(wParam)));
            result = 0;
            return true;
        }
        if (message == WM_NOTIFY) {
            result = 0;
            return true;
        }
        return false;
    };
    // The controls made below are siblings lying over the tab control, not its children.
    // WS_CLIPSIBLINGS keeps its painting off them.
    HWND tabs = control(w, WC_TABCONTROLW, u"", WS_CLIPSIBLINGS, RECT{10, 10, 450, 290}, 1);
    for (const char16_t* title : {u"Pictures", u"Music", u"Titles"}) {
        std::u16string text = title;
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // Using the current count as the index appends, so the tabs keep the order of the titles.
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    // Starts as the tab control's own rectangle in the frame's coordinates. FALSE shrinks it to
    // the page area, so the siblings can be placed from it directly.
    RECT page{10, 10, 450, 290};
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    HWND progress = control(w, PROGRESS_CLASSW, u"", 0,
                            RECT{page.left + 10, page.top + 20, page.right - 10, page.top + 40}, 2);
    SendMessageW(progress, PBM_SETPOS, 50, 0);
    HWND bar = control(w, TRACKBAR_CLASSW, u"", TBS_AUTOTICKS,
                       RECT{page.left + 10, page.top + 60, page.right - 10, page.top + 100}, 3);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(bar, TBM_SETTICFREQ, 10, 0);
    SendMessageW(bar, TBM_SETPOS, TRUE, 20);
    HWND picker = control(w, DATETIMEPICK_CLASSW, u"", WS_BORDER | DTS_LONGDATEFORMAT,
                          RECT{page.left + 10, page.top + 110, page.left + 230, page.top + 134}, 4);
    // The third field is the weekday: 31 January 2024 was a Wednesday, which is 3.
    const SYSTEMTIME day{2024, 1, 3, 31, 9, 30, 0, 0};
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    // Sent rather than queued, so the calendar already exists when the next line asks for it.
    SendMessageW(picker, WM_KEYDOWN, VK_F4, 0);
    HWND popup = reinterpret_cast<HWND>(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(popup, nullptr);
    settle();
    settle(); // the popup's Expose re-presents it once mapped
    // The screen: a window's own image leaves out the popup above it.
    EXPECT_FALSE(testsupport::grabXWindow(DefaultRootWindow(m_display), "comctl_controls.png").empty());
    // Escape has to destroy the popup, not just hide it, before the pointer drag begins.
    SendMessageW(picker, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(popup));

    RECT thumb{};
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const POINT from = screenPoint(bar, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    testsupport::dragFromTo(from.x, from.y, from.x + 120, from.y);
    // The number of track messages depends on how the pointer motion arrives, so the wait is for
    // the closing message instead of a count.
    ASSERT_TRUE(waitFor([&] { return !scrolls.empty() && scrolls.back() == TB_ENDTRACK; }));
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls.front(), TB_THUMBTRACK);
    EXPECT_EQ(scrolls[scrolls.size() - 2], TB_THUMBPOSITION);
    // The frame's layout decides how far 120 pixels go, so the check is only that the thumb moved
    // up from 20.
    EXPECT_GT(SendMessageW(bar, TBM_GETPOS, 0, 0), 20);
    DestroyWindow(w);
}

TEST_F(ComctlX11, ButtonThemeStatesBesideTheClassicLook)
{
    HWND w = frame(100, 80, 520, 130, GetSysColor(COLOR_BTNFACE));
    // Row one: the five theme states drawn directly; row two: the classic faces.
    handlers()[w] = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        HTHEME theme = OpenThemeData(window, u"Button");
        // The order matters: the PBS_ states run on from PBS_NORMAL, so PBS_NORMAL + i picks the
        // state named by the label. With i = 3 that is PBS_DISABLED.
        const char16_t* labels[] = {u"Normal", u"Hot", u"Pressed", u"Disabled", u"Default"};
        // The classic look has no hot or default face, so both use the plain one; the default
        // button gets its frame separately below.
        const UINT classic[] = {DFCS_BUTTONPUSH, DFCS_BUTTONPUSH, DFCS_BUTTONPUSH | DFCS_PUSHED,
                                DFCS_BUTTONPUSH | DFCS_INACTIVE, DFCS_BUTTONPUSH};
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        for (int i = 0; i < 5; ++i) {
            RECT themed{10 + i * 100, 15, 100 + i * 100, 45};
            DrawThemeBackground(theme, dc, BP_PUSHBUTTON, PBS_NORMAL + i, &themed, nullptr);
            // The label is centred in the area inside the themed border, not in the whole button.
            RECT content{};
            GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, PBS_NORMAL + i, &themed, &content);
            DrawThemeText(theme, dc, BP_PUSHBUTTON, PBS_NORMAL + i, labels[i], -1,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &content);
            RECT plain{10 + i * 100, 70, 100 + i * 100, 100};
            // Draws a one-pixel dark frame, then shrinks the rectangle by one on each side so the
            // face doesn't cover it.
            if (i == 4) {
                FrameRect(dc, &plain, GetSysColorBrush(COLOR_3DDKSHADOW));
                InflateRect(&plain, -1, -1);
            }
            DrawFrameControl(dc, &plain, DFC_BUTTON, classic[i]);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(i == 3 ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
            DrawTextW(dc, labels[i], -1, &plain, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        CloseThemeData(theme);
        EndPaint(window, &ps);
        result = 0;
        return true;
    };
    // Asks for a fresh paint now that the handler is installed; the frame may have been painted
    // before without it.
    InvalidateRect(w, nullptr, TRUE);
    settle();
    EXPECT_FALSE(testsupport::grabXWindow(xidOf(w), "button_themes.png").empty());
    HDC dc = GetDC(w);
    // x = 150 is in the second button (110 to 200), the hot one, and x = 350 in the fourth (310 to
    // 400), the disabled one. y = 20 is five pixels below the top, clear of border and label.
    EXPECT_EQ(GetPixel(dc, 150, 20), RGB(229, 241, 251));
    EXPECT_EQ(GetPixel(dc, 350, 20), RGB(204, 204, 204));
    ReleaseDC(w, dc);
    DestroyWindow(w);
}
