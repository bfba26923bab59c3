// Painting the wrapped row list box with 10,000 items against the same
// window with 10 items, in one run: both paint the rows of a 800 x 400
// window into a memory DC and show the same picture (items of 15 s at
// 20 px/s, two to a line, the first four lines on screen); the ratio of the
// best times is printed. Culling lines and items should keep it below 2.
// Needs a display (Xvfb will do).
//
//   tracklist_paint_bench [--rounds N]

#include "BenchToolkit.h"
#include "halv/DynamicRowListBox.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

struct Window {
    wxFrame* frame;
    halv::CDynamicRowListBox* box;
};

Window makeWindow(int items)
{
    Window w;
    w.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 400));
    w.box = new halv::CDynamicRowListBox(w.frame, wxID_ANY, wxDefaultPosition, wxSize(800, 400));
    w.box->SetSize(800, 400);
    orvo::P<halv::CDynamicRowListBoxRowImpl> pictures = orvo::createObject<halv::CDynamicRowListBoxRowImpl>();
    orvo::P<halv::CDynamicRowListBoxRowImpl> titles = orvo::createObject<halv::CDynamicRowListBoxRowImpl>();
    for (int i = 0; i < items; ++i) {
        const double start = i * 15.0;
        pictures->addItem(
            orvo::createObject<halv::CDynamicRowListBoxRowItem>(pictures.get(), start, start + 15).get());
        if (i % 2 == 0) {
            titles->addItem(
                orvo::createObject<halv::CDynamicRowListBoxRowItem>(titles.get(), start + 2, start + 10)
                    .get());
        }
    }
    w.box->addRow(pictures.get());
    w.box->addRow(titles.get());
    w.box->setZoom(20);
    w.box->setWrapped(true);
    w.box->SendSizeEvent();
    w.box->rebuildLines();
    return w;
}

double paintSeconds(halv::CDynamicRowListBox* box, wxBitmap& target, int paints)
{
    const auto start = Clock::now();
    for (int i = 0; i < paints; ++i) {
        wxMemoryDC dc(target);
        box->paintContent(dc);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    {
        const Window many = makeWindow(10000);
        const Window few = makeWindow(10);
        wxBitmap target(800, 400);
        double bestMany = 1e30;
        double bestFew = 1e30;
        constexpr int paints = 50;
        for (int r = 0; r < rounds; ++r) {
            bestMany = std::min(bestMany, paintSeconds(many.box, target, paints));
            bestFew = std::min(bestFew, paintSeconds(few.box, target, paints));
        }
        std::printf("lines: %d with 10000 items, %d with 10 items\n", many.box->getLineCount(),
                    few.box->getLineCount());
        std::printf("paint 10000 items: %.3f ms\n", bestMany * 1000 / paints);
        std::printf("paint 10 items:    %.3f ms\n", bestFew * 1000 / paints);
        std::printf("ratio 10000/10:    %.2f\n", bestMany / bestFew);
        many.frame->Destroy();
        few.frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxEntryCleanup();
    return 0;
}
