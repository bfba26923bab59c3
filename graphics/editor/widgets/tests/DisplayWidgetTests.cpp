// The image display and the quality gauge in real windows.

#include "graphics/components/ImageDisplay.h"
#include "graphics/components/QualityControlGauge.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

using graphics::components::CImageDisplay;
using graphics::components::CQualityControlGauge;

wxBitmap solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// What the window paints, read back through its own paint handler.
wxImage painted(wxWindow* window)
{
    // Refresh just marks the window as stale and Update paints it at once; the turns after that
    // let the result reach the screen before it is copied.
    window->Refresh();
    window->Update();
    testsupport::letToolkitWork(5);
    wxClientDC screen(window);
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.ConvertToImage();
}

struct Frame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "widgets", wxDefaultPosition, wxSize(400, 300));
    // A frame stretches a sole child; the panel keeps the sizes the tests set.
    wxPanel* panel = new wxPanel(frame);
    ~Frame()
    {
        // Destroy puts off the deletion of a top-level window, so the toolkit gets a few turns to
        // carry it out before the next test.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
};

struct FitCase {
    int pictureWidth;
    int pictureHeight;
    wxSize shown;
    wxPoint at;
};

TEST(ImageDisplay, FitsThePictureIntoTheWindowCentredOnTheBackground)
{
    Frame f;
    auto* display = new CImageDisplay(f.panel);
    display->SetSize(0, 0, 100, 100);
    display->setBackgroundColour(wxColour(0, 0, 255));
    f.frame->Show();
    // The scale is the smaller of the two side ratios, and half the space left over goes before
    // the picture. 400 x 200 in 100 x 100 scales by 0.25 to 100 x 50, with 50 / 2 = 25 above; 100
    // x 400 leaves 75 at the sides, so x is 37; 10 x 10 is enlarged to fill the window.
    const FitCase cases[] = {
        {400, 200, {100, 50}, {0, 25}}, {100, 400, {25, 100}, {37, 0}}, {10, 10, {100, 100}, {0, 0}}};
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.pictureWidth);
        display->setBitmap(solid(c.pictureWidth, c.pictureHeight, *wxRED));
        ASSERT_NE(display->getShownBitmap(), nullptr);
        EXPECT_EQ(display->getShownBitmap()->GetSize(), c.shown);
        const wxImage image = painted(display);
        // Inside the picture (away from the frame line) red, outside blue.
        const wxPoint inside(c.at.x + c.shown.x / 2, c.at.y + c.shown.y / 2);
        EXPECT_EQ(image.GetRed(inside.x, inside.y), 255);
        EXPECT_EQ(image.GetBlue(inside.x, inside.y), 0);
        // Just the wide picture leaves a band above it; with y = 25 the probe is at (50, 12).
        if (c.at.y > 2) {
            EXPECT_EQ(image.GetBlue(50, c.at.y / 2), 255);
        }
    }
    testsupport::saveScreenshot(display, EDITOR_SCREENSHOTS, "editor_image_display.png");
    // An invalid bitmap empties the display.
    display->setBitmap(wxBitmap());
    EXPECT_EQ(display->getShownBitmap(), nullptr);
    EXPECT_EQ(painted(display).GetBlue(50, 50), 255);
}

TEST(ImageDisplay, FollowsItsSize)
{
    Frame f;
    auto* display = new CImageDisplay(f.panel);
    display->SetSize(0, 0, 100, 100);
    f.frame->Show();
    display->setBitmap(solid(400, 200, *wxGREEN));
    // The same picture must be fitted again on resizing alone: the ratios are 200 / 400 and 60 /
    // 200, so 0.3 applies and gives 120 x 60.
    display->SetSize(0, 0, 200, 60);
    testsupport::letToolkitWork(5);
    EXPECT_EQ(display->getShownBitmap()->GetSize(), wxSize(120, 60));
}

TEST(QualityControlGauge, MixesTheGradientColours)
{
    Frame f;
    // The gauge is on the stack although it has a parent. Declared after f, it is destroyed first
    // and leaves the panel's child list, so the panel does not delete it again.
    CQualityControlGauge gauge(f.panel, wxColour(200, 0, 0), wxColour(0, 230, 0));
    struct Case {
        double t;
        wxColour start;
        wxColour end;
    };
    // The expected colours match gradient positions 0.25 and 0.5 for t = 0.25, and 0.8 and 1.0 for
    // t = 1. At position 0.25 the mix is 200 * 0.75 = 150 red and 230 * 0.25 = 57.5 green, cut to
    // 57.
    const Case cases[] = {{0.25, {150, 57, 0}, {100, 115, 0}}, {1.0, {39, 184, 0}, {0, 230, 0}}};
    for (const Case& c : cases) {
        double m1 = 0;
        double m2 = 0;
        gauge.getMixFactors(c.t, m1, m2);
        EXPECT_EQ(gauge.mix(std::min(m1, m2)), c.start) << c.t;
        EXPECT_EQ(gauge.mix(std::max(m1, m2)), c.end) << c.t;
    }
}

TEST(QualityControlGauge, DrawsTheBarUpToTheValueClampedToTheMaximum)
{
    Frame f;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* gauge = new CQualityControlGauge(f.panel, wxColour(200, 0, 0), wxColour(0, 230, 0));
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 5);
    f.panel->SetSizer(sizer);
    f.frame->Show();
    f.frame->Layout();
    f.panel->Layout();
    EXPECT_EQ(gauge->GetMinSize().y, 30);
    EXPECT_EQ(gauge->getMaximum(), 100);

    gauge->setValue(250);
    EXPECT_EQ(gauge->getValue(), 100);
    const int w = gauge->GetSize().x;
    wxImage full = painted(gauge);
    // Near the right end the bar is green.
    EXPECT_GT(full.GetGreen(w - 10, 20), 150);

    gauge->setValue(50);
    wxImage half = painted(gauge);
    // The bar starts at mix(0.5) = (100, 115, 0); beyond the fill the
    // parent's background.
    EXPECT_NEAR(half.GetRed(4, 20), 100, 8);
    EXPECT_NEAR(half.GetGreen(4, 20), 115, 8);
    EXPECT_EQ(half.GetBlue(4, 20), 0);
    const wxColour back = f.panel->GetBackgroundColour();
    // Half the range fills about half the width, so a probe at three quarters is past the bar.
    EXPECT_EQ(half.GetRed(w * 3 / 4, 20), back.Red());
    EXPECT_EQ(half.GetGreen(w * 3 / 4, 20), back.Green());
    testsupport::saveScreenshot(gauge, EDITOR_SCREENSHOTS, "editor_quality_gauge.png");

    gauge->setValue(0);
    wxImage empty = painted(gauge);
    EXPECT_EQ(empty.GetRed(10, 20), back.Red());
}

} // namespace
