/*
 * Checks the vertical gradient of the panel on two routes: the static fill drawn straight into a
 * memory bitmap, and a panel created from XRC, laid out in a shown frame and grabbed from the
 * screen. Both routes put a colour behind the gradient, green for the bitmap and red for the
 * frame, so a pixel left unpainted differs from what is expected. The samples of both are read
 * through one helper that turns an image position into a colour.
 */
#include "halv/HalvernPanel.h"
#include "halv/SkinManager.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace {

using halv::CHalvernPanel;

wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(HalvernPanel, FillsFromTheTopColourDownToTheBottomColour)
{
    for (int height : {1, 2, 40}) {
        SCOPED_TRACE(height);
        wxBitmap bitmap(8, height, 24);
        {
            // The DC lives in its own scope because the bitmap has to be released from it before
            // ConvertToImage reads the pixels.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxGREEN_BRUSH);
            dc.Clear();
            CHalvernPanel::fillGradient(dc, wxSize(8, height), wxColour(250, 0, 0), wxColour(0, 0, 250));
        }
        const wxImage image = bitmap.ConvertToImage();
        // Rows are sampled at their middle: the first and last lie half a
        // row's step inside the two colours.
        const int step = 250 / height + 2;
        // The tolerance is the colour change of one row plus 2 for rounding: a height of 40 gives
        // 6 + 2 = 8, a height of 2 gives 125 + 2 = 127.
        const wxColour first = pixel(image, 3, 0);
        const wxColour last = pixel(image, 3, height - 1);
        // A single row is first and last at once; it has to take the pure top colour and not a
        // mixture of the two.
        if (height == 1) {
            EXPECT_EQ(first, wxColour(250, 0, 0));
        } else {
            EXPECT_GE(first.Red(), 250 - step);
            EXPECT_LE(first.Blue(), step);
            EXPECT_LE(last.Red(), step);
            EXPECT_GE(last.Blue(), 250 - step);
            EXPECT_GT(first.Red(), last.Red());
        }
        // Neither end colour contains green while the cleared background does, so a 0 in column 7,
        // the last of 8, shows that the fill reached the right edge.
        EXPECT_EQ(image.GetGreen(7, height - 1), 0) << "the whole width is painted";
    }
}

TEST(HalvernPanel, ComesFromXrcSubclassesAndPaintsTheSkinGradientWithoutErasing)
{
    // The subclass names in the XRC text are resolved when the panels are created, so the classes
    // are registered before anything is loaded.
    halv::registerHalvernWindowClasses();
    testsupport::TempDir dir;
    const std::string xrc = dir.write("footer.xrc", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="test.Footer" subclass="CHalvernPanel">
    <size>320,48</size>
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>
      <object class="sizeritem">
        <flag>wxALL</flag>
        <border>8</border>
        <object class="wxButton" name="EncodeButton" subclass="CHalvernButton">
          <label>Produce</label>
        </object>
      </object>
    </object>
  </object>
  <object class="wxPanel" name="test.Line" subclass="CHalvernPanel">
    <size>320,1</size>
  </object>
</resource>)");
    wxXmlResource resources;
    resources.InitAllHandlers();
    ASSERT_TRUE(resources.Load(wxString::FromUTF8(xrc)));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "footer", wxDefaultPosition, wxSize(360, 160));
    frame->SetBackgroundColour(*wxRED);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* footer = dynamic_cast<CHalvernPanel*>(resources.LoadPanel(frame, "test.Footer"));
    ASSERT_NE(footer, nullptr);
    auto* line = dynamic_cast<CHalvernPanel*>(resources.LoadPanel(frame, "test.Line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(footer->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_NE(dynamic_cast<halv::CHalvernButton*>(footer->FindWindow("EncodeButton")), nullptr);
    sizer->Add(footer, 0, wxEXPAND | wxTOP, 20);
    sizer->Add(line, 0, wxEXPAND | wxTOP, 20);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();

    const wxColour top = halv::getSkinManager()->getColour(halv::kSkinPanelTop);
    const wxColour bottom = halv::getSkinManager()->getColour(halv::kSkinPanelBottom);
    // Grown: the gradient covers the new size, nothing red shows.
    footer->SetMinSize(wxSize(-1, 64));
    frame->Layout();
    for (CHalvernPanel* panel : {footer, line}) {
        const wxImage shot = testsupport::grabWindow(panel);
        ASSERT_TRUE(shot.IsOk());
        const int h = shot.GetHeight();
        EXPECT_EQ(h, panel == line ? 1 : 64);
        EXPECT_EQ(pixel(shot, 1, 0), top);
        EXPECT_EQ(pixel(shot, shot.GetWidth() - 2, 0), top);
        // The line is one row high and that row already has the top colour, so only the footer has
        // a bottom row to compare.
        if (panel == footer) {
            EXPECT_EQ(pixel(shot, 1, h - 1), bottom);
        }
    }
    testsupport::saveScreenshot(frame, PROJECT_SCREENSHOTS, "halvern_panel.png");
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
