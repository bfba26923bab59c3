/*
 * Checks what the list view asks of its owner while painting, and how it lays out, measures and
 * colours its rows. The lists here mostly hold no text: the control requests it by notification,
 * and the base fixture records those requests for the tests to count. A test that counts therefore
 * clears the records, forces a paint and then reads them. Geometry is read from the control or
 * worked out from the font rather than written down as fixed row heights.
 */
#include "ComctlListViewTests.h"
#include "winapi/user32/scroll.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace comctltest;

namespace {

class ListViewPaint : public ListViewTest {
protected:
    // Header and row heights as the control lays them out.
    void rowGeometry(int& header, int& row)
    {
        // The message takes the wanted part in r.left and overwrites it with the result. Row 0
        // begins right under the header, so its top is the header's height; this holds while the
        // list is scrolled to the top.
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        header = r.top;
        row = r.bottom - r.top;
    }
    // A list of exactly `rows` visible rows.
    HWND pageList(int count, int rows)
    {
        makeList(count);
        int header = 0;
        int row = 0;
        rowGeometry(header, row);
        const RECT window = windowRect(list);
        // The window's height beyond its client area, such as borders. Adding it makes the client
        // area exactly the header plus the wanted rows.
        const int chrome = (window.bottom - window.top) - clientRect(list).bottom;
        SetWindowPos(list, nullptr, 0, 0, 340, header + rows * row + chrome, SWP_NOMOVE | SWP_NOZORDER);
        test::pump();
        // Creating and resizing the list may have painted it; those requests must not be counted.
        requests.clear();
        return list;
    }
    // Invalidating just marks the area. UpdateWindow paints it before returning, so requests then
    // describes one full paint.
    void repaint()
    {
        requests.clear();
        InvalidateRect(list, nullptr, FALSE);
        UpdateWindow(list);
    }
};

} // namespace

TEST_F(ListViewPaint, AMillionRowsAskOnlyForTheVisibleCells)
{
    pageList(1000000, 20);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 20);
    repaint();
    const auto texts = textRequests();
    // 20 visible rows of three columns, however long the list is.
    EXPECT_EQ(texts.size(), 60u);
    for (const Request& r : texts)
        EXPECT_LT(r.item, 20);
    // With no callback mask set, the list knows the states itself and must not ask for them.
    for (const Request& r : requests)
        EXPECT_FALSE(r.mask & LVIF_STATE);

    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // Hands the check box state over to the owner, so the list has to ask for it when it paints.
    SendMessageW(list, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    repaint();
    EXPECT_EQ(textRequests().size(), 60u);
    int stateRequests = 0;
    for (const Request& r : requests)
        if (r.mask & LVIF_STATE) {
            ++stateRequests;
            EXPECT_EQ(r.subItem, 0);
            EXPECT_EQ(r.stateMask & LVIS_STATEIMAGEMASK, LVIS_STATEIMAGEMASK);
        }
    // One state request per visible row, made for the first column; the text count above does not
    // grow.
    EXPECT_EQ(stateRequests, 20);

    // One page down asks for the new rows only.
    requests.clear();
    // Moves the top from row 0 to row 20. The new page, rows 20 to 39, shares no row with the old
    // one, so it costs another 60 texts.
    SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(list);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 20);
    const auto scrolled = textRequests();
    EXPECT_EQ(scrolled.size(), 60u);
    for (const Request& r : scrolled) {
        EXPECT_GE(r.item, 20);
        EXPECT_LT(r.item, 40);
    }
}

TEST_F(ListViewPaint, NarrowSystemsAskTheNarrowDisplayInfo)
{
    // With this wide call failing, the list turns to the narrow notification. Set before the list
    // is created.
    test::failCall("CreatePropertySheetPageW", ERROR_CALL_NOT_IMPLEMENTED);
    makeList(5);
    char16_t buffer[32]{};
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = buffer;
    item.cchTextMax = 32;
    SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item));
    // The answer arrives as narrow text and is widened for the caller; the u-umlaut must survive
    // that.
    EXPECT_EQ(std::u16string(buffer), u"M\u00FCller");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().code, LVN_GETDISPINFOA);

    std::u16string omega = u"\u03A9mega";
    LVCOLUMNW wide{};
    wide.mask = LVCF_TEXT;
    wide.pszText = omega.data();
    SendMessageW(list, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&wide));
    char narrow[16]{};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = narrow;
    column.cchTextMax = 16;
    SendMessageW(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // The omega has no place in the narrow code page and becomes '?'.
    EXPECT_EQ(std::string(narrow), "?mega");
}

