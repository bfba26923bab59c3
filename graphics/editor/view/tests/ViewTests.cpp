// The document view in a real window under Xvfb: its area and fitting, the
// layers' paint and hit order, highlighting, zoom, scroll bars, rulers,
// title, status line and markup, transitions and snapshots, its commands and
// keys, the mouse through XTest, and the XRC handler.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/FadeTransitionController.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/GraphicScreenButton.h"
#include "graphics/components/View.h"

#include "testsupport/WxTesting.h"
#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace graphics;
using namespace graphics::components;

namespace {

// The expected numbers in the tests are worked out from this size: a bordered 300 x 200 view has
// the area (5, 5, 290, 190). Changing either constant means working those literals out again.
constexpr int kWidth = 300;
constexpr int kHeight = 200;

// Counts what the tests look for and opens the protected steps.
class TestView : public CView {
public:
    using CView::CView;

    // Counts requests, not paints: the toolkit may merge several refreshes into one paint. The
    // tests therefore compare the counter before and after a step, and read it without waiting for
    // the event loop.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        CView::Refresh(erase, rect);
    }
    // Being virtual, this also counts the calls that the view makes itself, for instance while it
    // paints.
    void updateScrollBars() override
    {
        ++barUpdates;
        CView::updateScrollBars();
    }
    void onElementEnter(wxMouseEvent& event, CGraphicElement* item) override
    {
        ++enters;
        CView::onElementEnter(event, item);
    }
    // Runs the handler of the transition timer at once, on the view's own timer object, so that a
    // test decides exactly how many ticks happen and need not wait for real time.
    void tick()
    {
        wxTimerEvent event(*getTransitionTimer());
        onTransitionTimer(event);
    }
    bool isTransitionTimerRunning() const { return getTransitionTimer()->IsRunning(); }
    using CView::getHighlighted;
    using CView::setContentBox;

    // These start at zero only after the CView constructor has run, and virtual calls made inside
    // that constructor do not reach this class. Whatever the view refreshes while it is being
    // built is not counted.
    int refreshes = 0;
    int barUpdates = 0;
    int enters = 0;
};

// Selectable (0x10), so that the view's hit tests take it.
orvo::P<CGraphicElement> box(const CDoubleRect& rect, const wxColour& colour)
{
    // Pen and brush share the colour, so the outline looks like the inside and a pixel sampled
    // near an edge still compares equal.
    orvo::P<CGraphicElement> element = CGraphicRectangle::create(rect, wxPen(colour), wxBrush(colour));
    element->setSelectable(true);
    return element;
}

// With a colour, element 0 is a selectable box over the whole content, which the hit tests fetch
// with getElement(0). Without one, the default wxColour is not IsOk and the page has a content box
// but no elements.
orvo::P<CGraphicDocument> page(const CDoubleRect& content, const wxColour& colour = wxColour())
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->setContentBox(content);
    if (colour.IsOk()) {
        document->addElement(box(content, colour));
    }
    return document;
}

wxColour pixel(const wxImage& image, double x, double y)
{
    // The coordinates are cut to whole pixels, as ViewWindow::at cuts them. They must lie inside
    // the image, since wxImage does not accept positions beyond its size.
    return wxColour(image.GetRed(int(x), int(y)), image.GetGreen(int(x), int(y)),
                    image.GetBlue(int(x), int(y)));
}

// Compares each channel by itself, bounds included: with the default tolerance 200 and 203 are
// near, 200 and 204 are not.
bool near(const wxColour& a, const wxColour& b, int tolerance = 3)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// Derives from wxEvtHandler so that it can be connected to a hub. It counts notifications only and
// does not look at what they carry.
struct HubCounter : wxEvtHandler {
    void onNotify(CNotifyEvent&) { ++fired; }
    int fired = 0;
};

// A view of exactly 300 x 200 in a frame (on a panel, so that the frame does
// not stretch it).
struct ViewWindow {
    explicit ViewWindow(long style = 0)
    {
        // The window tree owns itself: the frame deletes the panel and the panel deletes the view.
        // The raw pointers of this struct are only for access.
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(40, 40), wxSize(420, 320));
        auto* panel = new wxPanel(frame);
        view = new TestView(panel, wxID_ANY, wxPoint(10, 10), wxSize(kWidth, kHeight), style);
        frame->Show();
        // Showing and sizing are finished by toolkit events. They have to run before a test
        // measures or paints, or the view might not have its final size yet.
        testsupport::letToolkitWork(5);
    }
    ~ViewWindow()
    {
        // A wxFrame's Destroy only queues the frame for deletion. The toolkit work after it lets
        // the deletion happen before the next test opens its own window.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // What the view paints, as paint events paint it.
    wxImage painted()
    {
        // Calls the view's paint directly, so everything a paint does as a side effect happens
        // here too: layout, the scroll bars' update after a new content box, and the start of a
        // waiting transition. Several tests call it for that effect and ignore the image.
        const wxSize size = view->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner block ends the memory DC before the conversion, because a bitmap should
            // not be read while it is still selected into a DC.
            wxMemoryDC dc(bitmap);
            view->paint(dc);
        }
        return bitmap.ConvertToImage();
    }

    void move(int x, int y)
    {
        // The event goes straight to the handler and is processed before this returns. The real
        // pointer does not move, so a test can also give positions outside the window.
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(x, y));
        motion.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(motion);
    }

    // Turns a document position into a window pixel with the transform of the moment. After
    // setDocument it needs a layoutView or a paint first, and its result is stale after a zoom, a
    // scroll or another document.
    wxPoint at(double x, double y) const
    {
        const CDoublePoint p = CTransformMatrix::transformPoint(view->getTransform(), CDoublePoint(x, y));
        return wxPoint(int(p.x), int(p.y));
    }

    wxFrame* frame;
    TestView* view;
};

// A controller that paints one colour and counts its steps.
class FakeTransition : public CTransitionController {
public:
    explicit FakeTransition(const wxColour& colour) : m_colour(colour) {}
    // The base class still gets the call, since it keeps the started state that isStarted reports.
    // The size is copied here because the tests check how much of the window the old picture
    // covers.
    void start(wxBitmap* from, wxBitmap* to) override
    {
        CTransitionController::start(from, to);
        fromSize = from ? from->GetSize() : wxSize();
    }
    // Only counts. The end of the transition does not depend on the steps but on the finished
    // flag, which a test sets when it wants the next tick to complete.
    void step() override { ++steps; }
    void draw(wxDC& dc) override
    {
        // The rectangle is larger than the window of any test that uses it, so the whole picture
        // takes the one colour and any pixel can be sampled.
        dc.SetPen(wxPen(m_colour));
        dc.SetBrush(wxBrush(m_colour));
        dc.DrawRectangle(0, 0, 1000, 1000);
    }
    bool isFinished() const override { return finished; }
    // Long: the tests tick by hand.
    int getFrameInterval() const override { return 100000; }

    int steps = 0;
    bool finished = false;
    wxSize fromSize;

private:
    wxColour m_colour;
};

} // namespace

// ---- construction, area and fitting ----

TEST(ViewArea, InsideTheBorderTheRulersTheBarsAndTheInsets)
{
    // How the numbers arise: the border takes 1 pixel and the inset 4 on each side, so 300 x 200
    // leaves 290 x 190 from (5, 5). Rulers take 21 more at the left and top: 5 + 21 = 26 and 290 -
    // 21 = 269. Without a border only the 4 remain. A fixed area is inset by 4 as well: 10 + 4 =
    // 14 and 100 - 8 = 92.
    struct Case {
        long style;
        bool rulers;
        CDoubleRect fixed;
        CDoubleRect expected;
    } cases[] = {
        {0, false, {}, {5, 5, 290, 190}},
        {0, true, {}, {26, 26, 269, 169}},
        {wxBORDER_NONE, false, {}, {4, 4, 292, 192}},
        {0, false, {10, 20, 100, 50}, {14, 24, 92, 42}},
        // A fixed area needs both extents.
        {0, false, {10, 20, 100, 0}, {5, 5, 290, 190}},
    };
    for (const Case& c : cases) {
        ViewWindow w(c.style);
        // The expected rectangles hold only for this exact client size, so a window that came out
        // otherwise ends the test here.
        ASSERT_EQ(w.view->GetClientSize(), wxSize(kWidth, kHeight));
        w.view->setShowRulers(c.rulers);
        w.view->setFixedViewArea(c.fixed);
        EXPECT_EQ(w.view->getViewArea(true), c.expected) << c.style << " " << c.rulers;
    }
}

