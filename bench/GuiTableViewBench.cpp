// Cost of the native toolkit's table view, timed in the same run:
//   loading 10,000 rows into a table view with two fitted columns
//     vs loading 1,000, per row                                   (aim <= 1.5)
//   painting one page of a 100,000-row table view
//     vs the stand-in list view painting the same page from a plain
//        owner-data callback                                       (aim <= 1.5)
//
//   gui_table_view_bench
//
// Each line gives both times (best of five) and their ratio. Headless: the
// windows draw into their surfaces.
#include "BestOfFive.h"
#include "orvo/gui/CTableView.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/comctl32.h"
#include "winapi/kernel32.h"
#include "winapi/user32.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace orvo;
namespace wa = winapi;

constexpr int kRows = 30;
constexpr int kColumns = 3;
constexpr int kColumnWidth = 180;
// Paints per timed sample. The page times are reported as totals of 40 paints without dividing;
// both sides do the same number, so the ratio is unaffected.
constexpr int kRounds = 40;

using bench::bestSeconds;
using bench::report;

// Item 42 and subitem 1 give "Row 42 column 1". The subitem is appended as a single digit, so it
// has to lie between 0 and 9.
std::u16string cellText(int item, int subItem)
{
    std::u16string text = u"Row ";
    for (char c : std::to_string(item)) {
        text.push_back(static_cast<char16_t>(c));
    }
    text += u" column ";
    text.push_back(static_cast<char16_t>(u'0' + subItem));
    return text;
}

// A top-level portable window over a plain popup.
class CFrame : public gui::CWindow {
public:
    explicit CFrame(gui::IWindowSystem* system) : gui::CWindow(nullptr, system) {}
    void link() { linkTopLevel(); }

protected:
    void makeCoreWindow() override
    {
        // The window class has to be registered by then, which main does before it creates the
        // frame. At 900 by 900 the window is larger than the tables placed in it.
        wa::HWND window =
            wa::CreateWindowExW(0, u"velmora.bench.TableFrame", u"", wa::WS_POPUP | wa::WS_VISIBLE, 0, 0, 900,
                                900, nullptr, nullptr, wa::GetModuleHandleW(nullptr), nullptr);
        auto* system = dynamicCast<gui::win32::IWin32WindowSystem>(getWindowSystem().get());
        setCoreWindow(createObject<gui::win32::CCoreWindow>(this, system, window, true).get());
    }
};

// The peer's parent: the cell texts straight from a table of strings.
std::vector<std::vector<std::u16string>>* g_cells = nullptr;

// The owner-data list view keeps no texts and asks its parent for them with LVN_GETDISPINFOW while
// painting. This answers by copying from the string table; other notifications get 0, and other
// messages go to the default procedure.
wa::LRESULT peerProcedure(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message == wa::WM_NOTIFY) {
        // Each notification structure begins with an NMHDR, so the code can be read before the
        // full type is known.
        auto* header = reinterpret_cast<wa::NMHDR*>(lParam);
        if (header->code == wa::LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<wa::NMLVDISPINFOW*>(lParam);
            // Requires room for at least the terminator, so that cchTextMax - 1 below can't go
            // negative and turn into a huge size.
            if ((info->item.mask & wa::LVIF_TEXT) && info->item.cchTextMax > 0) {
                // The indices are used unchecked. This relies on g_cells being set and on the
                // list's item count and columns matching the table, as main arranges.
                const std::u16string& text = (*g_cells)[static_cast<std::size_t>(info->item.iItem)]
                                                       [static_cast<std::size_t>(info->item.iSubItem)];
                // Cuts the text to leave one place for the terminating zero: a buffer of 10 takes
                // at most 9 characters.
                const auto n =
                    std::min<std::size_t>(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
                text.copy(info->item.pszText, n);
                info->item.pszText[n] = 0;
            }
        }
        return 0;
    }
    return wa::DefWindowProcW(window, message, wParam, lParam);
}

