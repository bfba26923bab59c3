// Controls, hotspots, screen controls and screen buttons in a real window:
// hit tests, placement, the cached rendering with its alpha and corners, the
// fade protocol, measuring and the click event.

#include "graphics/GraphicFigures.h"
#include "graphics/components/GraphicScreenButton.h"
#include "orvo/Exceptions.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <vector>

using namespace graphics;
using namespace graphics::components;

namespace {

// A paint pass on a bitmap of the size; the view area is the whole bitmap.
struct Canvas {
    explicit Canvas(int width = 320, int height = 200)
        : bitmap(width, height, 24), dc(bitmap), context(&dc, nullptr)
    {
        // Black ground lets a test find stray drawing by looking for pixels that are not zero.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        context.matrix.setIdentity();
        context.targetRect = CDoubleRect(0, 0, width, height);
        context.visibleRect = context.targetRect;
    }
    wxImage image()
    {
        // The bitmap is taken out of the DC while it is converted, then selected again so that
        // painting can go on afterwards.
        dc.SelectObject(wxNullBitmap);
        wxImage result = bitmap.ConvertToImage();
        dc.SelectObject(bitmap);
        return result;
    }

    // The order of these members matters: they are constructed in this order, the DC selects the
    // bitmap and the context points to the DC.
    wxBitmap bitmap;
    wxMemoryDC dc;
    CPaintContext context;
};

struct Window {
    Window()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(320, 200));
        frame->Show();
        testsupport::letToolkitWork(3);
    }
    ~Window()
    {
        // Destroy on a frame defers the deletion, so the toolkit gets some turns to carry it out
        // before the next test.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
    wxFrame* frame;
};

orvo::P<CGraphicScreenButton> button(wxEvtHandler* target, int style, int width = 60, int height = 24)
{
    auto made = orvo::createObject<CGraphicScreenButton>(target, 6300, style);
    made->setSize(width, height);
    return made;
}

// The twelve pixels made transparent at the corners.
std::vector<wxPoint> corners(int w, int h)
{
    // Three pixels for each corner: the corner itself and its neighbour along either edge. For 50
    // by 22 the lower right ones are (49, 21), (49, 20) and (48, 21).
    return {{0, 0},     {0, 1},     {1, 0},     {w - 1, h - 1}, {w - 1, h - 2}, {w - 2, h - 1},
            {w - 1, 0}, {w - 1, 1}, {w - 2, 0}, {0, h - 1},     {0, h - 2},     {1, h - 1}};
}

} // namespace

TEST(Controls, ContainersHitTheLastControlThatMatchesTheMask)
{
    Canvas canvas;
    canvas.context.matrix = CTransformMatrix::scaling(2, 2);
    auto controls = CGraphicControls::create();
    // In document units the two overlap: the lower one covers x 10 to 50, the upper one 20 to 60,
    // and both y 10 to 30. Window points are halved by the matrix before the test, so (10, 10)
    // becomes (5, 5) and misses both.
    auto below = orvo::createObject<CGraphicHotspot>(CDoubleRect(10, 10, 40, 20));
    auto above = orvo::createObject<CGraphicHotspot>(CDoubleRect(20, 10, 40, 20));
    controls->addControl(below.get());
    controls->addControl(above.get());
    EXPECT_EQ(above->getFlags() & 0x91, 0x91u) << "hit-testable, enabled, with a context entry";
    EXPECT_EQ(above->getControlType(), 2);

    // Window (50, 40) is document (25, 20): inside both.
    EXPECT_EQ(controls->hitTest(50, 40, canvas.context, 0x11), above);
    EXPECT_EQ(controls->hitTest(30, 40, canvas.context, 0x11), below) << "document (15, 20): only the lower";
    EXPECT_FALSE(controls->hitTest(10, 10, canvas.context, 0x11));

    above->setVisible(false);
    EXPECT_EQ(controls->hitTest(50, 40, canvas.context, 0x11), below)
        << "an invisible control is passed over";
    // Replaces the whole flag set, so the bits that mask 0x11 asks for are gone while the control
    // stays visible.
    below->setFlags(CGraphicControl::kFlagClickable);
    EXPECT_FALSE(controls->hitTest(50, 40, canvas.context, 0x11)) << "neither 0x01 nor 0x10";
    EXPECT_EQ(controls->hitTest(50, 40, canvas.context, 0x40), below);

    // A hotspot shows nothing.
    controls->paint(canvas.context);
    const wxImage shot = canvas.image();
    EXPECT_EQ(shot.GetRed(50, 40) + shot.GetGreen(50, 40) + shot.GetBlue(50, 40), 0);

    EXPECT_EQ(controls->getControl(1), above);
    controls->addElement(CGraphicRectangle::create());
    // The rectangle is a member of the container but no control, so asking for it as one throws.
    EXPECT_THROW(controls->getControl(2), orvo::CCastError);
    // The mask has bits the control lacks and still matches: one shared bit is enough.
    EXPECT_EQ(controls->hitTest(50, 40, canvas.context, 0xffffffff), below) << "other members are skipped";
}

