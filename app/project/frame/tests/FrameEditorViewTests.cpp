// The editor panel of the real main window draws through the document view:
// a title over the show's picture on the view's background, the page fitted
// with the view's slack, Ctrl+wheel at the pointer and F8, under Xvfb with
// the mouse and the keys on the display.

#include "DialogTestEnvironment.h"
#include "OnePictureFrame.h"
#include "ScreenButtons.h"
#include "halv/BrindeckFrame.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "graphics/components/Editor.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cmath>

namespace {

using graphics::CDoublePoint;
using graphics::CDoubleRect;
using graphics::CTransformMatrix;

wxColour pixel(const wxImage& image, double x, double y)
{
    return wxColour(image.GetRed(int(x), int(y)), image.GetGreen(int(x), int(y)),
                    image.GetBlue(int(x), int(y)));
}

int distance(const wxColour& a, const wxColour& b)
{
    return std::max(
        {std::abs(a.Red() - b.Red()), std::abs(a.Green() - b.Green()), std::abs(a.Blue() - b.Blue())});
}

} // namespace

TEST(MainFrameEditorView, ATitleShowsFittedOnTheViewsBackgroundAndZoomsAtThePointer)
{
    const wxColour blue(20, 90, 200);
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures, blue);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // A title item, selected in the editor as "New text" leaves it.
    const orvo::P<halv::CTrackListBoxSubtitleItem> title = projecttest::addTitle(frame, "Velmora title");
    ASSERT_TRUE(title);
    const orvo::P<graphics::CGraphicElement> element = title->peekDocument()->getElement(0);
    graphics::components::CEditor* editor = frame->getEditorPanel()->getEditor();
    ASSERT_EQ(editor->getSelectionCount(), 1);
    EXPECT_EQ(editor->getSelectedElement(0), element);

    // The 16:9 page fitted into the view's area with 2 pixels of slack in
    // the limiting direction, centred.
    const CDoubleRect page = editor->getDocument()->getContentBox();
    EXPECT_NEAR(page.width / page.height, 16.0 / 9.0, 1e-3);
    editor->layoutView();
    const CDoubleRect shown = CTransformMatrix::transformRect(editor->getTransform(), page);
    const CDoubleRect area = editor->getViewArea(true);
    const double slack = std::min(area.width - shown.width, area.height - shown.height);
    EXPECT_NEAR(slack, 2, 1e-6);
    EXPECT_NEAR(shown.x + shown.width / 2, area.x + area.width / 2, 1e-6);
    EXPECT_NEAR(shown.y + shown.height / 2, area.y + area.height / 2, 1e-6);

    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "mainframe_editor_view.png");
    const wxImage view = testsupport::grabWindow(editor);
    ASSERT_TRUE(view.IsOk());
    // Around the page the view's gradient (its start at the top, its end at
    // the bottom), on the page the picture and the title's text.
    const graphics::CGradient background = editor->getBackground();
    const bool bandsAbove = shown.y - area.y > shown.x - area.x;
    const CDoublePoint beside = bandsAbove ? CDoublePoint(area.x + area.width / 2, shown.y / 2)
                                           : CDoublePoint(shown.x / 2, area.y + area.height / 2);
    const wxColour around = pixel(view, beside.x, beside.y);
    EXPECT_LT(distance(around, background.start) + distance(around, background.end), 60)
        << "between the gradient's colours";
    // (Its top-left corner lies under the screen buttons.)
    EXPECT_LT(distance(pixel(view, shown.x + shown.width - 4, shown.y + shown.height / 2), blue), 30)
        << "the show's picture";
    const CDoubleRect text =
        CTransformMatrix::transformRect(editor->getTransform(), element->getBoundingRect());
    int inked = 0;
    for (int y = int(text.y); y < int(text.y + text.height); ++y) {
        for (int x = int(text.x); x < int(text.x + text.width); ++x) {
            inked += distance(pixel(view, x, y), blue) > 80;
        }
    }
    EXPECT_GT(inked, 50) << "the title is drawn";

    // Ctrl and the wheel towards the user zoom in by 2 at the pointer.
    wxUIActionSimulator input;
    const wxPoint pointer(int(shown.x + shown.width * 0.3), int(shown.y + shown.height * 0.6));
    frame->Raise();
    input.MouseMove(editor->ClientToScreen(pointer));
    testsupport::letToolkitWork(10);
    const CDoublePoint under = editor->screenToDocument(CDoublePoint(pointer.x, pointer.y));
    input.KeyDown(WXK_CONTROL);
    testsupport::letToolkitWork(5);
    const bool turned = testsupport::turnWheel(true);
    testsupport::letToolkitWork(10);
    input.KeyUp(WXK_CONTROL);
    testsupport::letToolkitWork(5);
    if (!turned) {
        frame->Destroy();
        GTEST_SKIP() << "no XTest on this display";
    }
    EXPECT_DOUBLE_EQ(editor->getZoom(), 2.0);
    const CDoublePoint now = editor->documentToScreen(under);
    EXPECT_NEAR(now.x, pointer.x, 1e-3);
    EXPECT_NEAR(now.y, pointer.y, 1e-3);

    // F8, typed in the frame, shows the whole page again.
    frame->FindWindow("MovieAddButton")->SetFocus();
    testsupport::letToolkitWork(10);
    input.Char(WXK_F8);
    testsupport::letToolkitWork(10);
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.0);
    EXPECT_EQ(editor->getDocumentBounds(false), page);
    frame->Destroy();
    testsupport::letToolkitWork(5);
}