TEST(View, StartsWithTheDefaultsOfItsTable)
{
    ViewWindow w;
    TestView* view = w.view;
    const CGradient background = view->getBackground();
    EXPECT_TRUE(background.ok);
    EXPECT_EQ(background.start, wxColour(218, 235, 253));
    EXPECT_EQ(background.end, wxColour(173, 206, 237));
    EXPECT_EQ(background.direction, 0);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    EXPECT_TRUE(view->getOverlayTexts());
    EXPECT_EQ(view->getRulerSize(), 20);
    EXPECT_EQ(view->getScrollBarMode(), 0);
    EXPECT_TRUE(view->HasFlag(wxWANTS_CHARS));
    EXPECT_TRUE(view->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_EQ(view->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    // Both bars exist from the start, hidden and disabled, so code may use them before any scroll
    // bar mode is set.
    for (wxScrollBar* bar : {view->getHorizontalBar(), view->getVerticalBar()}) {
        EXPECT_FALSE(bar->IsShown());
        EXPECT_FALSE(bar->IsEnabled());
    }
    // Written as numbers and not through the constants of CView, so that a renumbering shows up
    // here.
    EXPECT_EQ(view->getHorizontalBar()->GetId(), 6105);
    EXPECT_EQ(view->getVerticalBar()->GetId(), 6106);
    EXPECT_TRUE(view->getVerticalBar()->IsVertical());
    EXPECT_TRUE(view->getResizeHub());
    EXPECT_TRUE(view->getScrollHub());
    // Two separate hubs: a listener for scrolling must not be called for a change of size.
    EXPECT_NE(view->getResizeHub(), view->getScrollHub());
}

TEST(View, FitsTheContentBoxWithTwoPixelsOfSlackAndCentresIt)
{
    ViewWindow w;
    // 160 x 90 in the area (5, 5, 290, 190): the width limits, 1.8 px a unit.
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90), *wxRED).get());
    // Width allows (290 - 2) / 160 = 1.8 and height (190 - 2) / 90 = 2.09. The smaller one is used
    // for both directions, which keeps the proportions.
    w.view->layoutView();
    const CDoubleRect shown =
        CTransformMatrix::transformRect(w.view->getTransform(), CDoubleRect(0, 0, 160, 90));
    // 160 * 1.8 = 288. The two pixels of slack are split between the sides, so the left edge lies
    // at 5 + 1 = 6.
    EXPECT_NEAR(shown.width, 288, 1e-9);
    EXPECT_NEAR(shown.x, 6, 1e-9);
    EXPECT_NEAR(shown.height, 162, 1e-9);
    // The height does not limit: 90 * 1.8 = 162 of 190 pixels, and the 28 left over are halved,
    // giving y = 5 + 14 = 19.
    EXPECT_NEAR(shown.y, 5 + (190 - 162) / 2.0, 1e-9);
    // A document of another shape: the height limits.
    w.view->setDocument(page(CDoubleRect(10, 10, 50, 100), *wxRED).get());
    EXPECT_NEAR(w.view->documentToScreen(CDoublePoint(10, 10)).y, 6, 1e-9) << "laid out first";
    // Here the height limits: 188 / 100 = 1.88 against 288 / 50 = 5.76. The free room is at the
    // sides, so the centre in x is 5 + 290 / 2 = 150.
    const CDoubleRect tall =
        CTransformMatrix::transformRect(w.view->getTransform(), CDoubleRect(10, 10, 50, 100));
    EXPECT_NEAR(tall.height, 188, 1e-9);
    EXPECT_NEAR(tall.x + tall.width / 2, 150, 1e-9);

    // The painted picture: the background's gradient around the box.
    const wxImage shot = w.painted();
    // The column x = 3 is left of the document, where only the background shows. The tolerance of
    // 6 allows for the little that the gradient has moved by row 2.
    EXPECT_TRUE(near(pixel(shot, 3, 2), wxColour(218, 235, 253), 6)) << "the gradient's start at the top";
    EXPECT_TRUE(near(pixel(shot, 3, 197), wxColour(173, 206, 237), 6)) << "its end at the bottom";
    EXPECT_EQ(pixel(shot, 150, 100), *wxRED);

    // Texts that do not lie over the document keep their room: 22 pixels
    // for the status line at the bottom, the title's height + 2 at the top.
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90), *wxRED).get());
    w.view->setOverlayTexts(false);
    w.view->setShowStatusLine(true);
    w.view->setStatusText("Status");
    w.view->layoutView();
    // The status line leaves 190 - 22 = 168 pixels. The width still limits, as (168 - 2) / 90 =
    // 1.84 is above 1.8, so the document only moves up: y = 5 + (168 - 162) / 2 = 8.
    EXPECT_NEAR(w.view->documentToScreen(CDoublePoint(0, 0)).y, 5 + (190 - 22 - 162) / 2.0, 1e-9);
    w.view->setTitle("Title");
    w.view->setTitlePlacement(1);
    wxClientDC measure(w.view);
    measure.SetFont(w.view->GetFont());
    // The room for the title depends on the font of the machine, so it is measured and not written
    // as a number.
    const int titleRoom = measure.GetTextExtent("Title").GetHeight() + 2;
    // With a title 17 pixels high the room is 19, and the height takes over as the limit: (168 -
    // 19 - 2) / 90 = 1.63. The document is then 147 high and starts at 5 + 19 + (149 - 147) / 2 =
    // 25.
    const double scale = std::min(1.8, (190 - 22 - titleRoom - 2) / 90.0);
    EXPECT_NEAR(w.view->documentToScreen(CDoublePoint(0, 0)).y,
                5 + titleRoom + (190 - 22 - titleRoom - 90 * scale) / 2, 1e-9);
    // Texts over the document take no room, so the position is the one without any text, 5 + 14 =
    // 19, though title and status line are still set.
    w.view->setOverlayTexts(true);
    w.view->layoutView();
    EXPECT_NEAR(w.view->documentToScreen(CDoublePoint(0, 0)).y, 19, 1e-9);
}

TEST(View, AnEmptyOrFlatContentBoxKeepsTheIdentity)
{
    ViewWindow w;
    w.view->setScrollBarMode(CView::kBarsBoth);
    w.view->setShowRulers(true);
    for (const CDoubleRect& content :
         {CDoubleRect(), CDoubleRect(20, 30, 0, 50), CDoubleRect(20, 30, 40, 0)}) {
        orvo::P<CGraphicDocument> document = CGraphicDocument::create();
        // The first, all-zero rectangle skips this, which also covers a document whose content box
        // was never set. The other two have one extent of zero each.
        if (content.x != 0) {
            document->setContentBox(content);
        }
        w.view->setDocument(document.get());
        w.view->layoutView();
        const CTransformMatrix m = w.view->getTransform();
        // Fitting would divide by a zero extent. The view keeps scale 1 and no offset instead, so
        // that (7, 9) maps to itself.
        EXPECT_DOUBLE_EQ(m.getScaleX(), 1.0);
        EXPECT_DOUBLE_EQ(m.getScaleY(), 1.0);
        EXPECT_EQ(CTransformMatrix::transformPoint(m, CDoublePoint(7, 9)), CDoublePoint(7, 9));
        // Paint, bars and rulers see only finite numbers.
        const wxImage shot = w.painted();
        EXPECT_TRUE(shot.IsOk());
        const CDoubleRect visible = w.view->getVisibleDocumentRect();
        EXPECT_TRUE(std::isfinite(visible.width) && std::isfinite(visible.height));
    }
    // The test keeps no handle of its own: the temporary is gone after this statement, so the view
    // itself has to hold the document for the next two checks.
    w.view->setDocument(CGraphicDocument::create().get());
    EXPECT_EQ(w.view->getDocumentBounds(false), CDoubleRect()) << "an empty document's bounds";
    EXPECT_EQ(w.view->getDocumentBounds(true), CDoubleRect());
}

TEST(View, AContentBoxThatMovesByLessThanAThousandthLeavesTheBarsAlone)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 160, 90));
    w.view->setDocument(document.get());
    w.painted();
    // Taken after the first paint, since the exact number of updates up to here does not matter,
    // only that there was at least one.
    const int first = w.view->barUpdates;
    EXPECT_GE(first, 1) << "the first paint met a new content box";
    // Half a thousandth is below the threshold, so this paint does not update the bars. The later
    // move to 0.01 is above it whether it is measured from 0 or from 0.0005.
    document->setContentBox(CDoubleRect(0.0005, 0, 160, 90));
    w.painted();
    EXPECT_EQ(w.view->barUpdates, first);
    document->setContentBox(CDoubleRect(0.01, 0, 160, 90));
    w.painted();
    EXPECT_EQ(w.view->barUpdates, first + 1);
}

// ---- layers ----

TEST(ViewLayers, HitOrderIsScreenLevelThenLevelZeroThenDocumentThenBelow)
{
    ViewWindow w;
    const CDoubleRect everywhere(0, 0, 160, 90);
    orvo::P<CGraphicDocument> document = page(everywhere, *wxRED);
    w.view->setDocument(document.get());
    w.view->layoutView();
    orvo::P<CGraphicDocument> below = page(everywhere, *wxGREEN);
    orvo::P<CGraphicDocument> level0 = page(everywhere, *wxBLUE);
    orvo::P<CGraphicScreenControls> screen = CGraphicScreenControls::create();
    // The button covers the whole window, so that it lies over the tested point as the three pages
    // do. What is hit then depends on the order alone.
    auto button = orvo::createObject<CGraphicScreenButton>(nullptr, 1, 0);
    button->setSize(CDoubleSize(300, 200));
    button->setCenter(CDoublePoint(150, 100));
    screen->addControl(button.get());
    // Added in an order that is not the hit order.
    w.view->addContentLayer(-1, below.get(), nullptr, false);
    // The result is the layer's index in the order of adding, not its level: the layer below took
    // 0, so this is 1 and the controls at level 99 are 2. setLayerVisible takes this index.
    const std::int32_t zero = w.view->addContentLayer(0, level0.get(), nullptr, false);
    const std::int32_t top = w.view->addControlsLayer(99, screen.get(), false);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(top, 2);

    const wxPoint point = w.at(80, 45);
    // A hit test draws nothing, so the context has no DC. getViewParams must fill in the view's
    // values before the context is used.
    CPaintContext context(nullptr, document.get());
    w.view->getViewParams(context);
    // The same point is tested again after each change. The test takes away the topmost hit every
    // time, so each check shows what comes next in the order.
    const auto hit = [&] { return w.view->hitTest(point.x, point.y, context, CView::kHitMask); };
    EXPECT_EQ(hit().get(), button.get());
    w.view->setLayerVisible(top, false);
    EXPECT_EQ(hit(), level0->getElement(0));
    w.view->setLayerVisible(zero, false);
    EXPECT_EQ(hit(), document->getElement(0));
    // The document's own content is not one of the added layers, so its element is removed where
    // the others were hidden.
    document->removeElement(document->getElement(0).get());
    EXPECT_EQ(hit(), below->getElement(0));
    // The page in the layer below is still there, but its box is selectable, which is 0x10, and
    // the mask 0x04 does not ask for that.
    EXPECT_FALSE(w.view->hitTest(point.x, point.y, context, 0x04)) << "the flag mask";
    // The screen control as the view lays it out: from the view area's
    // top-left corner.
    EXPECT_EQ(w.view->getScreenControlOrigin(button.get()), CDoublePoint(5, 5));
    EXPECT_EQ(w.view->measureScreenControl(button.get()), CDoubleSize(300, 200));
}