// Sizes a list view to a page of kRows rows.
void fitPage(wa::HWND list)
{
    wa::RECT r{};
    // LVM_GETITEMRECT reads the kind of rectangle wanted from left and then overwrites the
    // structure with the result. It asks for item 0, so the list needs at least one row before
    // this function is called.
    r.left = wa::LVIR_BOUNDS;
    wa::SendMessageW(list, wa::LVM_GETITEMRECT, 0, reinterpret_cast<wa::LPARAM>(&r));
    wa::RECT client{};
    wa::GetClientRect(list, &client);
    wa::RECT window{};
    wa::GetWindowRect(list, &window);
    // The client rectangle starts at 0, so its bottom is its height; the difference is what
    // borders and the like add.
    const int chrome = (window.bottom - window.top) - client.bottom;
    // r.top is the space above the first row, such as the column header. With a top of 20, rows of
    // 17 and no borders the height becomes 20 + 30 * 17 = 530.
    wa::SetWindowPos(list, nullptr, 0, 0, kColumns * kColumnWidth + 40,
                     r.top + kRows * (r.bottom - r.top) + chrome, wa::SWP_NOMOVE | wa::SWP_NOZORDER);
    // Carries out the paint caused by the new size now, so that it doesn't fall into the timed
    // part.
    wa::UpdateWindow(list);
}

void paintPage(wa::HWND list)
{
    for (int i = 0; i < kRounds; ++i) {
        // Invalidating only marks the area; UpdateWindow then paints it before returning. Without
        // that call in each pass the marks would merge and the loop would not paint 40 times.
        wa::InvalidateRect(list, nullptr, wa::FALSE);
        wa::UpdateWindow(list);
    }
}

// Returns the native handle behind the portable table. The core table has to exist and be a Win32
// one, because the result of the cast is used directly; main therefore calls this after the table
// has been added to the frame.
wa::HWND handleOf(gui::CTableView* table)
{
    return dynamicCast<gui::win32::IWin32CoreWindow>(table->coreTable())->getHandle();
}

} // namespace

