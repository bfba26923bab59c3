// The editor in the real main window: a title clicked, moved by its body,
// resized by its corner and turned with Shift by the rotate handle, each one
// undo step; Ctrl+Z three times restores it exactly, Ctrl+Y redoes. Under
// Xvfb with the mouse and the keys on the display.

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
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/Operation.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cmath>

namespace {

using graphics::CDoublePoint;
using graphics::CDoubleRect;

struct Pointer {
    graphics::components::CEditor* editor;
    wxUIActionSimulator input;

    wxPoint at(const CDoublePoint& document)
    {
        const CDoublePoint p = editor->documentToScreen(document);
        return editor->ClientToScreen(wxPoint(int(std::lround(p.x)), int(std::lround(p.y))));
    }
    void moveTo(const wxPoint& p)
    {
        input.MouseMove(p);
        testsupport::letToolkitWork(4);
    }
    void drag(const wxPoint& from, const wxPoint& to, int steps = 15)
    {
        moveTo(from);
        input.MouseDown();
        testsupport::letToolkitWork(4);
        for (int i = 1; i <= steps; ++i) {
            moveTo(wxPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
        }
        input.MouseUp();
        testsupport::letToolkitWork(8);
    }
};

} // namespace

TEST(MainFrameEditor, ClickDragsAndUndoOfATitle)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());

    const orvo::P<halv::CTrackListBoxSubtitleItem> title = projecttest::addTitle(frame, "Velmora title");
    ASSERT_TRUE(title);
    const orvo::P<graphics::CGraphicElement> element = title->peekDocument()->getElement(0);
    graphics::components::CEditor* editor = frame->getEditorPanel()->getEditor();
    // A title of a fair size in the middle of the page, so that its body, its
    // corner and the rotate handle lie well apart.
    const CDoubleRect page = editor->getDocument()->getContentBox();
    element->setSize(graphics::CDoubleSize(page.width * 0.5, page.height * 0.25));
    element->setCenter(CDoublePoint(page.x + page.width / 2, page.y + page.height / 2));
    editor->clearSelection(true);
    editor->clearHistory();
    editor->layoutView();
    frame->Raise();
    testsupport::letToolkitWork(10);
    Pointer pointer{editor, {}};

    // A click on the text selects it: nine handles and the rotate handle.
    pointer.moveTo(pointer.at(element->getCenter() + CDoublePoint(7, 0)));
    pointer.input.MouseClick();
    testsupport::letToolkitWork(8);
    ASSERT_EQ(editor->getSelectionCount(), 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NE(editor->getMoveResizeHandle(i), nullptr) << i;
    }
    ASSERT_NE(editor->getRotateHandle(), nullptr);
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "mainframe_editor_selected.png");

    const CDoublePoint centre0 = element->getCenter();
    const graphics::CDoubleSize size0 = element->getSize();
    const double rotation0 = element->getRotation();
    // Wait out the double-click time after the selecting click.
    wxMilliSleep(600);

    // 60 px right and 20 px down by the body.
    const wxPoint body = pointer.at(element->getCenter() + CDoublePoint(7, 0));
    pointer.drag(body, body + wxPoint(60, 20));
    ASSERT_TRUE(editor->canUndo());
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Move");
    const double scale = editor->getTransform().getScaleX();
    // The drag starts at the first motion with the button down, so the
    // first steps of the gesture do not count.
    const double dx = (element->getCenter().x - centre0.x) * scale;
    const double dy = (element->getCenter().y - centre0.y) * scale;
    EXPECT_GT(dx, 40);
    EXPECT_LE(dx, 61);
    EXPECT_NEAR(dy, dx / 3, 2);
    EXPECT_EQ(title->peekDocument()->getElement(0), element) << "the subtitle row holds the moved title";

    // The bottom-right handle outwards.
    const CDoubleRect box = element->getBoundingRect();
    pointer.drag(pointer.at(CDoublePoint(box.x + box.width, box.y + box.height)),
                 pointer.at(CDoublePoint(box.x + box.width, box.y + box.height)) + wxPoint(30, 12));
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Resize");
    EXPECT_GT(element->getSize().width, size0.width);

    // The rotate handle with Shift to 90 degrees.
    ASSERT_NE(editor->getRotateHandle(), nullptr);
    const CDoublePoint centre = element->getCenter();
    const CDoublePoint handle = editor->getRotateHandle()->getCenter();
    const double r = std::hypot(handle.x - centre.x, handle.y - centre.y);
    pointer.input.KeyDown(WXK_SHIFT);
    testsupport::letToolkitWork(3);
    pointer.moveTo(pointer.at(handle));
    pointer.input.MouseDown();
    testsupport::letToolkitWork(4);
    for (int i = 1; i <= 12; ++i) {
        const double t = graphics::degreesToRadians(88.0 * i / 12);
        pointer.moveTo(pointer.at(CDoublePoint(centre.x + r * std::cos(t), centre.y + r * std::sin(t))));
    }
    pointer.input.MouseUp();
    testsupport::letToolkitWork(4);
    pointer.input.KeyUp(WXK_SHIFT);
    testsupport::letToolkitWork(4);
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Rotate");
    EXPECT_NEAR(element->getRotation(), 90, 1e-9);
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "mainframe_editor_dragged.png");
    const CDoublePoint centre3 = element->getCenter();

    // Ctrl+Z three times: exactly the start; Ctrl+Y redoes the move.
    editor->SetFocus();
    for (int i = 0; i < 3; ++i) {
        pointer.input.Char('z', wxMOD_CONTROL);
        testsupport::letToolkitWork(6);
    }
    EXPECT_EQ(element->getCenter(), centre0);
    EXPECT_EQ(element->getSize(), size0);
    EXPECT_EQ(element->getRotation(), rotation0);
    EXPECT_FALSE(editor->canUndo());
    for (int i = 0; i < 3; ++i) {
        pointer.input.Char('y', wxMOD_CONTROL);
        testsupport::letToolkitWork(6);
    }
    EXPECT_NEAR(element->getCenter().x, centre3.x, 1e-6);
    EXPECT_NEAR(element->getRotation(), 90, 1e-9);
}