TEST(ViewLayers, PaintOrderIsLowerDocumentUpperThenTheOverlayPainter)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 160, 90));
    // In x the red box covers 40 to 120 and the blue one 100 to 160, while green fills the page
    // below. The samples at 20, 60, 130 and 150 therefore show green, red, blue and the painter's
    // black.
    document->addElement(box(CDoubleRect(40, 0, 80, 90), *wxRED));
    w.view->setDocument(document.get());
    orvo::P<CGraphicDocument> below = page(CDoubleRect(0, 0, 160, 90), *wxGREEN);
    orvo::P<CGraphicDocument> above = page(CDoubleRect(0, 0, 160, 90));
    above->addElement(box(CDoubleRect(100, 0, 60, 90), *wxBLUE));
    // The upper layer is added before the lower one, so the picture is right only if painting goes
    // by level and not by the order of adding.
    w.view->addContentLayer(1, above.get(), nullptr, false);
    w.view->addContentLayer(-1, below.get(), nullptr, false);
    struct Painter : orvo::CObject, IPainter {
        void paint(IView* view, CPaintContext& context) override
        {
            seen = view;
            // The context's matrix maps document units to pixels, so the square lands on document
            // point (150, 45), the one sampled later.
            const CDoublePoint p = CTransformMatrix::transformPoint(context.matrix, CDoublePoint(150, 45));
            context.dc->SetPen(*wxBLACK_PEN);
            context.dc->SetBrush(*wxBLACK_BRUSH);
            // Six pixels wide around the point, so that cutting to whole pixels in the painter and
            // in at() cannot put the sample outside the square.
            context.dc->DrawRectangle(int(p.x) - 3, int(p.y) - 3, 6, 6);
        }
        IView* seen = nullptr;
    };
    const auto painter = orvo::createObject<Painter>();
    w.view->setOverlayPainter(painter.get());
    const wxImage shot = w.painted();
    w.view->setOverlayPainter(nullptr);
    // Asked for only after the paint, which has laid out the view. Before it the transform would
    // not belong to this document.
    const wxPoint left = w.at(20, 45);
    const wxPoint middle = w.at(60, 45);
    const wxPoint right = w.at(130, 45);
    const wxPoint dot = w.at(150, 45);
    EXPECT_EQ(pixel(shot, left.x, left.y), *wxGREEN);
    EXPECT_EQ(pixel(shot, middle.x, middle.y), *wxRED);
    EXPECT_EQ(pixel(shot, right.x, right.y), *wxBLUE);
    EXPECT_EQ(pixel(shot, dot.x, dot.y), *wxBLACK);
    EXPECT_EQ(painter->seen, static_cast<IView*>(w.view));
    EXPECT_EQ(w.view->getContentBox(), CDoubleRect(0, 0, 160, 90)) << "the painted bounds";
}

TEST(ViewLayers, AMaskRectangleShowsTheDocumentOnlyInside)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90), *wxRED).get());
    // The mask is given in document units: it covers the left half of the 160 wide page, so 40
    // lies inside and 120 outside.
    w.view->setMaskRectangle(CDoubleRect(0, 0, 80, 90));
    ASSERT_TRUE(w.view->getMask());
    const wxImage shot = w.painted();
    const wxPoint inside = w.at(40, 45);
    const wxPoint outside = w.at(120, 45);
    EXPECT_EQ(pixel(shot, inside.x, inside.y), *wxRED);
    // The red box does cover this point, so another colour can only come from the mask. Once the
    // mask is taken off, the same pixel is red.
    EXPECT_NE(pixel(shot, outside.x, outside.y), *wxRED);
    w.view->setMask(nullptr);
    const wxImage plain = w.painted();
    EXPECT_EQ(pixel(plain, outside.x, outside.y), *wxRED);
}

TEST(ViewLayers, RemoveLayerTakesTheFirstLayerOfTheObjectOnly)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> shared = page(CDoubleRect(0, 0, 10, 10));
    orvo::P<CGraphicDocument> other = page(CDoubleRect(0, 0, 10, 10));
    struct Painter : orvo::CObject, IPainter {
        void paint(IView*, CPaintContext&) override {}
    };
    const auto painter = orvo::createObject<Painter>();
    // The layers keep the order of adding, not of level: level 5 is index 0, level 3 index 1 and
    // level 7 index 2. The blinking flag checked below is therefore found at index 0.
    w.view->addContentLayer(5, shared.get(), nullptr, true);
    w.view->addPainterLayer(3, painter.get());
    w.view->addContentLayer(7, shared.get(), nullptr, false);
    ASSERT_EQ(w.view->getLayerCount(), 3);
    EXPECT_TRUE(w.view->getLayer(0).blinking);
    EXPECT_FALSE(w.view->getLayer(1).blinking);
    EXPECT_TRUE(w.view->getLayer(1).visible);

    w.view->removeLayer(other.get());
    EXPECT_EQ(w.view->getLayerCount(), 3) << "an object no layer holds";
    // The painter is not found, as a painter layer is not matched by its painter. Such a layer
    // goes only with removeAllLayers here.
    w.view->removeLayer(painter.get());
    EXPECT_EQ(w.view->getLayerCount(), 3) << "painter layers have no object";
    // Two layers share this document. The search goes in the order of adding, so the one at level
    // 5 goes and the indices behind it move down by one.
    w.view->removeLayer(shared.get());
    ASSERT_EQ(w.view->getLayerCount(), 2);
    EXPECT_EQ(w.view->getLayer(0).level, 3);
    EXPECT_EQ(w.view->getLayer(1).level, 7) << "the second layer of the object stays";
    w.view->removeAllLayers();
    EXPECT_EQ(w.view->getLayerCount(), 0);
}

// ---- pointer ----

TEST(ViewPointer, HighlightFollowsThePointerWithOneRefreshPerChange)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 160, 90));
    orvo::P<CGraphicElement> element = box(CDoubleRect(20, 20, 60, 40), *wxRED);
    document->addElement(element);
    w.view->setDocument(document.get());
    // Needed before at() is used: without the layout the two points would be worked out with an
    // old transform.
    w.view->layoutView();
    const wxPoint outside = w.at(120, 70);
    const wxPoint inside = w.at(50, 40);

    // Starts from a known state with nothing under the pointer. The refresh count is taken
    // afterwards, so that it holds only what the next move causes.
    w.move(outside.x, outside.y);
    EXPECT_FALSE(element->isHighlighted());
    int refreshes = w.view->refreshes;
    w.move(inside.x, inside.y);
    EXPECT_TRUE(element->isHighlighted());
    EXPECT_EQ(w.view->enters, 1);
    EXPECT_EQ(w.view->refreshes, refreshes + 1);
    refreshes = w.view->refreshes;
    // At 1.8 pixels a unit this is about 3 units right and 2 down from (50, 40), still inside the
    // box that spans 20 to 80 and 20 to 60.
    w.move(inside.x + 5, inside.y + 3);
    EXPECT_EQ(w.view->refreshes, refreshes) << "moving within the element";
    EXPECT_EQ(w.view->enters, 1);
    w.move(outside.x, outside.y);
    EXPECT_FALSE(element->isHighlighted());
    EXPECT_TRUE(w.view->getHighlighted().empty());
    EXPECT_EQ(w.view->refreshes, refreshes + 1);

    // Leaving the window clears the highlight as well.
    w.move(inside.x, inside.y);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    w.view->GetEventHandler()->ProcessEvent(leave);
    EXPECT_FALSE(element->isHighlighted());
}

// ---- zoom ----