int main()
{
    wa::WNDCLASSW frameClass{};
    frameClass.lpfnWndProc = &wa::DefWindowProcW;
    frameClass.lpszClassName = u"velmora.bench.TableFrame";
    wa::RegisterClassW(&frameClass);
    wa::WNDCLASSW peerClass{};
    peerClass.lpfnWndProc = peerProcedure;
    peerClass.lpszClassName = u"velmora.bench.PeerParent";
    wa::RegisterClassW(&peerClass);

    P<gui::win32::CWindowSystem> system = createObject<gui::win32::CWindowSystem>();
    system->registerFactories();
    P<CFrame> frame = createObject<CFrame>(system.get());
    frame->link();

    // Loading: the rows are made beforehand; the table view takes them in.
    P<gui::CTableView> loading = createObject<gui::CTableView>();
    loading->setBounds({0, 0, 600, 400});
    frame->addChild(loading.get(), nullptr);
    for (int c = 0; c < 2; ++c) {
        P<gui::CTableViewColumn> column = createObject<gui::CTableViewColumn>(c ? u"Size" : u"Name", c);
        column->setWidthMode(1);
        loading->insertColumn(-1, column.get());
    }
    std::vector<P<gui::CTableViewRow>> rows;
    for (int i = 0; i < 10000; ++i) {
        // These row objects are created once and inserted again in each run, so the cost of
        // building them and their strings stays out of the loading time.
        rows.push_back(createObject<gui::CTableViewRow>(
            std::vector<String>{String(cellText(i, 0).c_str()), String(cellText(i, 1).c_str())}));
    }
    auto load = [&](int count) {
        // Starts each run from an empty table; otherwise rows from the run before would still be
        // there and the count would grow.
        loading->clearRows();
        for (int i = 0; i < count; ++i) {
            loading->insertRow(-1, rows[static_cast<std::size_t>(i)].get());
        }
    };
    // Dividing by the row count makes the two sizes comparable: 10,000 rows in 50 ms are 5
    // microseconds per row. A ratio near 1 means that the cost of a row hardly depends on how many
    // there are.
    const double many = bestSeconds([&] { load(10000); }) / 10000;
    const double few = bestSeconds([&] { load(1000); }) / 1000;
    report("load per row, 10,000 rows vs 1,000 rows", many, few, 1.5);
    loading->clearRows();

    // Painting: one page of 100,000 rows, through the table view and
    // through a plain owner-data callback.
    constexpr int kBig = 100000;
    // Sized in advance and filled by index. The peer's callback reads this table through g_cells,
    // so it has to outlive the peer's windows.
    std::vector<std::vector<std::u16string>> cells(static_cast<std::size_t>(kBig));
    P<gui::CTableView> table = createObject<gui::CTableView>();
    table->setBounds({0, 0, 600, 400});
    frame->addChild(table.get(), nullptr);
    for (int c = 0; c < kColumns; ++c) {
        P<gui::CTableViewColumn> column =
            createObject<gui::CTableViewColumn>(String(u"Column ") + std::to_string(c).c_str(), c);
        column->setWidth(kColumnWidth);
        table->insertColumn(-1, column.get());
    }
    for (int i = 0; i < kBig; ++i) {
        std::vector<String> texts;
        for (int c = 0; c < kColumns; ++c) {
            cells[static_cast<std::size_t>(i)].push_back(cellText(i, c));
            // Built from the string just stored for the peer, so both lists show the same text in
            // the same cell.
            texts.push_back(String(cells[static_cast<std::size_t>(i)].back().c_str()));
        }
        table->insertRow(-1, createObject<gui::CTableViewRow>(texts).get());
    }
    wa::HWND ours = handleOf(table.get());
    fitPage(ours);

    // Set before the peer's windows exist, because the parent's procedure dereferences it as soon
    // as the list asks for a text.
    g_cells = &cells;
    wa::HWND peerParent =
        wa::CreateWindowExW(0, u"velmora.bench.PeerParent", u"", wa::WS_POPUP | wa::WS_VISIBLE, 0, 0, 900,
                            900, nullptr, nullptr, nullptr, nullptr);
    // The list is a child of the window whose procedure supplies the texts, since notifications go
    // to the parent. Its columns and their widths below follow those of the table view.
    wa::HWND peer = wa::CreateWindowExW(0, wa::WC_LISTVIEWW, u"",
                                        wa::WS_CHILD | wa::WS_VISIBLE | wa::LVS_REPORT | wa::LVS_OWNERDATA |
                                            wa::LVS_SHOWSELALWAYS | wa::LVS_NOSORTHEADER,
                                        0, 0, 600, 400, peerParent, nullptr, nullptr, nullptr);
    wa::SendMessageW(peer, wa::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, wa::LVS_EX_FULLROWSELECT);
    for (int c = 0; c < kColumns; ++c) {
        std::u16string title = u"Column " + std::u16string(1, static_cast<char16_t>(u'0' + c));
        wa::LVCOLUMNW column{};
        column.mask = wa::LVCF_TEXT | wa::LVCF_WIDTH | wa::LVCF_SUBITEM;
        column.cx = kColumnWidth;
        column.pszText = title.data();
        column.iSubItem = c;
        wa::SendMessageW(peer, wa::LVM_INSERTCOLUMNW, static_cast<wa::WPARAM>(c),
                         reinterpret_cast<wa::LPARAM>(&column));
    }
    // Equals the number of rows in cells, so the items the list asks for all exist. It has to
    // precede fitPage, which measures item 0.
    wa::SendMessageW(peer, wa::LVM_SETITEMCOUNT, kBig, 0);
    fitPage(peer);

    // One sample covers 40 paints of a page of 30 rows and 3 columns, thus about 3,600 cells on
    // either side.
    const double tablePage = bestSeconds([&] { paintPage(ours); });
    const double peerPage = bestSeconds([&] { paintPage(peer); });
    report("page paint, 100,000-row table view vs owner data", tablePage, peerPage, 1.5);

    frame->removeChild(table.get());
    frame->removeChild(loading.get());
    // Destroying the parent also destroys the list view inside it, and this happens while the
    // strings its callback reads are still alive.
    wa::DestroyWindow(peerParent);
    return 0;
}
