// Cost of the list view's paint, timed in the same run:
//   a full page (30 rows x 4 columns) of a 1,000,000-row owner-data list,
//   painted and scrolled a page   vs the same for a 100-row list   (aim <= 1.2)
//   the page's paint               vs DrawTextW of its 120 cell texts (aim <= 2.0)
//
//   listview_paint_bench
//
// Each line gives both times (best of five) and their ratio. Headless: the
// windows draw into their surfaces.
#include "BestOfFive.h"
#include "winapi/comctl32.h"
#include "winapi/user32.h"
#include "winapi/user32/scroll.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace winapi;

constexpr int kRows = 30;
constexpr int kColumns = 4;
// Repetitions within one measurement. The number is even, so that the alternating page scrolls
// cancel out.
constexpr int kRounds = 40;

using bench::bestSeconds;
using bench::report;

// Builds, for example, "Row 12 column 3" for item 12 and subitem 3. The column is written as a
// single digit, which holds for 0 to 9.
std::u16string cellText(int item, int subItem)
{
    std::u16string text = u"Row ";
    for (char c : std::to_string(item))
        text.push_back(static_cast<char16_t>(c));
    text += u" column ";
    text.push_back(static_cast<char16_t>(u'0' + subItem));
    return text;
}

// An owner-data list stores no cell texts and asks its parent for each one it needs. Building them
// is therefore part of the paint time, and drawTexts calls cellText as well to carry the same
// cost.
LRESULT parentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            if (info->item.mask & LVIF_TEXT) {
                const std::u16string text = cellText(info->item.iItem, info->item.iSubItem);
                // Leaves one place of the list's buffer for the terminator, which copy doesn't
                // write.
                const auto n =
                    std::min<std::size_t>(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
                text.copy(info->item.pszText, n);
                info->item.pszText[n] = 0;
            }
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Page {
    HWND parent = nullptr;
    HWND list = nullptr;
    int rowHeight = 0;
    int header = 0;

    // Creates the list at a provisional height of 200, measures a row and the header, then resizes
    // it to show exactly kRows rows. The parent's window class must be registered before.
    explicit Page(int count)
    {
        parent = CreateWindowExW(0, u"velmora.bench.ListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 900,
                                 nullptr, nullptr, nullptr, nullptr);
        list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                               800, 200, parent, nullptr, nullptr, nullptr);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        for (int c = 0; c < kColumns; ++c) {
            std::u16string title = u"Column " + std::u16string(1, static_cast<char16_t>(u'A' + c));
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 180;
            column.pszText = title.data();
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
        RECT r{};
        // On input, left selects which rectangle of the item is wanted; the call then overwrites
        // the whole structure.
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        // The list hasn't been scrolled yet, so the top of item 0 is the height of the header
        // above it.
        header = r.top;
        rowHeight = r.bottom - r.top;
        RECT client{};
        GetClientRect(list, &client);
        // What the window needs beyond its client area. With 4 pixels of it, a 20 pixel header and
        // 17 pixel rows, the new height is 20 + 30 * 17 + 4 = 534.
        const int chrome = 200 - client.bottom;
        SetWindowPos(list, nullptr, 0, 0, 800, header + kRows * rowHeight + chrome,
                     SWP_NOMOVE | SWP_NOZORDER);
        // Gets the first paint done here, outside the measurements.
        UpdateWindow(list);
    }
    // Destroying the parent destroys the list with it, as its child window.
    ~Page() { DestroyWindow(parent); }

    // Each round paints the whole page, then scrolls and paints what the scroll left invalid. Even
    // rounds go down and odd ones up, so the list ends where it began and both lists have room to
    // scroll. UpdateWindow paints at once instead of waiting for a message loop.
    void paintAndScroll()
    {
        for (int i = 0; i < kRounds; ++i) {
            InvalidateRect(list, nullptr, FALSE);
            UpdateWindow(list);
            SendMessageW(list, WM_VSCROLL, i % 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
            UpdateWindow(list);
        }
    }
    void paint()
    {
        for (int i = 0; i < kRounds; ++i) {
            InvalidateRect(list, nullptr, FALSE);
            UpdateWindow(list);
        }
    }
    // The same texts drawn into the same window alone.
    void drawTexts()
    {
        HDC dc = GetDC(list);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < kRounds; ++i)
            for (int row = 0; row < kRows; ++row)
                for (int c = 0; c < kColumns; ++c) {
                    const std::u16string text = cellText(row, c);
                    // Keeps 6 pixels free on both sides of the 180 pixel column: column 1 runs
                    // from 186 to 354.
                    RECT cell{c * 180 + 6, header + row * rowHeight, c * 180 + 174,
                              header + (row + 1) * rowHeight};
                    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell,
                              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
                }
        ReleaseDC(list, dc);
    }
};

} // namespace

int main()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = parentProcedure;
    wc.lpszClassName = u"velmora.bench.ListParent";
    RegisterClassW(&wc);

    // Both pages exist before the first measurement, so neither is timed with fewer windows around
    // than the other.
    Page million(1000000);
    Page hundred(100);
    const double big = bestSeconds([&] { million.paintAndScroll(); });
    const double small = bestSeconds([&] { hundred.paintAndScroll(); });
    report("page paint + scroll, 1,000,000 rows vs 100 rows", big, small, 1.2);
    const double page = bestSeconds([&] { million.paint(); });
    const double texts = bestSeconds([&] { million.drawTexts(); });
    report("page paint vs DrawTextW of its 120 cells", page, texts, 2.0);
    return 0;
}