TEST(ViewZoom, TheFactorIsClampedAndZoomInAndOutDoubleAndHalve)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90)).get());
    // The zoom stays within 0.5 and 3. Doubling 2 would give 4 and is cut to 3, halving 0.75 would
    // give 0.375 and is raised to 0.5, and 1.7 lies between and is taken as it is.
    struct Case {
        double start;
        int action; // 0 zoomAt(value), 1 zoomIn, 2 zoomOut
        double value;
        double expected;
    } cases[] = {
        {1, 0, 5, 3.0}, {1, 0, 0.1, 0.5}, {1, 0, 1.7, 1.7}, {2, 1, 0, 3.0}, {0.75, 2, 0, 0.5}, {1, 1, 0, 2.0},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting zoom, so it does not depend on where the case before it
        // ended.
        w.view->zoomAt(c.start);
        if (c.action == 0) {
            w.view->zoomAt(c.value);
        } else if (c.action == 1) {
            w.view->zoomIn();
        } else {
            w.view->zoomOut();
        }
        EXPECT_DOUBLE_EQ(w.view->getZoom(), c.expected) << c.start << " " << c.action << " " << c.value;
    }
}

TEST(ViewZoom, AnAnchorInsideKeepsItsDocumentPointOthersTheCentre)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90)).get());
    const CDoublePoint centre = w.view->getDocumentBounds(true).getCenter();
    // All three lie outside the area that starts at (5, 5): left of it, above it, or both. The
    // zoom then keeps the centre of the view and ignores the anchor.
    for (const CDoublePoint& anchor : {CDoublePoint(0, 50), CDoublePoint(100, -3), CDoublePoint(0, 0)}) {
        w.view->resetZoom();
        w.view->zoomAt(2, anchor);
        EXPECT_DOUBLE_EQ(w.view->getZoom(), 2);
        const CDoublePoint now = w.view->getDocumentBounds(true).getCenter();
        EXPECT_NEAR(now.x, centre.x, 1e-9) << anchor.x << "," << anchor.y;
        EXPECT_NEAR(now.y, centre.y, 1e-9);
    }
    w.view->resetZoom();
    const CDoublePoint anchor(100, 80);
    // The document point under the anchor is noted at zoom 1. Keeping the anchor means that this
    // same point is again at (100, 80) after the zoom.
    const CDoublePoint under = w.view->screenToDocument(anchor);
    w.view->zoomAt(2.5, anchor);
    const CDoublePoint after = w.view->documentToScreen(under);
    EXPECT_NEAR(after.x, anchor.x, 1e-3);
    EXPECT_NEAR(after.y, anchor.y, 1e-3);
    // From 2.5 to 1.25 about the same anchor: the point has to stay under it on the way out as
    // well.
    w.view->zoomOut(anchor);
    EXPECT_NEAR(w.view->documentToScreen(under).x, anchor.x, 1e-3);

    // resetZoom: zoom 1 and the whole content box again.
    w.view->resetZoom();
    EXPECT_DOUBLE_EQ(w.view->getZoom(), 1.0);
    EXPECT_EQ(w.view->getDocumentBounds(false), CDoubleRect(0, 0, 160, 90));
    EXPECT_NEAR(w.view->documentToScreen(CDoublePoint(0, 0)).x, 6, 1e-9);
}

// ---- scroll bars ----

TEST(ViewBars, ABarIsEnabledOnlyWhenMoreThanOneUnitIsHidden)
{
    ViewWindow w;
    // 288 x 188 at scale 1: the visible rectangle is (-1, -1, 290, 190).
    w.view->setDocument(page(CDoubleRect(0, 0, 288, 188)).get());
    // The inset of 4 turns this into (5, 5, 290, 190). The 288 x 188 page plus 2 pixels of slack
    // fills that exactly, so the scale is 1 and the extra values below are both units and pixels.
    w.view->setFixedViewArea(CDoubleRect(1, 1, 298, 198));
    w.view->layoutView();
    ASSERT_EQ(w.view->getVisibleDocumentRect(), CDoubleRect(-1, -1, 290, 190));
    w.view->setScrollBarMode(CView::kBarsBoth);
    // Exactly 1 hidden unit is not enough, 1.5 is. The last case follows the enabled one, so it
    // also shows that a bar is disabled again.
    struct Case {
        double extra;
        bool enabled;
    } cases[] = {{1, false}, {1.5, true}, {0, false}};
    for (const Case& c : cases) {
        // Sets the box that the bars are measured against without laying out again. The visible
        // rectangle stays 290 x 190 and only the hidden part changes.
        w.view->setContentBox(CDoubleRect(-1, -1, 290 + c.extra, 190 + c.extra));
        w.view->updateScrollBars();
        EXPECT_EQ(w.view->getHorizontalBar()->IsEnabled(), c.enabled) << c.extra;
        EXPECT_EQ(w.view->getVerticalBar()->IsEnabled(), c.enabled) << c.extra;
        // Being shown depends on the mode and being enabled on the content: with kBarsBoth a bar
        // stays visible even when there is nothing to scroll.
        EXPECT_TRUE(w.view->getVerticalBar()->IsShown());
    }
    w.view->setScrollBarMode(CView::kBarsVertical);
    EXPECT_FALSE(w.view->getHorizontalBar()->IsShown());
    EXPECT_TRUE(w.view->getVerticalBar()->IsShown());
    w.view->setDocument(nullptr);
    w.view->updateScrollBars();
    EXPECT_FALSE(w.view->getVerticalBar()->IsEnabled()) << "no document";
    EXPECT_EQ(w.view->getScrollOrigin(), CDoublePoint());
}

TEST(ViewBars, AThumbScrollMovesTheViewByTheSameDistanceAndFiresTheHubEachTime)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90)).get());
    w.view->setScrollBarMode(CView::kBarsBoth);
    w.view->zoomAt(2);
    // The paint brings the bars up to date for the zoomed document. Without it their range and
    // thumb need not fit yet.
    w.painted();
    HubCounter counter;
    // Connected only after the zoom and the paint, so that the count holds the scrolls of this
    // test alone.
    w.view->getScrollHub()->connect(&counter, &HubCounter::onNotify);
    wxScrollBar* bar = w.view->getVerticalBar();
    ASSERT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->GetRange(), 90);
    const CDoubleRect before = w.view->getDocumentBounds(false);
    const CDoubleRect visible = w.view->getVisibleDocumentRect();
    // The thumb stands at whole numbers while the visible top may be a fraction. The distance
    // expected below is therefore worked out from the visible rectangle and not simply taken as 7.
    const int position = bar->GetThumbPosition();
    const auto scroll = [&](int to) {
        // The target position travels in the event. Sent to the bar's own handler, it goes on to
        // the view as an event of a child window does.
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, CView::kIdVerticalBar, to, wxVERTICAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    };
    scroll(position + 7);
    const CDoubleRect after = w.view->getDocumentBounds(false);
    // The thumb's new position is the visible rectangle's new top.
    EXPECT_NEAR(after.y - before.y, position + 7 + w.view->getScrollOrigin().y - visible.y, 1e-3);
    EXPECT_NEAR(w.view->getVisibleDocumentRect().y, position + 7 + w.view->getScrollOrigin().y, 1e-3);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_EQ(counter.fired, 1);
    // The second scroll goes to the position already reached: the hub fires again, but there is no
    // refresh and the view stays where it is.
    const int refreshes = w.view->refreshes;
    scroll(position + 7);
    EXPECT_EQ(counter.fired, 2) << "also when nothing moved";
    EXPECT_EQ(w.view->refreshes, refreshes);
    EXPECT_NEAR(w.view->getDocumentBounds(false).y, after.y, 1e-9);
}

TEST(ViewBars, ScrollIntoViewMovesOnlyForWhatIsHidden)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90)).get());
    w.view->zoomAt(2);
    // At zoom 2 the scale is 3.6, so the area shows about 81 x 53 units around the centre (80,
    // 45): x from about 40 to 120 and y from about 19 to 71. The rectangle at (150, 80) used below
    // is hidden in both directions.
    const CDoubleRect visible = w.view->getVisibleDocumentRect();
    const int refreshes = w.view->refreshes;
    w.view->scrollIntoView(CDoubleRect(visible.x + 1, visible.y + 1, 10, 10));
    EXPECT_EQ(w.view->refreshes, refreshes) << "already visible";
    // Zooming about the centre leaves these bounds at the whole content box and scrolling shifts
    // them, so the unchanged value means that nothing was scrolled.
    EXPECT_EQ(w.view->getDocumentBounds(false), CDoubleRect(0, 0, 160, 90));

    w.view->scrollIntoView(CDoubleRect(150, 80, 8, 8));
    const CDoubleRect moved = w.view->getVisibleDocumentRect();
    // The right edge of the wanted rectangle is 150 + 8 = 158 and the bottom edge 88. Both have to
    // be in view, with a thousandth allowed for rounding.
    EXPECT_GE(moved.x + moved.width, 158 - 1e-3);
    EXPECT_GE(moved.y + moved.height, 88 - 1e-3);
    // The same width as before: the view was scrolled, not zoomed out to make room.
    EXPECT_NEAR(moved.width, visible.width, 1e-3);
}

// ---- rulers, title and status line ----

namespace {

// Dark pixels in the column x of the top ruler (20 high, no border),
// counted upwards from just above its bottom line.
int tickLength(const wxImage& shot, int x)
{
    int length = 0;
    // Stops at the first light pixel, so only a line that stands on the ruler's bottom counts. Row
    // 2 is the last one looked at, which keeps the strip's top edge out and limits the result to
    // 18.
    for (int y = 19; y > 1 && pixel(shot, x, y).Red() < 100; --y) {
        ++length;
    }
    return length;
}

} // namespace