// With the view at 320 by 200 and a size of 20 by 10, a right anchor and centre x -20 give a left
// edge of 320 - 20 - 10 = 290, and a bottom anchor with y -10 gives a top of 200 - 10 - 5 = 185.
// Bits 0x10 and 0x20 measure from the middle and win over 0x02 and 0x08: 160 + 5 - 10 = 155 and
// 100 - 5 - 5 = 90. Without a vertical bit, y counts from the top.
TEST(ScreenControls, TheCentreIsAnOffsetFromTheAnchoredEdges)
{
    struct Case {
        std::int32_t anchor;
        CDoublePoint centre;
        CDoubleRect expected;
    } cases[] = {
        {0x05, {30, 20}, {20, 15, 20, 10}},          {0x02 | 0x04, {-20, 20}, {290, 15, 20, 10}},
        {0x01 | 0x08, {30, -10}, {20, 185, 20, 10}}, {0x02 | 0x08 | 0x10 | 0x20, {5, -5}, {155, 90, 20, 10}},
        {0x10, {0, 0}, {150, -5, 20, 10}},
    };
    Canvas canvas;
    canvas.context.visibleRect = CDoubleRect(0, 0, 320, 200);
    auto controls = CGraphicScreenControls::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        auto control = button(nullptr, 0, 20, 10);
        control->setAnchor(c.anchor);
        control->setCenter(c.centre);
        const CDoubleRect r = control->getScreenRect(canvas.context);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x);
        EXPECT_DOUBLE_EQ(r.y, c.expected.y);
        EXPECT_DOUBLE_EQ(r.width, 20);
        EXPECT_TRUE(control->hitTest(r.x + 1, r.y + 1, canvas.context));
        EXPECT_FALSE(control->hitTest(r.x - 1, r.y + 1, canvas.context));
    }

    // Right-anchored, centre x -20, width 40: the left edge 40 pixels left of
    // the area's right edge, also when the area does not start at 0.
    canvas.context.visibleRect = CDoubleRect(26, 26, 269, 169);
    auto right = button(nullptr, 0, 40, 20);
    right->setAnchor(0x02 | 0x04);
    right->setCenter(-20, 30);
    EXPECT_DOUBLE_EQ(right->getScreenRect(canvas.context).x, 26 + 269 - 40);
    EXPECT_EQ(right->getAnchor(), 0x06);
    controls->addControl(right.get());
    // The rectangle starts at (255, 46), as the top is 26 + 30 - 10, so (256, 47) lies one pixel
    // inside its corner.
    EXPECT_EQ(controls->hitTest(26 + 269 - 39, 26 + 21, canvas.context, 0x11), right);
    EXPECT_EQ(controls->getControl(0), right);
}

