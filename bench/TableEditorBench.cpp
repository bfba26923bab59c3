// The table control's repaint against a plain document view: a 12 x 40
// table with a text in every cell, painted 200 times by the table control
// (cached background, table-editing mode, header strips, current-cell frame)
// and 200 times by a plain view of the same size showing the same table in
// the editor's mode. Both paint into the same kind of memory bitmap; the
// first paint of each (layout, background cache) is not timed. Prints the
// best of five rounds of each and their ratio. Needs a display.
//
//   table_editor_bench [--quick]   (200 repaints; --quick 40)

#include "BenchToolkit.h"
#include "BestOfFive.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicTable.h"
#include "graphics/components/TableCtrl.h"
#include "graphics/components/View.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace graphics;
using namespace graphics::components;

constexpr int kColumns = 12;
constexpr int kRows = 40;
const wxSize kViewSize(900, 600);

orvo::P<CGraphicTable> makeTable()
{
    orvo::P<CGraphicElement> element = CGraphicTable::create();
    auto* table = static_cast<CGraphicTable*>(element.get());
    table->setRowColumnCount(kColumns, kRows);
    for (int c = 0; c < kColumns; ++c) {
        table->getColumn(c)->setExtent(25);
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            wxRichTextBuffer text;
            text.AddParagraph(wxString::Format("Cell %d.%d", c, r));
            table->getCell(c, r)->setRichTextBuffer(&text);
        }
    }
    table->setSize(CDoubleSize(25.0 * kColumns, 6.0 * kRows));
    table->setTopLeft(CDoublePoint(0, 0));
    table->setDirty(true);
    return orvo::P<CGraphicTable>(table);
}

void repaint(CView* view, int times)
{
    wxBitmap target(kViewSize);
    wxMemoryDC dc(target);
    for (int i = 0; i < times; ++i) {
        view->paint(dc);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int repaints = quick ? 40 : 200;
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    wxLog::EnableLogging(false);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "table_editor_bench", wxPoint(0, 0), wxSize(1000, 1400));
    auto* control = new CTableCtrl(nullptr, frame, 107, wxPoint(0, 0), kViewSize);
    auto* plain = new CView(frame, wxID_ANY, wxPoint(0, 700), kViewSize);
    frame->Show();
    wxYield();

    orvo::P<CGraphicTable> table = makeTable();
    control->setTable(table.get());
    control->setCurrentCell(3, 5);
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicTable> shown = makeTable();
    document->addElement(orvo::P<CGraphicElement>(shown.get()));
    plain->setDocument(document.get());
    repaint(control, 1);
    repaint(plain, 1);

    const double ours = bench::bestSeconds([&] { repaint(control, repaints); });
    const double peer = bench::bestSeconds([&] { repaint(plain, repaints); });
    char name[96];
    std::snprintf(name, sizeof name, "table control, %d repaints of %d x %d", repaints, kColumns, kRows);
    bench::report(name, ours, peer, 1.3);
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