TEST(ViewRulers, TicksStartAtTheLastMultipleOfTenBeforeTheContent)
{
    // Without a border the ruler starts at row 0 of the window, as tickLength expects.
    ViewWindow w(wxBORDER_NONE);
    auto parameters = CRulerParam::create();
    // A label above a tick would add dark pixels to the run and make the tick look longer.
    parameters->setShowLabels(false);
    w.view->setRulerParam(parameters.get());
    w.view->setShowRulers(true);
    // Content from 35 starts its ticks at 30, the multiple of ten before it. Content from 0 starts
    // at 0 itself.
    struct Case {
        double x;
        double firstTick;
    } cases[] = {{35, 30}, {0, 0}};
    for (const Case& c : cases) {
        // Margins narrow the document inside the area, so that positions
        // left of it lie in the area too; 5 units are 13 pixels.
        w.view->setDocument(page(CDoubleRect(c.x, 0, 40, 20)).get());
        // Border none and rulers leave 292 - 21 = 271 pixels, the margins take 160 and the slack
        // 2. That gives 109 / 40 = 2.7 pixels a unit, and about 80 free pixels on either side.
        w.view->setViewMargins(CScaleMargins(80, 0, 80, 0));
        const wxImage shot = w.painted();
        const auto tick = [&](double position) { return tickLength(shot, w.at(position, 0).x); };
        // The length of a whole tick is taken from the picture, and the other ticks are compared
        // with it. At least 5 makes sure that a tick was found and that the half tick, 3 shorter,
        // can still be seen.
        const int whole = tick(c.firstTick);
        EXPECT_GE(whole, 5) << c.x;
        EXPECT_EQ(tick(c.firstTick + 10), whole) << c.x;
        EXPECT_EQ(whole - tick(c.firstTick + 15), 3) << "half ticks are 3 shorter";
        // For the first case this is position 25. It lies in the free margin inside the area, so a
        // tick there would be visible if one were drawn.
        EXPECT_EQ(tick(c.firstTick - 5), 0) << "nothing before the first";
        EXPECT_EQ(tick(c.firstTick + 2.5), 0) << "between the ticks";
    }
}

TEST(ViewRulers, ALabelThatWouldReachTheUnitTextIsLeftOut)
{
    ViewWindow w(wxBORDER_NONE);
    auto parameters = CRulerParam::create();
    parameters->setUnitText("units");
    w.view->setRulerParam(parameters.get());
    w.view->setShowRulers(true);
    // Labels at 50 and 100; the last lands near the strip's right end.
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 110, 10));
    w.view->setDocument(document.get());
    w.view->setFixedViewArea(CDoubleRect(-4, 21, 307, 100));
    const wxImage shot = w.painted();
    wxMemoryDC measure;
    measure.SetFont(w.view->GetFont());
    const int unitWidth = measure.GetTextExtent("units").GetWidth();
    // Counts dark pixels in rows 1 to 10, the part of the strip where the texts are. The ends are
    // cut to the window, so a range around a label may reach past its edge.
    const auto inked = [&](int from, int to) {
        int count = 0;
        for (int x = std::max(0, from); x < std::min(kWidth, to); ++x) {
            for (int y = 1; y < 11; ++y) {
                count += pixel(shot, x, y).Red() < 128;
            }
        }
        return count;
    };
    const int fifty = w.at(50, 0).x;
    const int hundred = w.at(100, 0).x;
    // The room for the unit text plus 8 pixels. A label whose right end passes this limit is to be
    // left out.
    const int limit = kWidth - unitWidth - 8;
    // A condition of the test itself: labels are centred on their tick, so half the text's width
    // is added. With a much smaller font the label would fit and the checks below would mean
    // nothing.
    ASSERT_GT(hundred + measure.GetTextExtent("100").GetWidth() / 2, limit)
        << "the case needs the label near";
    EXPECT_GT(inked(fifty - 8, fifty + 8), 5) << "the label 50";
    // The range ends where the unit text begins, so that its ink is not taken for a label.
    EXPECT_EQ(inked(hundred - 12, kWidth - unitWidth - 4), 0) << "no label 100";
    EXPECT_GT(inked(kWidth - unitWidth - 4, kWidth), 5) << "the unit text";
    EXPECT_GE(tickLength(shot, hundred), 5) << "the tick is drawn";
}

TEST(ViewRulers, KeptRulersPaintWhatAFreshPaintDoes)
{
    // Two views alike but for the kept rulers: after each change (also of
    // what the rulers do not show) both paint the same pixels.
    ViewWindow kept;
    ViewWindow fresh;
    fresh.view->setRulerCacheEnabled(false);
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 400, 300), *wxBLUE);
    // The box starts 20 units before the page in both directions, so part of it comes under the
    // ruler strips. Moving it must not leave traces in rulers that were kept.
    orvo::P<CGraphicElement> under = box(CDoubleRect(-20, -20, 120, 60), *wxRED);
    document->addElement(under);
    auto parameters = CRulerParam::create();
    parameters->setUnitText("px");
    for (ViewWindow* w : {&kept, &fresh}) {
        w->view->setRulerParam(parameters.get());
        w->view->setShowRulers(true);
        w->view->setDocument(document.get());
    }
    // Applies a change to both views. Steps that alter the shared document or parameters run twice
    // for it, which is harmless because they set fixed values and do not add to the old ones.
    const auto both = [&](const std::function<void(TestView&)>& change) {
        change(*kept.view);
        change(*fresh.view);
    };
    // The steps build on one another: each starts from the state the one before it left, as
    // "document again" does after "no document". Moving or dropping one changes what the later
    // ones test.
    const struct {
        const char* name;
        std::function<void(TestView&)> change;
    } steps[] = {
        {"first paint", [](TestView&) {}},
        {"again", [](TestView&) {}},
        {"content under the rulers", [&](TestView&) { under->setCenter(30, 10); }},
        {"zoom in", [](TestView& v) { v.zoomIn(); }},
        {"scroll", [](TestView& v) { v.scrollIntoView(CDoubleRect(350, 250, 20, 20)); }},
        {"zoom out", [](TestView& v) { v.zoomOut(); }},
        {"size", [](TestView& v) { v.SetSize(wxSize(260, 180)); }},
        {"unit text", [&](TestView&) { parameters->setUnitText("mm"); }},
        {"label factor", [&](TestView&) { parameters->setLabelFactor(0.5); }},
        {"colours", [&](TestView&) { parameters->setFillColour(wxColour(250, 240, 200)); }},
        {"band", [](TestView& v) { v.setRulerRange(CDoubleRect(40, 30, 60, 50)); }},
        {"no labels", [&](TestView&) { parameters->setShowLabels(false); }},
        {"ruler size", [&](TestView&) { parameters->setSize(14); }},
        {"font", [](TestView& v) { v.SetFont(v.GetFont().Bold()); }},
        {"no document", [](TestView& v) { v.setDocument(nullptr); }},
        {"document again", [&](TestView& v) { v.setDocument(document.get()); }},
        {"no parameters: the locale's unit", [](TestView& v) { v.setRulerParam(nullptr); }},
    };
    for (const auto& step : steps) {
        both(step.change);
        // Lets the events of the change run in both windows, such as those of SetSize, before the
        // pictures are compared.
        testsupport::letToolkitWork(2);
        const wxImage a = kept.painted();
        const wxImage b = fresh.painted();
        // Equal sizes are required first, since the comparison after it reads both buffers with
        // the length of the first: three bytes a pixel.
        ASSERT_EQ(a.GetSize(), b.GetSize()) << step.name;
        EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), std::size_t(a.GetWidth()) * a.GetHeight() * 3))
            << step.name;
    }
    // The measurement system changes the labels without the parameters.
    graphics::detail::overrideMeasurementSystem(1);
    // This works because the last step took the ruler parameters away: the unit now comes from the
    // measurement system. The kept strips were last drawn before the override, so they must notice
    // a change that no setter of the view reported.
    const wxImage metric = kept.painted();
    graphics::detail::overrideMeasurementSystem(2);
    const wxImage us = kept.painted();
    const wxImage usFresh = fresh.painted();
    // The override belongs to no view, so what this call leaves is what later tests in the same
    // process start with. It comes before the checks for that reason.
    graphics::detail::overrideMeasurementSystem(-1);
    EXPECT_EQ(0,
              std::memcmp(us.GetData(), usFresh.GetData(), std::size_t(us.GetWidth()) * us.GetHeight() * 3));
    // The two systems have to give different pictures. Otherwise the equality above would also
    // hold for strips that were never redrawn.
    EXPECT_NE(0,
              std::memcmp(us.GetData(), metric.GetData(), std::size_t(us.GetWidth()) * us.GetHeight() * 3));
}

