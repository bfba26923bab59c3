// A title page painted through the document model against drawing the same
// content directly with wx: a 1920 x 1080 picture with scale margins and two
// rich-text elements into a 1280 x 720 effect DC. The first paint (scaling,
// layout) and the repaints are timed apart; the peer draws the already
// scaled bitmap and the two laid-out buffers on a graphics DC. Prints the
// best times of several rounds and their ratios. Needs a display.
//
//   bench_elements [--repaints N] [--rounds N]

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"

#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/richtext/richtextbuffer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace graphics;

// Runs the callable once and returns the elapsed wall time in seconds from a monotonic clock, so a
// change of the system time can't distort a result. A caller that loops inside the callable has to
// divide by its own count.
double seconds(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds the picture from two ramps and a checker pattern: red rises across, green rises down, and
// blue alternates between 100 and 160 in squares of 8 pixels. At x = 8, y = 0 the sum 1 + 0 is
// odd, so blue is 160.
wxBitmap titlePicture()
{
    wxImage image(1920, 1080);
    unsigned char* p = image.GetData();
    for (int y = 0; y < 1080; ++y) {
        // The pointer advances with x and is not reset per row, because wxImage packs its RGB
        // bytes without padding between rows.
        for (int x = 0; x < 1920; ++x, p += 3) {
            // Dividing by 1919 rather than 1920 lets the last column reach exactly 255; x = 960
            // gives 127.
            p[0] = static_cast<unsigned char>(x * 255 / 1919);
            p[1] = static_cast<unsigned char>(y * 255 / 1079);
            p[2] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) * 60 + 100);
        }
    }
    return wxBitmap(image, 24);
}

// Every caption is 1600 wide and centred on x = 960, so it spans 160 to 1760. With cy = 400 and h
// = 200 it covers 300 to 500 vertically. The peer drawing in main relies on half of this size, 800
// by 100, so the two have to change together.
orvo::P<CGraphicText> caption(const wxString& text, double cy, double h, bool bold)
{
    orvo::P<CGraphicText> t(new CGraphicText(), orvo::takeOver);
    t->setCenter(960, cy);
    t->setSize(1600, h);
    t->setText(text, bold);
    return t;
}

// Keeps the two texts beside the document that also receives them, so that the peer can reach
// their buffers and centres once the document has been painted.
struct Page {
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicText> title;
    orvo::P<CGraphicText> subtitle;
};

Page makePage(const wxBitmap& picture)
{
    Page page;
    orvo::P<CGraphicImage> image(new CGraphicImage(CDoubleRect(0, 0, 1920, 1080), picture), orvo::takeOver);
    image->setScaleMargins(CScaleMargins(64, 64, 64, 64));
    page.document->addElement(orvo::P<CGraphicElement>(image.get()));
    page.title = caption("The summer by the sea", 400, 200, true);
    page.subtitle = caption("Photographs and films of three weeks in August, put together for the family",
                            700, 200, false);
    for (auto* t : {page.title.get(), page.subtitle.get()}) {
        wxRichTextAttr big;
        big.SetFontSize(48);
        // The range is taken from the buffer itself, so this has to follow the setText call in
        // caption; only then does the 48 point size cover the whole text.
        t->getRichTextBuffer()->SetStyle(t->getRichTextBuffer()->GetOwnRange(), big);
        page.document->addElement(orvo::P<CGraphicElement>(t));
    }
    return page;
}

// Sets up the DC and the context afresh on each call, so their cost is part of the first paint and
// of each repaint alike. Whatever a repaint can reuse has to be held by the page's document or its
// elements.
void paintPage(Page& page, wxBitmap& target)
{
    CMemoryEffectDC dc(target);
    CPaintContext context(&dc, page.document.get());
    // Both factors are 2/3, so the page keeps its proportions: the title's centre (960, 400) lands
    // at about (640, 267) in the target.
    context.matrix = CTransformMatrix::scaling(1280.0 / 1920, 720.0 / 1080);
    context.unitMode = 2;
    context.quality = true;
    page.document->paint(context);
}