TEST(ScreenButtons, TheRenderingHasOneAlphaAndTransparentCorners)
{
    struct Case {
        bool enabled;
        int opacity; // 0: the default
        // A disabled button comes out at 150 whether its opacity is the default or 255; the
        // opacity shows in the enabled cases.
        int alpha;
    } cases[] = {{true, 0, 200}, {false, 0, 150}, {true, 255, 255}, {false, 255, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.opacity);
        auto made = button(nullptr, 1, 50, 22);
        // Keeps the flag change below from starting a fade, so the cache holds the final look.
        made->setTransitionsEnabled(false);
        if (c.opacity) {
            made->setOpacity(c.opacity);
        }
        if (!c.enabled) {
            made->setFlags(made->getFlags() & ~CGraphicControl::kFlagEnabled);
        }
        made->renderCache();
        ASSERT_NE(made->getCache(), nullptr);
        const wxImage image = made->getCache()->ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        ASSERT_EQ(image.GetSize(), wxSize(50, 22));
        const std::vector<wxPoint> transparent = corners(50, 22);
        // Mismatches are summed over all 1100 pixels and checked once, which avoids a failure
        // message for each pixel.
        int wrong = 0;
        for (int y = 0; y < 22; ++y) {
            for (int x = 0; x < 50; ++x) {
                const bool corner =
                    std::find(transparent.begin(), transparent.end(), wxPoint(x, y)) != transparent.end();
                wrong += image.GetAlpha(x, y) != (corner ? 0 : c.alpha);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ScreenButtons, OnlyHighlightAndEnablingFadeAndTheFadeAsksForRepaints)
{
    Canvas canvas;
    auto made = button(nullptr, 0);
    made->setCenter(40, 20);
    // The first paint builds the cache. Nothing fades, so it asks for no repaint.
    made->paint(canvas.context);
    ASSERT_NE(made->getCache(), nullptr);
    EXPECT_EQ(canvas.context.refreshInterval, 0);

    // Another bit: rendered again, at once.
    made->setFlags(made->getFlags() | CGraphicBase::kFlagSelected);
    EXPECT_EQ(made->getCache(), nullptr);
    EXPECT_EQ(made->getTransition(), nullptr);
    made->paint(canvas.context);
    EXPECT_NE(made->getCache(), nullptr);

    // Taken before the highlight changes, as the reference for the comparisons further down.
    const wxImage normal = made->getCache()->ConvertToImage();
    made->setHighlighted(true);
    ASSERT_NE(made->getTransition(), nullptr);
    // Each paint advances the fade by one step. The first nine leave it running and ask for a
    // repaint after 5, the fade's frame interval; the tenth ends it, drops the transition and asks
    // for 10.
    for (int i = 0; i < 9; ++i) {
        // Cleared each time, so that the value checked comes from this paint and not from an
        // earlier one.
        canvas.context.refreshInterval = 0;
        made->paint(canvas.context);
        EXPECT_EQ(canvas.context.refreshInterval, 5) << "step " << i;
    }
    canvas.context.refreshInterval = 0;
    made->paint(canvas.context);
    EXPECT_EQ(made->getTransition(), nullptr) << "finished after ten steps";
    EXPECT_EQ(canvas.context.refreshInterval, 10);
    canvas.context.refreshInterval = 4;
    made->paint(canvas.context);
    EXPECT_EQ(canvas.context.refreshInterval, 4) << "a smaller request stays";
    const wxImage highlighted = made->getCache()->ConvertToImage();
    // Pixel (4, 6) lies outside the transparent corners, so its red value shows the button's own
    // look.
    EXPECT_GT(highlighted.GetRed(4, 6), normal.GetRed(4, 6));

    // Transitions off: the look switches at once.
    made->setTransitionsEnabled(false);
    made->setHighlighted(false);
    EXPECT_EQ(made->getTransition(), nullptr);
    // Renders the cache without a paint; with no fade in between it must have the normal look
    // right away.
    made->renderCache();
    EXPECT_EQ(made->getCache()->ConvertToImage().GetRed(4, 6), normal.GetRed(4, 6));
}

TEST(ScreenButtons, NothingIsDrawnBeforeTheButtonHasASize)
{
    Canvas canvas;
    auto unsized = orvo::createObject<CGraphicScreenButton>(nullptr, 1, 2);
    // A width of -1 marks a button that was never sized. Painting it or changing its highlight
    // then creates neither cache nor transition.
    EXPECT_EQ(unsized->getSize().width, -1);
    unsized->setCenter(40, 20);
    unsized->paint(canvas.context);
    unsized->setHighlighted(true);
    unsized->paint(canvas.context);
    EXPECT_EQ(unsized->getCache(), nullptr);
    EXPECT_EQ(unsized->getTransition(), nullptr);
    const wxImage shot = canvas.image();
    int lit = 0;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = 0; x < shot.GetWidth(); ++x) {
            lit += shot.GetRed(x, y) != 0;
        }
    }
    EXPECT_EQ(lit, 0);

    // A fraction of a pixel is still a size: the cache becomes one pixel wide instead of an empty
    // bitmap.
    unsized->setSize(0.4, 0.4);
    unsized->renderCache();
    ASSERT_NE(unsized->getCache(), nullptr);
    EXPECT_EQ(unsized->getCache()->GetWidth(), 1);
}

TEST(ScreenButtons, MeasuringFollowsTheMeasuredTextExtents)
{
    Window window;
    wxClientDC dc(window.frame);
    auto made = orvo::createObject<CGraphicScreenButton>(nullptr, 1, 0);
    made->setText("New text");
    // The extents below are comparable only when they are taken with the button's own font.
    dc.SetFont(made->getFont());
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetMultiLineTextExtent("New text", &tw, &th);
    // Rounds odd values up: 51 becomes 52, so a text 51 wide needs 52 + 8 = 60. A text 13 high
    // gives 14 + 4 = 18, which the minimum height raises to 20.
    auto even = [](int v) { return v + (v & 1); };
    // Zero for a dimension means the measured one is used.
    made->fitSize(window.frame, 0, 0);
    EXPECT_EQ(made->getSize().width, even(tw) + 8);
    EXPECT_EQ(made->getSize().height, std::max(even(th) + 4, 20));

    // Stacked with a picture: text and picture heights plus 4.
    const wxBitmap icon(wxImage(33, 17), 32);
    made->setBitmap(icon);
    made->setVerticalLayout(CGraphicScreenButton::kLayoutStacked);
    const CDoubleSize stacked = made->measureContent(dc);
    // Stacked, the wider of text and picture sets the width, while the heights add up with a gap
    // of 4.
    EXPECT_EQ(stacked.width, even(std::max(tw, 33)) + 8);
    EXPECT_EQ(stacked.height, std::max(even(th + 17 + 4) + 4, 20));
    // A width that is given replaces the measured one; the height is still measured.
    made->fitSize(window.frame, 80, 0);
    EXPECT_EQ(made->getSize().width, 80);
    EXPECT_EQ(made->getSize().height, stacked.height);

    // Side by side with two pictures and two lines.
    made->setText("two\nlines");
    made->setSecondBitmap(icon);
    made->setVerticalLayout(CGraphicScreenButton::kLayoutSideBySide);
    dc.GetMultiLineTextExtent("two\nlines", &tw, &th);
    const CDoubleSize wide = made->measureContent(dc);
    // Side by side the widths add up, with a gap of 4 for each picture, and the tallest part sets
    // the height. A text 21 wide gives 21 + 33 + 4 + 33 + 4 = 95, rounded to 96, plus 8 is 104.
    EXPECT_EQ(wide.width, even(tw + 33 + 4 + 33 + 4) + 8);
    EXPECT_EQ(wide.height, std::max(even(std::max(th, 17)) + 4, 20));
}

TEST(ScreenButtons, AClickSendsTheCommandToTheTarget)
{
    Window window;
    wxEvtHandler target;
    std::vector<wxCommandEvent> received;
    // Stores a copy, because the event passed to a handler does not outlive the call.
    target.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { received.push_back(event); });
    auto made = orvo::createObject<CGraphicScreenButton>(&target, 6204, 3);
    made->onClick(window.frame);
    // The checks below index the vector, so the test has to stop here if no event came.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].GetId(), 6204);
    EXPECT_EQ(received[0].GetEventObject(), window.frame);
    EXPECT_EQ(received[0].GetExtraLong(), long(wxEVT_LEFT_UP));
    // Sends the event directly with the given extra value, where onClick sent wxEVT_LEFT_UP. A
    // null window is accepted.
    made->fireClicked(nullptr, 7);
    EXPECT_EQ(received.back().GetExtraLong(), 7);

    EXPECT_EQ(made->getControlType(), 5);
    EXPECT_EQ(made->getHoverCursor(), int(wxCURSOR_HAND));
    EXPECT_EQ(made->getFlags() & 0x51, 0x51u);
    EXPECT_EQ(made->getCommandId(), 6204);
    EXPECT_EQ(made->getText(), "Button");
    EXPECT_DOUBLE_EQ(made->getHighlightFactor(), 1.9);
    // The factor depends on the style: 1.9 for style 3 above, 1.5 for style 1.
    EXPECT_DOUBLE_EQ(button(nullptr, 1)->getHighlightFactor(), 1.5);
    EXPECT_EQ(button(nullptr, 2)->getBackground().start, wxColour(239, 27, 16));
    EXPECT_EQ(button(nullptr, 3)->getBackground().direction, 0);
    orvo::createObject<CGraphicScreenButton>(nullptr, 1, 0)->onClick(window.frame); // no target: nothing
}