TEST_F(ListViewPaint, ForeignOrMissingTextAnswersAreEmpty)
{
    makeList(5);
    // Valid text, but not in the buffer that the list offered for the answer.
    static char16_t foreign[] = u"elsewhere";
    for (LPWSTR answer : {static_cast<LPWSTR>(nullptr), static_cast<LPWSTR>(foreign)}) {
        // Returns true for the text request, so the answer counts as given, though it is null or
        // points elsewhere. Other notifications pass through unanswered.
        onNotify = [answer](NMHDR* header, LRESULT& result) {
            result = 0;
            if (header->code != LVN_GETDISPINFOW)
                return false;
            reinterpret_cast<NMLVDISPINFOW*>(header)->item.pszText = answer;
            return true;
        };
        char16_t buffer[16] = u"unchanged";
        LVITEMW item{};
        item.pszText = buffer;
        item.cchTextMax = 16;
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item)), 0);
        // The buffer is emptied, not left with its old content, and the reported length is 0.
        EXPECT_EQ(std::u16string(buffer), u"");
    }
}

TEST_F(ListViewPaint, MeasuresFollowTheFontAndTheLayout)
{
    makeList(30);
    HFONT font = CreateFontW(-15, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Measures with the same font outside the control, to have independent numbers to compare
    // with. The old font is selected again before the DC is released.
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"Velmora", 7, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    EXPECT_EQ(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"Velmora")), extent.cx);

    int header = 0;
    int row = 0;
    rowGeometry(header, row);
    // The header is 8 pixels taller than the font and a row 4 pixels.
    EXPECT_EQ(header, metrics.tmHeight + 8);
    EXPECT_EQ(row, metrics.tmHeight + 4);
    const LRESULT view = SendMessageW(list, LVM_APPROXIMATEVIEWRECT, 10, -1);
    // Three columns of 100 make the width; the height is the header and the ten rows asked about.
    EXPECT_EQ(LOWORD(static_cast<DWORD>(view)), 300);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(view)), header + 10 * row);

    // Auto sizes: the wider of the header and the cells.
    std::u16string title = u"A rather long column title";
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = title.data();
    SendMessageW(list, LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0));
    const int titleWidth =
        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())));
    // The title is wider than the cells here, so it decides the width; 12 pixels are padding.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), titleWidth + 12);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0));
    // Without the header the cells decide. Rows from 10 on have the longest texts, and r10c1
    // serves as their measure.
    const int cellWidth =
        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"r10c1")));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), cellWidth + 12);

    // Hit tests above, on and below the rows.
    LVHITTESTINFO hit{};
    // Half a row below the header is the middle of row 0. The two misses return -1, and the flags
    // tell on which side the point lies.
    hit.pt = POINT{50, header + row / 2};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    hit.pt = POINT{50, -5};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, LVHT_ABOVE);
    hit.pt = POINT{50, clientRect(list).bottom + 3};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, LVHT_BELOW);
    DeleteObject(font);
}

TEST_F(ListViewPaint, HeaderDividerDragResizesTheColumn)
{
    makeList(5);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    const int y = clientRect(header).bottom / 2;
    // The first column is 100 wide, so its divider is at x = 100; dragging it 60 to the right
    // gives 160.
    test::drag(test::clientPoint(header, 100, y), test::clientPoint(header, 160, y), 4);
    test::pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 160);
    RECT cell{};
    // On input, top holds the column and left the wanted part. Column 1 must now start where
    // column 0 ends.
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    EXPECT_EQ(cell.left, 160);
    std::vector<UINT> seen = codes();
    EXPECT_NE(std::find(seen.begin(), seen.end(), HDN_BEGINTRACKW), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), HDN_ENDTRACKW), seen.end());
    for (const Note& n : notes) {
        if (n.code == HDN_BEGINTRACKW) {
            EXPECT_EQ(n.from, header);
        }
    }

    // A refused track changes nothing.
    answers[HDN_BEGINTRACKW] = TRUE;
    // TRUE as the answer to HDN_BEGINTRACKW refuses the drag, so the width stays 160 instead of
    // 200.
    test::drag(test::clientPoint(header, 160, y), test::clientPoint(header, 200, y), 4);
    test::pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 160);
}

TEST_F(ListViewPaint, SelectionShowsInTheHighlightWhileFocused)
{
    makeList(5);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    setState(1, LVIS_SELECTED, LVIS_SELECTED);
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    SetFocus(list);
    UpdateWindow(list);
    // x = 250 lies in the third column: with full row selection the highlight reaches beyond the
    // first.
    EXPECT_EQ(pixelAt(list, 250, r.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    SetFocus(parent);
    UpdateWindow(list);
    // Without the focus the selection stays visible, but in the button face colour.
    EXPECT_EQ(pixelAt(list, 250, r.top + 2), GetSysColor(COLOR_BTNFACE));
    SendMessageW(list, LVM_SETBKCOLOR, 0, RGB(10, 20, 30));
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, RGB(10, 20, 30));
    UpdateWindow(list);
    // Just below the selected row, so an unselected one, which shows the text background. The next
    // check looks at the empty area near the bottom, which shows the list's own background.
    EXPECT_EQ(pixelAt(list, 250, r.bottom + 2), RGB(10, 20, 30));
    EXPECT_EQ(pixelAt(list, 250, clientRect(list).bottom - 3), RGB(10, 20, 30));
}