TEST(ViewRulers, ZoomedInTheKeptRulersServeRepaints)
{
    // Zoomed in, the document's edges and the band lie beyond the window:
    // the strips are still kept, and still paint what a fresh paint does.
    ViewWindow kept;
    ViewWindow fresh;
    fresh.view->setRulerCacheEnabled(false);
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 400, 300), *wxBLUE);
    for (ViewWindow* w : {&kept, &fresh}) {
        w->view->setShowRulers(true);
        w->view->setDocument(document.get());
        w->view->setRulerRange(CDoubleRect(-50, -40, 500, 380));
        // The zoom goes 1, 2, 3 and then stays at the limit of 3, so the loop always ends at the
        // largest zoom.
        for (int i = 0; i < 4; ++i) {
            w->view->zoomIn();
        }
        w->view->scrollIntoView(CDoubleRect(190, 140, 20, 20));
    }
    testsupport::letToolkitWork(2);
    const auto same = [&](const char* name) {
        const wxImage a = kept.painted();
        const wxImage b = fresh.painted();
        ASSERT_EQ(a.GetSize(), b.GetSize()) << name;
        EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), std::size_t(a.GetWidth()) * a.GetHeight() * 3))
            << name;
    };
    // Checks the setup: both pairs of document edges must lie beyond the area, or the test would
    // not reach the case it is about.
    const CDoubleRect area = kept.view->getViewArea(true);
    const CDoublePoint left = kept.view->documentToScreen(CDoublePoint(0, 0));
    const CDoublePoint right = kept.view->documentToScreen(CDoublePoint(400, 300));
    ASSERT_LT(left.x, area.x) << "the left edge off the window";
    ASSERT_GT(right.x, area.x + area.width) << "the right edge off the window";
    ASSERT_LT(left.y, area.y);
    ASSERT_GT(right.y, area.y + area.height);
    same("first paint");
    // Read after the first paint, which has to draw the strips. From here on the count may rise
    // only when they are drawn anew.
    const std::uint32_t draws = kept.view->getRulerDrawCount();
    same("again");
    same("and again");
    EXPECT_EQ(kept.view->getRulerDrawCount(), draws) << "copied as kept";
    // Both views scroll alike, so that their pictures can still be compared, though only the count
    // of the view with kept rulers is looked at.
    kept.view->scrollIntoView(CDoubleRect(20, 20, 10, 10));
    fresh.view->scrollIntoView(CDoubleRect(20, 20, 10, 10));
    testsupport::letToolkitWork(2);
    same("scrolled to the top left edge");
    EXPECT_EQ(kept.view->getRulerDrawCount(), draws + 1) << "a scroll draws them anew";
    same("there again");
    EXPECT_EQ(kept.view->getRulerDrawCount(), draws + 1);
}

TEST(ViewStatusLine, MovesToTheTopWhileThePointerIsNearItsTopEdge)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90), *wxWHITE).get());
    w.view->setShowStatusLine(true);
    w.view->setStatusText("Status");
    // The strip: 22 high at the bottom of the area inside the border.
    const int top = 1 + 198 - 21;
    // Knows the strip by its reddish colour: red at least 60 above green and blue. Neither the
    // white document nor the bluish background meets that.
    const auto stripAt = [&](const wxImage& shot, int y) {
        const wxColour c = pixel(shot, 150, y);
        return c.Red() > c.Green() + 60 && c.Red() > c.Blue() + 60;
    };
    // With the strip's top at 178 the pointer counts as near from somewhere above 169 down to 209,
    // and no longer at 167 or 210. The lower positions lie below the 200 pixel window and are
    // reached only because the events are made by hand.
    struct Case {
        int pointerY;
        bool atTop;
    } cases[] = {{top - 11, false}, {top - 9, true}, {top + 31, true}, {top + 32, false}, {40, false}};
    for (const Case& c : cases) {
        w.move(150, c.pointerY);
        const wxImage shot = w.painted();
        // Row 5 is inside a strip at the top and row 188 inside one at the bottom. Checking both
        // shows that there is one strip and not two.
        EXPECT_EQ(stripAt(shot, 5), c.atTop) << c.pointerY;
        EXPECT_EQ(stripAt(shot, top + 10), !c.atTop) << c.pointerY;
    }
    // The pointer's dodge alone asks for a repaint.
    w.move(150, top - 11);
    // Settles the strip at the bottom before the count is taken. The next move, 2 pixels down,
    // crosses the border of the near zone and must cause exactly one refresh.
    w.painted();
    const int refreshes = w.view->refreshes;
    w.move(150, top - 9);
    EXPECT_EQ(w.view->refreshes, refreshes + 1);
}

TEST(ViewStatusLine, TheSameTextTwiceNeitherRebuildsNorRefreshes)
{
    ViewWindow w;
    w.view->setShowStatusLine(true);
    w.view->setStatusText("Move img[KEY_SHIFT] font[BOLD]fast");
    w.painted();
    // The address is remembered to tell a kept bitmap from a rebuilt one. It must not be followed
    // once the text has changed, as the view drops the bitmap then.
    const wxBitmap* cached = w.view->getStatusLineBitmap();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->GetHeight(), CView::kStatusLineHeight);
    EXPECT_TRUE(cached->HasAlpha());
    const int refreshes = w.view->refreshes;
    w.view->setStatusText("Move img[KEY_SHIFT] font[BOLD]fast");
    EXPECT_EQ(w.view->refreshes, refreshes);
    w.painted();
    EXPECT_EQ(w.view->getStatusLineBitmap(), cached);
    w.view->setStatusText("Other");
    EXPECT_EQ(w.view->refreshes, refreshes + 1);
    // A new text only discards the old bitmap. The next one is made when the view paints, so there
    // is none at this moment.
    EXPECT_FALSE(w.view->getStatusLineBitmap());
}

TEST(ViewMarkup, FontAndPictureMarkup)
{
    ViewWindow w;
    wxBitmap canvas(400, 40, 24);
    wxMemoryDC dc(canvas);
    const wxFont normal = w.view->GetFont();
    const wxFont bold = wxFont(normal).Bold();
    // Leaves the measured font selected in the DC. Every later drawing must set its own starting
    // font, as the loop below does.
    const auto widthIn = [&dc](const wxFont& font, const wxString& text) {
        dc.SetFont(font);
        return dc.GetTextExtent(text).GetWidth();
    };
    // The expected widths show the rules: each run is measured in its own weight, names work in
    // lower case too, an unknown name such as ITALIC vanishes without changing the font, and a
    // markup without its closing bracket is drawn as plain text.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"a font[BOLD]word font[NORMAL]rest",
         widthIn(normal, "a ") + widthIn(bold, "word ") + widthIn(normal, "rest")},
        {"font[bold]word", widthIn(bold, "word")},
        {"font[ITALIC]word", widthIn(normal, "word")},
        {"font[BOLD word", widthIn(normal, "font[BOLD word")},
        {"plain", widthIn(normal, "plain")},
    };
    for (const Case& c : cases) {
        dc.SetFont(normal);
        EXPECT_EQ(w.view->drawFontMarkupText(dc, c.text, 0, 0), c.expected) << c.text;
    }
    dc.SetFont(normal);
    w.view->drawFontMarkupText(dc, "font[LIGHT]x", 0, 0);
    EXPECT_EQ(dc.GetFont().GetWeight(), wxFONTWEIGHT_LIGHT) << "the weight stays on the DC";

    // Pictures: a missing one takes no room, a markup without its bracket
    // is text.
    const auto rightmostInk = [&](const wxString& text) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(normal);
        dc.SetTextForeground(*wxBLACK);
        w.view->drawMarkupText(dc, text, 0, 5);
        // The bitmap is taken out of the DC while it is read and put back afterwards, so that the
        // next call can draw on it again.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = canvas.ConvertToImage();
        dc.SelectObject(canvas);
        // The columns are visited from left to right, so the last one with ink remains. An empty
        // picture gives -1.
        int right = -1;
        for (int x = 0; x < image.GetWidth(); ++x) {
            for (int y = 0; y < image.GetHeight(); ++y) {
                if (pixel(image, x, y) != *wxWHITE) {
                    right = x;
                }
            }
        }
        return right;
    };
    // Text split by a markup is drawn in two pieces, and their rounding can move the end by a
    // pixel against the unbroken "ab".
    EXPECT_NEAR(rightmostInk("aimg[NOSUCHPICTURE]b"), rightmostInk("ab"), 1);
    EXPECT_NEAR(rightmostInk("aimg[]b"), rightmostInk("ab"), 1);
    // The art must exist for the next check to mean anything: a missing picture takes no room, and
    // the width to compare with comes from this bitmap.
    const wxBitmap* shift = CSkinManager::getInstance()->getArtBitmap("KEY_SHIFT", true);
    ASSERT_TRUE(shift && shift->IsOk());
    EXPECT_GE(rightmostInk("aimg[KEY_SHIFT]b"), rightmostInk("ab") + shift->GetWidth() - 1);
    EXPECT_GT(rightmostInk("aimg[KEY_SHIFT b"), rightmostInk("ab") + 20) << "drawn as text";
}

