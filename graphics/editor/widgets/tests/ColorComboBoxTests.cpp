// The colour combo box: its list, setColour and getColour, the swatch it
// draws and the selection events it passes on.

#include "graphics/components/ColorComboBox.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

namespace {

using graphics::components::CColorClientData;
using graphics::components::CColorComboBox;

// Opens the drawing of one entry to the tests.
class Box : public CColorComboBox {
public:
    using CColorComboBox::CColorComboBox;
    // Paints one entry into a bitmap of its own, with no popup opened: OnDrawItem draws at (0, 0)
    // over a known ground, and the caller reads pixels from the returned image.
    wxImage drawEntry(int item, const wxSize& size) const
    {
        wxBitmap bitmap(size, 24);
        {
            // The inner scope ends the memory DC before the conversion, because a bitmap still
            // selected into a DC must not be read.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(7, 7, 7)));
            dc.Clear();
            OnDrawItem(dc, wxRect(size), item, 0);
        }
        return bitmap.ConvertToImage();
    }
};

// Members are built in the order declared, so the panel gets a live frame and the box a live
// panel. The parents own their children, so destroying the frame ends all three.
struct ComboFrame : testing::Test {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "colours", wxDefaultPosition, wxSize(300, 200));
    wxPanel* panel = new wxPanel(frame);
    Box* box = new Box(panel, 1236, wxPoint(10, 10), wxSize(80, -1));
    ~ComboFrame() override
    {
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
};

wxColour rgb(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(ColorComboBoxOutline, BrightChannelsWrapToDarkOnes)
{
    // The table fits scaling each channel by 1.1, dropping the fraction and taking 255 off a
    // result above 255: 128 gives 140.8, so 140; 255 gives 280, so 25; 233 gives 256, so 1.
    const struct {
        wxColour colour;
        wxColour outline;
    } cases[] = {
        {wxColour(255, 255, 255), wxColour(25, 25, 25)},
        {wxColour(0, 0, 0), wxColour(0, 0, 0)},
        {wxColour(128, 128, 128), wxColour(140, 140, 140)},
        {wxColour(192, 192, 192), wxColour(211, 211, 211)},
        {wxColour(255, 128, 64), wxColour(25, 140, 70)},
        {wxColour(233, 0, 0), wxColour(1, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CColorComboBox::getOutlineColour(c.colour), c.outline)
            << c.colour.GetAsString().ToStdString();
    }
}

TEST_F(ComboFrame, HoldsTheStandardColoursInOrderAndNoSelection)
{
    EXPECT_EQ(box->GetLabel(), "Colorcombo");
    EXPECT_TRUE(box->HasFlag(wxCB_READONLY));
    ASSERT_EQ(box->GetCount(), 28u);
    const auto colourAt = [this](unsigned i) {
        return static_cast<CColorClientData*>(box->GetClientObject(i))->getColour();
    };
    EXPECT_EQ(colourAt(0), wxColour(0, 0, 0));
    EXPECT_EQ(colourAt(5), wxColour(255, 0, 0));
    EXPECT_EQ(colourAt(15), wxColour(123, 123, 123));
    EXPECT_EQ(colourAt(27), wxColour(255, 128, 64));
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
    // Without a selection the result is fully transparent black, which its alpha of 0 tells apart
    // from the opaque black of entry 0.
    EXPECT_EQ(box->getColour(), wxColour(0, 0, 0, 0));
    EXPECT_EQ(box->getColour().Alpha(), 0);

    box->SetLabel("Text colour");
    EXPECT_EQ(box->GetLabel(), "Text colour");
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
}

TEST_F(ComboFrame, SetColourSelectsOrAppends)
{
    // The result tells whether the colour was already listed: true selects the entry found, false
    // means it was appended and then selected.
    EXPECT_TRUE(box->setColour(wxColour(255, 0, 0)));
    EXPECT_EQ(box->GetSelection(), 5);
    EXPECT_TRUE(box->setColour(wxColour(255, 0, 0))) << "already selected";
    EXPECT_EQ(box->GetSelection(), 5);
    EXPECT_EQ(box->GetCount(), 28u);

    EXPECT_FALSE(box->setColour(wxColour(10, 20, 30)));
    EXPECT_EQ(box->GetCount(), 29u);
    EXPECT_EQ(box->GetSelection(), 28);
    EXPECT_EQ(box->getColour(), wxColour(10, 20, 30));
    // Moving the selection away first makes the next call find the appended entry 28 in the list,
    // not just agree with the current selection.
    box->SetSelection(0);
    EXPECT_TRUE(box->setColour(wxColour(10, 20, 30)));
    EXPECT_EQ(box->GetSelection(), 28);

    // Alpha counts: a half-transparent red is another colour.
    EXPECT_FALSE(box->setColour(wxColour(255, 0, 0, 128)));
    EXPECT_EQ(box->GetSelection(), 29);
    EXPECT_EQ(box->getColour().Alpha(), 128);
}

TEST_F(ComboFrame, DrawsAnOutlinedSwatchOnlyWhenEnabled)
{
    // In a 40 x 20 entry the swatch spans x 1 to 36 and y 2 to 17, so the first four probes lie on
    // its outermost pixels. Entry 1 is white, whose outline is 25 per channel.
    const wxImage white = box->drawEntry(1, wxSize(40, 20));
    // Swatch (1, 2, 36, 16): outline along its edges, fill inside, ground
    // outside.
    EXPECT_EQ(rgb(white, 1, 10), wxColour(25, 25, 25));
    EXPECT_EQ(rgb(white, 18, 2), wxColour(25, 25, 25));
    EXPECT_EQ(rgb(white, 36, 10), wxColour(25, 25, 25));
    EXPECT_EQ(rgb(white, 18, 17), wxColour(25, 25, 25));
    EXPECT_EQ(rgb(white, 18, 10), wxColour(255, 255, 255));
    EXPECT_EQ(rgb(white, 0, 0), wxColour(7, 7, 7));
    EXPECT_EQ(rgb(white, 39, 19), wxColour(7, 7, 7));

    EXPECT_EQ(rgb(box->drawEntry(-1, wxSize(40, 20)), 18, 10), wxColour(7, 7, 7));
    box->setColour(wxColour(255, 0, 0));
    box->Disable();
    EXPECT_EQ(rgb(box->drawEntry(5, wxSize(40, 20)), 18, 10), wxColour(7, 7, 7)) << "disabled: no swatch";
}

TEST_F(ComboFrame, SelectionEventsReachTheParent)
{
    int seen = 0;
    // Command events climb from the box to its parent, so a handler on the panel sees the event if
    // the box's own handling lets it pass.
    panel->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetId(), 1236);
        ++seen;
    });
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(3);
    box->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(seen, 1);
}

} // namespace
