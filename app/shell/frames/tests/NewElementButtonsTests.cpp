// The new-element buttons of the editor pages, and a look at the screen
// buttons in every style and state beside them.

#include "graphics/components/GraphicScreenButton.h"
#include "halv/NewElementButtons.h"
#include "halv/SkinManager.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace {

using graphics::components::CGraphicScreenButton;
using graphics::components::CGraphicScreenControls;

const wxString kSkinFolder = VELMORA_DATA_DIR "/skins/default/";

// A view-sized window that paints screen controls over a dark page.
struct ButtonWindow {
    ButtonWindow()
    {
        // The skin is chosen before a test creates buttons or asks for colours, because the
        // expected colour and icon sizes below come from this same folder.
        halv::getSkinManager()->setSkinFolder(wxFileName::DirName(kSkinFolder));
        frame = new wxFrame(nullptr, wxID_ANY, "Screen buttons", wxDefaultPosition, wxSize(640, 360));
        canvas = new wxWindow(frame, wxID_ANY);
        // wxAutoBufferedPaintDC needs this background style set before the first paint; it also
        // keeps the toolkit from erasing the window ahead of the handler.
        canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
        // The handler captures this and reads layers afresh at each paint, so a test can assign
        // layers after construction. An early paint with no layers just shows the page colour.
        canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(canvas);
            dc.SetBackground(wxBrush(wxColour(70, 74, 80)));
            dc.Clear();
            graphics::CPaintContext context(&dc, nullptr);
            context.matrix.setIdentity();
            const wxSize size = canvas->GetClientSize();
            // With the identity matrix and the full client area as target, control coordinates
            // equal window pixels. The screenshot test relies on that when it reads pixels at
            // button positions.
            context.targetRect = graphics::CDoubleRect(0, 0, size.x, size.y);
            context.visibleRect = context.targetRect;
            for (const auto& controls : layers) {
                controls->paint(context);
            }
        });
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    ~ButtonWindow()
    {
        // Destroying a top-level window is deferred to the event loop. The toolkit gets time here,
        // while layers still exists, because the canvas's paint handler refers to this object.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    wxFrame* frame;
    wxWindow* canvas;
    // Painted in order, so a later group covers an earlier one where they overlap.
    std::vector<orvo::P<CGraphicScreenControls>> layers;
};

TEST(NewElementButtons, ThreeStackedButtonsFromTheSkin)
{
    ButtonWindow window;
    auto controls = CGraphicScreenControls::create();
    halv::addNewElementButtons(window.canvas, controls.get());
    // Stops the test on a wrong count, because the loop below indexes controls 0 to 2.
    ASSERT_EQ(controls->getElementCount(), 3);

    struct Expected {
        int id;
        const char* caption;
        const char* icon;
    } expected[] = {{6203, "New text", "TextButton.png"},
                    {6204, "New image", "Imagebutton.png"},
                    {6205, "New shape", "Shapebutton.png"}};
    // Start and end of the background are both compared with this one colour, so the gradient has
    // to be flat.
    const wxColour colour = halv::getSkinManager()->getColour(9);
    // Running y position: the first button sits at 0 and each next one starts 5 below the previous
    // bottom edge. With a height of 60, for example, the second would start at 65.
    double top = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].caption);
        auto* button = dynamic_cast<CGraphicScreenButton*>(controls->getControl(i).get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getCommandId(), expected[i].id);
        EXPECT_EQ(button->getText(), expected[i].caption);
        EXPECT_EQ(button->getEventTarget(), window.canvas);
        EXPECT_EQ(button->getStyle(), 3);
        EXPECT_EQ(button->getLayout(), CGraphicScreenButton::kLayoutStacked);
        EXPECT_EQ(button->getBackground().start, colour);
        EXPECT_EQ(button->getBackground().end, colour);
        wxImage icon;
        // The icon is read straight from the skin folder as an independent reference; only its
        // size is compared, not its pixels.
        ASSERT_TRUE(icon.LoadFile(kSkinFolder + expected[i].icon, wxBITMAP_TYPE_PNG));
        ASSERT_NE(button->getBitmap(), nullptr);
        EXPECT_EQ(button->getBitmap()->GetSize(), icon.GetSize()) << "at its natural size";
        EXPECT_EQ(button->getOpacity(), 255);
        EXPECT_EQ(button->getContentIndex(), 5);
        EXPECT_EQ(button->getAnchor(), 0x05);

        // Width 80; the height is what the content measures.
        wxClientDC dc(window.canvas);
        const graphics::CDoubleSize measured = button->measureContent(dc);
        EXPECT_EQ(button->getSize().width, 80);
        EXPECT_EQ(button->getSize().height, measured.height);
        EXPECT_DOUBLE_EQ(button->getTopLeft().x, 4);
        EXPECT_DOUBLE_EQ(button->getTopLeft().y, top);
        top += button->getSize().height + 5;
    }

    // A click reaches the window with the button's id.
    std::vector<int> clicked;
    // The event has to arrive before onClick returns, since the vector is compared right
    // afterwards without running the event loop. Index 1 is the middle button, hence 6204.
    window.canvas->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicked.push_back(event.GetId()); });
    controls->getControl(1)->onClick(window.canvas);
    EXPECT_EQ(clicked, (std::vector<int>{6204}));

    auto alone = halv::createScreenButton(window.canvas, 6300, 2);
    EXPECT_EQ(alone->getCommandId(), 6300);
    EXPECT_EQ(alone->getStyle(), 2);
    EXPECT_EQ(alone->getEventTarget(), window.canvas);
}