TEST(ViewScreenshots, RulersTitleStatusLineAndBothBarsAtZoomTwo)
{
    ViewWindow w;
    HubCounter resized;
    // Connected before the sizes change, since the hub's notification comes with the resize and
    // would be missed otherwise.
    w.view->getResizeHub()->connect(&resized, &HubCounter::onNotify);
    // The frame grows first, so that the larger view fits on its panel and the picture shows all
    // of it.
    w.frame->SetSize(wxSize(520, 420));
    w.view->SetSize(wxSize(480, 340));
    testsupport::letToolkitWork(5);
    EXPECT_GE(resized.fired, 1);
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 160, 90), wxColour(250, 250, 250));
    document->addElement(box(CDoubleRect(20, 15, 50, 30), wxColour(230, 80, 60)));
    document->addElement(box(CDoubleRect(90, 40, 50, 35), wxColour(60, 120, 220)));
    w.view->setDocument(document.get());
    w.view->setShowRulers(true);
    w.view->setTitle("Title at the view area");
    w.view->setTitlePlacement(1);
    w.view->setShowStatusLine(true);
    w.view->setStatusText("Hold img[KEY_SHIFT] to font[BOLD]keep font[NORMAL]the ratio");
    w.view->setScrollBarMode(CView::kBarsBoth);
    w.view->zoomAt(2, CDoublePoint(200, 150));
    testsupport::letToolkitWork(5);
    EXPECT_TRUE(w.view->getHorizontalBar()->IsShown() && w.view->getHorizontalBar()->IsEnabled());
    EXPECT_TRUE(w.view->getVerticalBar()->IsShown() && w.view->getVerticalBar()->IsEnabled());
    const CDoubleRect area = w.view->getViewArea(false);
    EXPECT_LT(area.width, 480 - 22) << "the bar's width is taken from the area";
    testsupport::saveScreenshot(w.view, testsupport::testOutputFolder(), "view_rulers_status.png");
}

TEST(ViewScreenshots, CheckerboardInDirectionOne)
{
    ViewWindow w;
    const wxColour light(240, 240, 240);
    const wxColour dark(200, 200, 200);
    w.view->setBackground(CGradient(light, dark, 1));
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 160, 90));
    document->addElement(box(CDoubleRect(30, 20, 100, 50), wxColour(60, 120, 220)));
    w.view->setDocument(document.get());
    const wxImage shot = w.painted();
    // The squares are 8 pixels wide: x = 3, 11 and 19 fall into columns 0, 1 and 2. Where column
    // plus row is even the end colour shows, otherwise the start colour. The samples stay clear of
    // the document's box, which begins at about (60, 55).
    EXPECT_EQ(pixel(shot, 3, 3), dark) << "column 0, row 0: the end colour";
    EXPECT_EQ(pixel(shot, 11, 3), light);
    EXPECT_EQ(pixel(shot, 11, 11), dark);
    EXPECT_EQ(pixel(shot, 19, 3), dark);
    testsupport::saveScreenshot(w.view, testsupport::testOutputFolder(), "view_checkerboard.png");
}

// ---- transitions and snapshots ----

TEST(ViewTransitions, WithoutADocumentTheNewOneIsSetAtOnce)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> next = page(CDoubleRect(0, 0, 160, 90), *wxBLUE);
    auto controller = orvo::createObject<FakeTransition>(*wxGREEN);
    w.view->setDocumentWithTransition(next.get(), controller.get());
    EXPECT_EQ(w.view->getDocument(), next);
    EXPECT_FALSE(w.view->getTransitionController());
    // A paint is what starts a waiting transition, so this shows that the unused controller was
    // not kept for later.
    w.painted();
    EXPECT_FALSE(controller->isStarted());
}

TEST(ViewTransitions, OldContentThenTheControllersPicturesThenTheNewDocumentWithTheViewKept)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> old = page(CDoubleRect(0, 0, 160, 90), *wxRED);
    orvo::P<CGraphicDocument> next = page(CDoubleRect(0, 0, 160, 90), *wxBLUE);
    w.view->setDocument(old.get());
    // Half of the page in each direction, so it has the page's proportions and differs from the
    // whole box that a plain setDocument would show.
    const CDoubleRect kept(10, 10, 80, 45);
    w.view->setVisibleDocumentRect(kept);
    auto controller = orvo::createObject<FakeTransition>(*wxGREEN);
    w.view->setDocumentWithTransition(next.get(), controller.get());
    const wxPoint centre(150, 100);

    // This one paint does several things: it shows the old document, hands its picture to the
    // controller, makes the first step and starts the timer. The controller's own drawing is seen
    // from the second paint on.
    wxImage shot = w.painted();
    EXPECT_EQ(pixel(shot, centre.x, centre.y), *wxRED) << "the first paint shows the old content";
    EXPECT_TRUE(controller->isStarted());
    EXPECT_EQ(controller->steps, 1);
    EXPECT_EQ(controller->fromSize, wxSize(kWidth, kHeight));
    EXPECT_TRUE(w.view->isTransitionTimerRunning());

    shot = w.painted();
    EXPECT_EQ(pixel(shot, centre.x, centre.y), *wxGREEN) << "then the controller's picture";
    w.view->tick();
    EXPECT_EQ(controller->steps, 2);
    // While the transition runs, getDocument still gives the old document. The new one waits until
    // the controller says it is finished.
    EXPECT_EQ(w.view->getDocument(), old);

    controller->finished = true;
    // The view asks isFinished within the tick. That single tick switches the document, lets go of
    // the controller and stops the timer.
    w.view->tick();
    EXPECT_EQ(w.view->getDocument(), next);
    EXPECT_FALSE(w.view->getTransitionController());
    EXPECT_FALSE(w.view->isTransitionTimerRunning());
    EXPECT_EQ(w.view->getDocumentBounds(false), kept) << "the view rectangle is kept";
    shot = w.painted();
    EXPECT_EQ(pixel(shot, centre.x, centre.y), *wxBLUE);
}

TEST(ViewTransitions, AReplacedTransitionNeverSwitchesInItsOwnDocument)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> old = page(CDoubleRect(0, 0, 160, 90), *wxRED);
    orvo::P<CGraphicDocument> first = page(CDoubleRect(0, 0, 160, 90), *wxBLUE);
    orvo::P<CGraphicDocument> second = page(CDoubleRect(0, 0, 160, 90), *wxGREEN);
    w.view->setDocument(old.get());

    // By a later transition: it fades to its own document.
    auto replaced = orvo::createObject<FakeTransition>(*wxBLACK);
    w.view->setDocumentWithTransition(first.get(), replaced.get());
    // The paint starts the first transition, so the next call replaces one that is already running
    // and not just waiting.
    w.painted();
    auto later = orvo::createObject<FakeTransition>(*wxBLACK);
    w.view->setDocumentWithTransition(second.get(), later.get());
    EXPECT_EQ(w.view->getTransitionController(), later.get());
    w.painted();
    later->finished = true;
    // Only the second document may appear. Had the view kept the first transition's target, the
    // blue page would be set here.
    w.view->tick();
    EXPECT_EQ(w.view->getDocument(), second);

    // By a snapshot: the document stays the one shown.
    auto dropped = orvo::createObject<FakeTransition>(*wxBLACK);
    w.view->setDocumentWithTransition(first.get(), dropped.get());
    auto snapshot = orvo::createObject<FakeTransition>(*wxBLACK);
    // Taking a snapshot replaces the transition set just before, which no paint had started yet,
    // and forgets its next document.
    ASSERT_TRUE(w.view->renderToBitmap(snapshot.get()));
    EXPECT_FALSE(w.view->getNextDocument());
    w.painted();
    EXPECT_FALSE(snapshot->isStarted()) << "the snapshot waits for renderDocumentBitmap";
    w.view->renderDocumentBitmap();
    EXPECT_TRUE(snapshot->isStarted());
    // A transition begun from a snapshot has no document to switch to, so finishing it leaves the
    // one that is shown.
    snapshot->finished = true;
    w.view->tick();
    EXPECT_EQ(w.view->getDocument(), second);
}

TEST(ViewTransitions, TheSnapshotIsTheViewsUntilHandedOver)
{
    ViewWindow w;
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 160, 90), *wxRED);
    w.view->setDocument(document.get());
    auto controller = orvo::createObject<FakeTransition>(*wxBLACK);
    // The pointer is only lent. It is good until the view replaces or drops the snapshot, so the
    // checks on it come before the next call.
    const wxBitmap* snapshot = w.view->renderToBitmap(controller.get());
    ASSERT_TRUE(snapshot && snapshot->IsOk());
    EXPECT_EQ(snapshot->GetSize(), wxSize(kWidth, kHeight));
    EXPECT_EQ(pixel(snapshot->ConvertToImage(), 150, 100), *wxRED);
    // Replaced, stopped, or left to the view's end: freed by the view (the
    // sanitizer runs of the suite see any leak).
    EXPECT_TRUE(w.view->renderToBitmap(controller.get()));
    // Drops both the snapshot and the controller. The renderDocumentBitmap after it then finds
    // nothing waiting and must not start the fade.
    w.view->stopTransition();
    EXPECT_FALSE(w.view->getTransitionController());
    w.view->renderDocumentBitmap();
    EXPECT_FALSE(controller->isStarted()) << "nothing left to hand over";
    EXPECT_TRUE(w.view->renderToBitmap(controller.get()));

    // The credits pages' page change: snapshot, change, fade.
    document->getElement(0)->setSize(CDoubleSize(40, 40));
    // The box was made smaller after the snapshot, so the pictures before and after differ. This
    // call hands both over and makes the first step, without waiting for a paint.
    w.view->renderDocumentBitmap();
    EXPECT_TRUE(controller->isStarted());
    EXPECT_EQ(controller->steps, 1);
}

