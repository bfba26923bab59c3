/*
 * Shows a header strip in a real frame, grabs what it painted and compares single pixels with the
 * colours of the two bitmaps it was given. The logo is red and the background blue with a green
 * edge, so a pixel's colour tells what was drawn there. The strip is first laid out by a sizer,
 * then given a title, and last made narrower than its logo; the checks depend on that order, as
 * each grab shows the state left by the steps before it.
 */
#include "graphics/components/HeaderWindow.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace {

wxBitmap filled(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return wxBitmap(image);
}

// A channel passes when it is less than 8 off, which leaves room for small changes from scaling
// and screen grabbing.
bool near(const wxImage& image, int x, int y, int r, int g, int b)
{
    return std::abs(image.GetRed(x, y) - r) < 8 && std::abs(image.GetGreen(x, y) - g) < 8 &&
           std::abs(image.GetBlue(x, y) - b) < 8;
}

// A red 60 x 40 logo and a blue 20 x 40 background with a green last column,
// which stretching smears over the right end.
TEST(HeaderWindow, LogoAtTheLeftBackgroundStretchedOverTheRest)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(400, 200));
    wxImage background(20, 40);
    background.SetRGB(wxRect(0, 0, 19, 40), 0, 0, 255);
    background.SetRGB(wxRect(19, 0, 1, 40), 0, 255, 0);
    auto* header = new graphics::components::CHeaderWindow(frame, wxID_ANY, filled(60, 40, 255, 0, 0),
                                                           wxBitmap(background));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header, 0, wxEXPAND);
    column->AddStretchSpacer();
    frame->SetSizer(column);
    frame->Show();
    frame->Layout();
    testsupport::letToolkitWork();

    // The strip's height is the background's, whatever the sizer offers.
    EXPECT_EQ(header->GetMinSize().y, 40);
    EXPECT_EQ(header->GetMaxSize().y, 40);
    EXPECT_EQ(header->GetSize().y, 40);
    const wxImage shot = testsupport::grabWindow(header);
    ASSERT_TRUE(shot.IsOk());
    const int width = shot.GetWidth();
    // The probes below go up to x = 199, so a narrower grab would be read outside the image.
    ASSERT_GT(width, 200);
    EXPECT_TRUE(near(shot, 5, 20, 255, 0, 0));
    // The logo takes columns 0 to 59, so this is its last one.
    EXPECT_TRUE(near(shot, 59, 20, 255, 0, 0));
    EXPECT_TRUE(near(shot, 70, 20, 0, 0, 255));
    EXPECT_TRUE(near(shot, width / 2, 20, 0, 0, 255));
    EXPECT_TRUE(near(shot, width - 1, 20, 0, 255, 0));

    header->setTitle("Velmora");
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "editor_header_window.png");
    const wxImage titled = testsupport::grabWindow(header);
    bool white = false;
    for (int x = 70; x < 200 && !white; ++x)
        for (int y = 4; y < 36 && !white; ++y)
            white = near(titled, x, y, 255, 255, 255);
    EXPECT_TRUE(white);

    // Narrower than the logo: the logo only.
    frame->SetSizer(nullptr);
    header->SetSize(0, 0, 30, 40);
    const wxImage narrow = testsupport::grabWindow(header);
    ASSERT_TRUE(narrow.IsOk());
    EXPECT_TRUE(near(narrow, 29, 20, 255, 0, 0));
    frame->Destroy();
    testsupport::letToolkitWork(3);
}

} // namespace