TEST(NewElementButtons, ScreenshotOfEveryStyleAndState)
{
    ButtonWindow window;
    auto strip = CGraphicScreenControls::create();
    halv::addNewElementButtons(window.canvas, strip.get());
    auto grid = CGraphicScreenControls::create();
    const char* states[] = {"enabled", "highlighted", "disabled"};
    for (int style = 0; style < 4; ++style) {
        for (int state = 0; state < 3; ++state) {
            // The three states of a row share one id, 6300 to 6303 from top to bottom.
            auto button = halv::createScreenButton(window.canvas, 6300 + style, style);
            // Turned off before the state changes, so the grab does not depend on a transition
            // still in progress.
            button->setTransitionsEnabled(false);
            button->setText(wxString::Format("Style %d\n%s", style, states[state]));
            button->fitSize(window.canvas, 110, -1);
            // Columns start at x 130, 255 and 380, which leaves 15 between buttons 110 wide; rows
            // start at y 20, 80, 140 and 200. The strip ends at x 84, so the two groups do not
            // overlap.
            button->setTopLeft(graphics::CDoublePoint(130 + state * 125, 20 + style * 60));
            if (state == 1) {
                button->setHighlighted(true);
            } else if (state == 2) {
                // Clears the enabled bit alone and keeps the other flags as they were.
                button->setFlags(button->getFlags() & ~graphics::components::CGraphicControl::kFlagEnabled);
            }
            // The local pointer ends with this iteration, so the grid must hold its own reference
            // for the button to be painted later.
            grid->addControl(button.get());
        }
    }
    window.layers = {strip, grid};
    const wxImage shot = testsupport::grabWindow(window.canvas);
    ASSERT_TRUE(shot.IsOk());
    const wxString path = testsupport::saveWindowGrab(window.canvas, "screen_buttons.png");
    EXPECT_FALSE(path.empty());

    // The strip's first button over the page: its skin colour, opaque.
    const wxColour colour = halv::getSkinManager()->getColour(9);
    // Pixel (6, 3) lies just inside the first button, whose top left corner is (4, 0). The
    // tolerance of 3 allows for small colour differences in the grab.
    EXPECT_NEAR(shot.GetRed(6, 3), colour.Red(), 3);
    EXPECT_NEAR(shot.GetGreen(6, 3), colour.Green(), 3);
    // The page beside it is untouched.
    EXPECT_EQ(shot.GetRed(100, 300), 70);
    // The disabled grey buttons are lighter than the page in their middle.
    EXPECT_GT(shot.GetRed(130 + 2 * 125 + 55, 20 + 2), 70);
}

} // namespace
