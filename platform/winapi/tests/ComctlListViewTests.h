/*
 * Hooks a list control up to the parent's WM_NOTIFY handling so that a test can drive the list
 * with messages and then read what it asked for and reported. SetUp installs answer as onNotify,
 * makeList creates and fills the control, and later notifications append to requests and changes
 * in order of arrival. makeList has to run before rowPoint or setState, because both send to the
 * handle it stores in list. Codes that answer declines go on to ComctlTest::record, which keeps
 * them in notes.
 */
#pragma once
// The list-view tests' fixture: an owner-data or ordinary report list whose
// parent answers the display info ("r<item>c<sub-item>") and records every
// request and every state notification.

#include "ComctlTests.h"

#include <string>
#include <vector>

namespace comctltest {

// One display-info request as it came in. The code tells the wide form from the narrow one, and
// the mask can ask for text and state at once.
struct Request {
    UINT code;
    int item;
    int subItem;
    UINT mask;
    UINT stateMask;
};

// A single-item change is stored with item equal to to, so it reads as a range of one.
struct Change {
    UINT code; // LVN_ITEMCHANGED or LVN_ODSTATECHANGED
    int item;  // iItem, or iFrom
    int to;    // iTo
    UINT oldState;
    UINT newState;
    LRESULT count; // LVM_GETITEMCOUNT when it arrived
};

class ListViewTest : public ComctlTest {
protected:
    void SetUp() override
    {
        ComctlTest::SetUp();
        // A code answered here returns true, so it reaches neither notes nor the answers map.
        onNotify = [this](NMHDR* header, LRESULT& result) { return answer(header, result); };
    }

    // Three columns of 100 pixels; `rows` items.
    HWND makeList(int rows, DWORD style = LVS_OWNERDATA, RECT rect = RECT{10, 10, 330, 0})
    {
        // A bottom of 0 selects a height of 400: the default rectangle ends at 410.
        if (rect.bottom == 0)
            rect.bottom = rect.top + 400;
        list = control(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | style, rect);
        for (int c = 0; c < 3; ++c) {
            std::u16string title = u"Column " + std::u16string(1, static_cast<char16_t>(u'A' + c));
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 100;
            column.pszText = title.data();
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        // An owner-data list is given only a count and must ask for its texts. An ordinary list
        // gets the same cell texts up front, so either kind can be checked against cell.
        if (style & LVS_OWNERDATA) {
            SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
        } else {
            for (int i = 0; i < rows; ++i) {
                std::u16string text = cell(i, 0);
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = i;
                item.pszText = text.data();
                SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
                // LVM_INSERTITEMW takes the item itself, sub-item 0, so the other two columns are
                // filled once the row exists.
                for (int c = 1; c < 3; ++c) {
                    std::u16string sub = cell(i, c);
                    item.iSubItem = c;
                    item.pszText = sub.data();
                    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&item));
                }
                item.iSubItem = 0;
            }
        }
        test::pump();
        // Painting and filling can already have caused notifications. Clearing after the pump
        // leaves only what the test itself brings about.
        requests.clear();
        changes.clear();
        return list;
    }

    // cell(12, 1) gives "r12c1". The sub-item is one character counted up from '0', so it has to
    // be 0 to 9.
    static std::u16string cell(int item, int subItem)
    {
        std::u16string text = u"r";
        for (char c : std::to_string(item))
            text.push_back(static_cast<char16_t>(c));
        text += u"c";
        text.push_back(static_cast<char16_t>(u'0' + subItem));
        return text;
    }

    // Halfway down the row; the default x of 150 falls in the second column (100 to 199) while the
    // list is not scrolled sideways.
    POINT rowPoint(int item, int x = 150)
    {
        RECT r{};
        // LVM_GETITEMRECT reads the wanted part from left and then overwrites the rectangle, so
        // left must be set before the call.
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
        return test::clientPoint(list, x, (r.top + r.bottom) / 2);
    }

    // Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects and leaves the focus
    // bit alone. An item of -1 addresses every item.
    void setState(int item, UINT state, UINT mask)
    {
        LVITEMW lv{};
        lv.state = state;
        lv.stateMask = mask;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
    }

    std::vector<Request> textRequests() const
    {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.mask & LVIF_TEXT)
                out.push_back(r);
        return out;
    }

    HWND list = nullptr;
    std::vector<Request> requests;
    std::vector<Change> changes;
    std::u16string narrowAnswer = u"M\u00FCller"; // sent as Latin-1 to LVN_GETDISPINFOA
    UINT checkedState = 0;                        // the state bits answered for LVIF_STATE

private:
    bool answer(NMHDR* header, LRESULT& result)
    {
        result = 0;
        if (header->code == LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
            requests.push_back(Request{header->code, info->item.iItem, info->item.iSubItem, info->item.mask,
                                       info->item.stateMask});
            if (info->item.mask & LVIF_TEXT) {
                const std::u16string text = cell(info->item.iItem, info->item.iSubItem);
                // cchTextMax counts the terminator, so one unit is held back: a buffer of 4
                // receives "r12" from "r12c1".
                const std::size_t n = std::min<std::size_t>(text.size(), info->item.cchTextMax - 1);
                text.copy(info->item.pszText, n);
                info->item.pszText[n] = 0;
            }
            if (info->item.mask & LVIF_STATE)
                info->item.state = checkedState;
            return true;
        }
        if (header->code == LVN_GETDISPINFOA) {
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
            requests.push_back(Request{header->code, info->item.iItem, info->item.iSubItem, info->item.mask,
                                       info->item.stateMask});
            if (info->item.mask & LVIF_TEXT) {
                std::size_t n = 0;
                // Each UTF-16 unit is cut to one byte, which is correct Latin-1 only up to U+00FF;
                // narrowAnswer has to stay within that.
                for (; n < narrowAnswer.size() && n + 1 < static_cast<std::size_t>(info->item.cchTextMax);
                     ++n)
                    info->item.pszText[n] = static_cast<char>(narrowAnswer[n]);
                info->item.pszText[n] = 0;
            }
            return true;
        }
        if (header->code == LVN_ITEMCHANGED) {
            const auto* note = reinterpret_cast<const NMLISTVIEW*>(header);
            // A change that covers anything besides the state fails the test at this point.
            EXPECT_EQ(note->uChanged, LVIF_STATE);
            // The count is asked for while the notification is still being handled, so it shows
            // what the list reports at that moment and not after the change is over.
            changes.push_back(Change{header->code, note->iItem, note->iItem, note->uOldState, note->uNewState,
                                     SendMessageW(header->hwndFrom, LVM_GETITEMCOUNT, 0, 0)});
            return true;
        }
        if (header->code == LVN_ODSTATECHANGED) {
            const auto* note = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
            changes.push_back(Change{header->code, note->iFrom, note->iTo, note->uOldState, note->uNewState,
                                     SendMessageW(header->hwndFrom, LVM_GETITEMCOUNT, 0, 0)});
            return true;
        }
        return false;
    }
};

} // namespace comctltest