TEST(ViewTransitions, ACrossFadeHalfWay)
{
    ViewWindow w;
    w.view->setDocument(page(CDoubleRect(0, 0, 160, 90), wxColour(200, 40, 40)).get());
    auto fade = orvo::createObject<CFadeTransitionController>();
    orvo::P<CGraphicDocument> next = page(CDoubleRect(0, 0, 160, 90), wxColour(40, 40, 200));
    next->addElement(box(CDoubleRect(60, 30, 40, 30), wxColour(250, 250, 250)));
    w.view->setDocumentWithTransition(next.get(), fade.get());
    w.painted();
    // The paint made the first step and these ticks make four more. Five steps are 50 percent, so
    // each is worth 10.
    for (int i = 0; i < 4; ++i) {
        w.view->tick();
    }
    EXPECT_DOUBLE_EQ(fade->getProgress(), 50);
    const wxImage shot = w.painted();
    // Half way each channel is the mean: (200 + 40) / 2 = 120 for red and blue, while green is 40
    // in both. The point lies left of the pale box, which begins at about x = 114.
    EXPECT_TRUE(near(pixel(shot, 30, 100), wxColour(120, 40, 120), 2));
    ASSERT_TRUE(shot.SaveFile(testsupport::testOutputFolder() + "/view_transition.png", wxBITMAP_TYPE_PNG));
    w.view->stopTransition();
}

// ---- commands ----

TEST(ViewCommands, LabelsMenusAndAccelerators)
{
    // The menu pictures checked below come from this folder. The skin manager is shared by the
    // whole process, so the setting outlasts the test.
    CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
    ViewWindow w;
    struct Case {
        int id;
        const char* accelerator;
        const char* label;
    } cases[] = {
        {CView::kIdZoomAll, "F8", "Zoom all Objects\tF8"},
        {CView::kIdZoomIn, "Ctrl+U", "Zoom In\tCtrl+U"},
        {CView::kIdZoomOut, "", "Zoom Out"},
        {5200, "F2", ""},
    };
    // The label and the key are joined by a tab, the form in which wxMenu expects an accelerator.
    // Without a key there is no tab, and an id the view does not know gives an empty label even
    // when a key is passed.
    for (const Case& c : cases) {
        EXPECT_EQ(w.view->getCommandLabel(c.id, c.accelerator), c.label) << c.id;
    }
    wxMenu menu;
    w.view->appendViewMenu(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    const int order[] = {CView::kIdZoomAll, CView::kIdZoomIn, CView::kIdZoomOut};
    for (std::size_t i = 0; i < 3; ++i) {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), order[i]);
        EXPECT_TRUE(item->GetBitmap().IsOk()) << "the zoom art of the skin";
    }
    std::vector<wxAcceleratorEntry> entries;
    w.view->appendAccelerators(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].GetKeyCode(), WXK_F8);
    EXPECT_EQ(entries[0].GetFlags(), wxACCEL_NORMAL);
    EXPECT_EQ(entries[1].GetKeyCode(), 'U');
    EXPECT_EQ(entries[1].GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(entries[2].GetCommand(), CView::kIdZoomOut);
}

// ---- mouse and keys through the display server ----

namespace {

// More accelerators than the table takes: those past the hundredth are
// dropped, the view's own come first.
class CrowdedView : public TestView {
public:
    using TestView::TestView;
    void appendAccelerators(std::vector<wxAcceleratorEntry>& entries) override
    {
        // The base call must come first: the table is cut after a hundred entries, and the view's
        // three survive only because they stand at the front of the 153.
        TestView::appendAccelerators(entries);
        for (int i = 0; i < 150; ++i) {
            // Alt with a letter does not clash with the view's own keys, which are F8 and Ctrl
            // with a letter. After 26 entries the letters repeat, but the ids stay different.
            entries.emplace_back(wxACCEL_ALT, int('A' + i % 26), 7000 + i);
        }
    }
};

} // namespace

TEST(ViewInput, CtrlWheelMiddleDoubleClickAndTheZoomKeys)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(40, 40), wxSize(420, 320));
    // Built by hand because ViewWindow makes a TestView, while this test needs the crowded
    // accelerator table. Place and size are the same.
    auto* view = new CrowdedView(new wxPanel(frame), wxID_ANY, wxPoint(10, 10), wxSize(kWidth, kHeight));
    frame->Show();
    // The input of this test comes from the display server, which gives it to the window under the
    // pointer, so the frame has to be on top.
    frame->Raise();
    testsupport::letToolkitWork(10);
    view->setDocument(page(CDoubleRect(0, 0, 160, 90), *wxRED).get());
    view->installAccelerators();
    view->layoutView();
    wxUIActionSimulator input;
    const wxPoint pointer(200, 70);
    input.MouseMove(view->ClientToScreen(pointer));
    testsupport::letToolkitWork(10);
    // Noted before the zoom, to be found again at the same pixel afterwards.
    const CDoublePoint under = view->screenToDocument(CDoublePoint(pointer.x, pointer.y));

    // Ctrl and the wheel towards the user: in by 2 at the pointer.
    input.KeyDown(WXK_CONTROL);
    testsupport::letToolkitWork(5);
    if (!testsupport::turnWheel(true)) {
        // The key is held down on the display itself. It must be released before the test is
        // skipped, or later tests would run with Ctrl pressed.
        input.KeyUp(WXK_CONTROL);
        frame->Destroy();
        GTEST_SKIP() << "no XTest on this display";
    }
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 2.0);
    const CDoublePoint now = view->documentToScreen(under);
    EXPECT_NEAR(now.x, pointer.x, 1e-3);
    EXPECT_NEAR(now.y, pointer.y, 1e-3);

    // Zero rotations and the horizontal axis (GTK delivers both) do nothing.
    for (const bool horizontal : {false, true}) {
        // Made by hand, so that the rotation and the axis can be set exactly. The zoom must stay
        // at 2 for both.
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetPosition(pointer);
        wheel.m_wheelRotation = horizontal ? -120 : 0;
        wheel.m_wheelDelta = 120;
        wheel.m_wheelAxis = horizontal ? wxMOUSE_WHEEL_HORIZONTAL : wxMOUSE_WHEEL_VERTICAL;
        view->GetEventHandler()->ProcessEvent(wheel);
        EXPECT_DOUBLE_EQ(view->getZoom(), 2.0) << horizontal;
    }
    // Away from the user: out by half.
    testsupport::turnWheel(false);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    // Released before the next turn of the wheel, and followed by toolkit work so that the release
    // has arrived when the wheel turns.
    input.KeyUp(WXK_CONTROL);
    testsupport::letToolkitWork(5);
    // Without Ctrl the wheel does not zoom.
    testsupport::turnWheel(true);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);

    // The middle double click resets the zoom.
    view->zoomAt(2.0, CDoublePoint(100, 100));
    // The pointer is still over the view from the earlier move, so the click reaches it.
    input.MouseDblClick(wxMOUSE_BTN_MIDDLE);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    EXPECT_EQ(view->getDocumentBounds(false), CDoubleRect(0, 0, 160, 90));

    // The keys of the installed table.
    view->SetFocus();
    // Key presses go to the focused window, and the focus change itself needs the event loop
    // before the first key is sent.
    testsupport::letToolkitWork(10);
    input.Char('u', wxMOD_CONTROL);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 2.0) << "Ctrl+U";
    input.Char('u', wxMOD_CONTROL);
    testsupport::letToolkitWork(10);
    // Doubling 2 gives 4, which is cut to 3. Ctrl+J then halves that to 1.5 and not back to 2.
    EXPECT_DOUBLE_EQ(view->getZoom(), 3.0);
    input.Char('j', wxMOD_CONTROL);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.5) << "Ctrl+J";
    // Changes the rectangle besides the zoom, so that F8 has to restore both for the next two
    // checks to hold.
    view->setVisibleDocumentRect(CDoubleRect(0, 0, 20, 20));
    input.Char(WXK_F8);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0) << "F8";
    EXPECT_EQ(view->getDocumentBounds(false), CDoubleRect(0, 0, 160, 90));
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

// ---- XRC ----

TEST(ViewXrc, TheHandlerMakesAViewOfTheResource)
{
    wxXmlResource resources;
    // The resource object takes the handler over and deletes it, so the test must not.
    resources.AddHandler(new CViewXmlHandler);
    ASSERT_TRUE(resources.Load(VELMORA_VIEW_TEST_XRC));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "xrc");
    auto* panel = new wxPanel(frame);
    // The panel becomes the parent, so the view is deleted together with the frame and the test
    // never frees it.
    wxObject* made = resources.LoadObject(panel, "TestView", "CView");
    auto* view = dynamic_cast<CView*>(made);
    // Ends the test when the resource gave nothing or an object of another class, as the checks
    // after it use the pointer.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSize(), wxSize(300, 200));
    EXPECT_EQ(view->GetPosition(), wxPoint(3, 4));
    // XRCID gives the number that belongs to a name, and the same number for the same name every
    // time, so the view can be found by its name in the resource.
    EXPECT_EQ(view->GetId(), XRCID("TestView"));
    EXPECT_EQ(view->GetName(), "TestView");
    EXPECT_TRUE(view->HasFlag(wxWANTS_CHARS));
    EXPECT_FALSE(view->HasFlag(wxTAB_TRAVERSAL)) << "the two-step create's style";
    EXPECT_TRUE(view->getVerticalBar()) << "initialised";
    // Looks the handler up by name in wxWidgets' run-time class table, which works only if the
    // class is registered there with its macros.
    const wxClassInfo* handler = wxClassInfo::FindClass("CViewXmlHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(wxString(handler->GetBaseClassName1()), "wxXmlResourceHandler");
    frame->Destroy();
    testsupport::letToolkitWork(2);
}