class BenchApp : public wxApp {
public:
    // Replaces the base class version, which would parse the command line, and only registers the
    // image handlers. main starts wx by hand and therefore triggers this through CallOnInit.
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    int repaints = 100;
    int rounds = 5;
    // Stopping one short of argc guarantees that argv[i + 1] exists, so an option given last
    // without a value is ignored. atoi yields 0 for text that is no number, and max lifts that to
    // 1, which keeps the later divisions by repaints valid.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--repaints") == 0) {
            repaints = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // wx is given the program name alone, so the benchmark's own options never reach it.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    // The instance has to be installed before wxEntryStart, which initialises whichever
    // application object it finds.
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "bench_elements: needs a display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    {
        // The inner block ends the life of the bitmaps and pages before wxEntryCleanup shuts down
        // the toolkit they depend on.
        const wxBitmap picture = titlePicture();
        wxBitmap target(1280, 720, 32);
        double firstBest = 1e30, repaintBest = 1e30, peerBest = 1e30;
        for (int round = 0; round < rounds; ++round) {
            // A new page per round gives the first paint elements that have never been painted.
            // The repaints and the peer then use the same page, so this order has to stay.
            Page page = makePage(picture);
            firstBest = std::min(firstBest, seconds([&] { paintPage(page, target); }));
            // One sample is the mean over a batch: 100 repaints in 0.5 s count as 5 ms. The result
            // is the lowest such mean of all rounds.
            repaintBest = std::min(repaintBest, seconds([&] {
                                                    for (int i = 0; i < repaints; ++i) {
                                                        paintPage(page, target);
                                                    }
                                                }) / repaints);

            // The peer: the scaled picture and the laid-out buffers, drawn
            // directly, with the same transform for the texts.
            const wxBitmap scaled(picture.ConvertToImage().Scale(1280, 720, wxIMAGE_QUALITY_NORMAL));
            peerBest = std::min(
                peerBest, seconds([&] {
                              for (int i = 0; i < repaints; ++i) {
                                  // The DCs are rebuilt for each pass, as paintPage does, so both
                                  // sides bear a setup cost.
                                  wxMemoryDC memory(target);
                                  wxGCDC dc(memory);
                                  dc.DrawBitmap(scaled, 0, 0, true);
                                  wxGraphicsContext& gc = *dc.GetGraphicsContext();
                                  for (auto* t : {page.title.get(), page.subtitle.get()}) {
                                      // The transform is saved here and put back after each text;
                                      // otherwise the second caption would be moved and scaled on
                                      // top of the first one's transform.
                                      const wxGraphicsMatrix base = gc.GetTransform();
                                      // Goes from the caption's centre to its top left corner and
                                      // converts that to target pixels. For the title this is 2/3
                                      // * (960 - 800) = 106.7 and 2/3 * (400 - 100) = 200. It
                                      // comes before Scale, because afterwards the offsets would
                                      // be scaled a second time.
                                      gc.Translate(1280.0 / 1920 * (t->getCenter().x - 800),
                                                   720.0 / 1080 * (t->getCenter().y - 100));
                                      gc.Scale(1280.0 / 1920, 720.0 / 1080);
                                      wxRichTextDrawingContext drawing(t->getRichTextBuffer());
                                      t->getRichTextBuffer()->Draw(
                                          dc, drawing, t->getRichTextBuffer()->GetOwnRange(),
                                          wxRichTextSelection(), wxRect(), 0, wxRICHTEXT_DRAW_IGNORE_CACHE);
                                      gc.SetTransform(base);
                                  }
                              }
                          }) / repaints);
        }
        std::printf("title page 1920x1080 into 1280x720, %d repaints, best of %d rounds\n", repaints, rounds);
        std::printf("  direct wx drawing (peer)  %8.3f ms\n", peerBest * 1e3);
        std::printf("  first paint               %8.3f ms  ratio %.2f\n", firstBest * 1e3,
                    firstBest / peerBest);
        std::printf("  repaint                   %8.3f ms  ratio %.2f (target <= 1.5)\n", repaintBest * 1e3,
                    repaintBest / peerBest);
    }
    wxEntryCleanup();
    return 0;
}
