// The frame between track list, editor panel and preview, in the real frame
// under Xvfb: the position, subtitles made, undone and redone through the
// editor, the drawing order, the safe-zone frames and the preview's movie.

#include "DialogTestEnvironment.h"
#include "ScreenButtons.h"
#include "halv/AppHelpers.h"
#include "halv/BrindeckFrame.h"
#include "halv/EditGraphicElementDialog.h"
#include "halv/HalvernApp.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/Theme.h"
#include "halv/ThemeOperationStack.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicText.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

using halv::CBrindeckFrame;
using halv::CTrackListBoxSubtitleItem;

// The frame with a switchable fault in the show's infile texts and the
// overlay text reachable.
class TestFrame : public CBrindeckFrame {
public:
    // `none` passes through to the real frame, `refusedText` hands over texts that cannot be read,
    // and `foreignError` throws a type that does not come from orvo.
    enum class Fault { none, refusedText, foreignError };

    explicit TestFrame(wxWindow* parent) : CBrindeckFrame(parent) {}

    // The fault sits in the one virtual call that supplies the two texts, so the rest of the
    // frame's path to a movie runs unchanged around it.
    void getInfileTexts(wxString& videoText, wxString& audioText) override
    {
        switch (fault) {
        case Fault::refusedText:
            // The text breaks off inside a tag, so it can never be well-formed XML. It is returned
            // like a good one, so the error arises only where the text is read.
            videoText = "<infile><broken";
            audioText = "<infile><broken";
            return;
        case Fault::foreignError:
            throw std::runtime_error("writer failed");
        case Fault::none:
            CBrindeckFrame::getInfileTexts(videoText, audioText);
            return;
        }
    }
    // The text is only stored and nothing is repainted here; a test sees the effect through its
    // next `paintEditor()`.
    void setOverlayText(const wxString& text) { m_overlayText = text; }

    Fault fault = Fault::none;
};

class FrameBridgeTest : public ::testing::Test {
protected:
    // The application object and its settings outlive the single test, so every value a test
    // relies on is set before the frame is made. The 0.5 comes back later as the fade of new
    // texts.
    void SetUp() override
    {
        app()->setGlobalElementDuration(0);
        app()->setGlobalFadeInOutDuration(0.5);
        app()->setDisplaySafeZone(false);
        app()->setAutosaveInterval(5);
        frame = projecttest::showMainFrame<TestFrame>();
    }

    // Destroying a top-level window only queues it for deletion, so the toolkit has to run
    // afterwards for the frame to go before the next test makes its own. The settings put back are
    // the ones that tests here change: the play test ends on aspect 2, and the safe-zone test
    // leaves the display on.
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
        }
        testsupport::letToolkitWork(5);
        app()->setAspectRatio(1);
        app()->setDisplaySafeZone(false);
    }

    static const orvo::P<halv::CHalvernApp>& app() { return halv::getApp(); }
    halv::CSlideshowTrackListBox* list() const { return frame->getTrackList(); }
    halv::CSlideshowVideoEditorPanelEditor* panel() const { return frame->getEditorPanel(); }
    graphics::components::CEditor* editor() const { return panel()->getEditor(); }
    halv::CTrackListBoxSubtitleRow* subtitleRow() const { return list()->getSubtitleRow(); }

    // Pictures of 192 x 108 in blue (filling the 16:9 frame), laid out at 5 s
    // with 1 s transitions.
    void addPictures(int count)
    {
        // Only the red value differs between the pictures: the first is (0, 90, 200), the second
        // (20, 90, 200). The pixel tests build on this low red and high blue. A failed assertion
        // leaves only this helper, not the calling test.
        for (int i = 0; i < count; ++i) {
            const std::string path = pictures.file("picture" + std::to_string(i) + ".png");
            wxImage picture(192, 108);
            picture.SetRGB(wxRect(0, 0, 192, 108), 20 * i, 90, 200);
            ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
            list()->addPicture(wxFileName(wxString::FromUTF8(path)), 5.0, -1);
        }
        // The pictures get their final times here, so lengths and positions may be read only after
        // this call.
        list()->relayout(nullptr, 5.0, 1.0, false, true);
        // The pictures went straight into the list, not through a frame command, so the frame has
        // to be told of the new count.
        frame->updateItemCount();
        testsupport::letToolkitWork();
    }

    // The editor panel's "New text" button, as the user clicks it.
    orvo::P<CTrackListBoxSubtitleItem> newText()
    {
        // The count is taken before the click to show that exactly one subtitle came. The check is
        // an EXPECT because an ASSERT cannot be used in a function that returns a value; callers
        // test the returned pointer themselves. The new subtitle is taken from the end of the row,
        // where new texts are added.
        const int before = subtitleRow()->getItemCount();
        editorpaneltest::clickScreenButton(panel(), halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
        EXPECT_EQ(subtitleRow()->getItemCount(), before + 1);
        return subtitleRow()->getSubtitleAt(subtitleRow()->getItemCount() - 1);
    }

    // Needs a subtitle that still has its element: after an undone creation the count is 0 and
    // there is nothing at index 0.
    orvo::P<graphics::CGraphicElement> firstElement(CTrackListBoxSubtitleItem* subtitle)
    {
        return subtitle->peekDocument()->getElement(0);
    }

    // An element of a subtitle is the same object in the subtitle's own document and in the
    // editor's, so it can be looked up by pointer; a negative index means it is not there.
    bool inEditorDocument(graphics::CGraphicElement* element) const
    {
        return editor()->getDocument()->indexOf(element) >= 0;
    }

    // The editor view painted as the window shows it.
    wxImage paintEditor() const
    {
        // Painting into a bitmap makes the pixels independent of what the window system has
        // exposed, so two calls can be compared byte by byte as long as the view keeps its size.
        graphics::components::CView* view = panel()->getView();
        const wxSize size = view->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner block ends the memory DC before the conversion: a bitmap must not be read
            // while it is still selected into a DC.
            wxMemoryDC dc(bitmap);
            view->paint(dc);
        }
        return bitmap.ConvertToImage();
    }

    wxTimer* autosave() const { return frame->getAutosaveTimer(); }

    // A member of the fixture, so the folder outlives the frame that shows its pictures, which
    // goes in `TearDown()`.
    testsupport::TempDir pictures;
    // Not owned by a smart pointer: the toolkit deletes the window after `Destroy()`.
    TestFrame* frame = nullptr;
};

TEST_F(FrameBridgeTest, SelectTimeMovesThePositionOnlyOverTheItemRowOrInADoubleClick)
{
    // An empty time line: a double click there leaves the position alone.
    wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
    // The height of the rows before the item row is that row's top edge, so 10 more pixels land
    // inside it.
    doubleClick.SetPosition(wxPoint(200, list()->getRowsHeight(halv::CTrackListBox::kItemRowIndex) + 10));
    list()->ProcessWindowEvent(doubleClick);
    EXPECT_DOUBLE_EQ(panel()->getPosition(), 0.0);
    // Marker 1 follows the editor's position; -1 means that it is not shown.
    EXPECT_DOUBLE_EQ(list()->getMarkerTime(1), -1.0);

    addPictures(3);
    frame->showTime(2.0, false);
    const int itemTop = list()->getRowsHeight(halv::CTrackListBox::kItemRowIndex);
    // Four pixels below the item row's lower edge; the assertion makes sure that another row
    // really lies there.
    const int besideY = itemTop + halv::CTrackListBox::kItemRowHeight + 4;
    ASSERT_NE(list()->rowIndexAtY(besideY), halv::CTrackListBox::kItemRowIndex);
    const wxPoint beside(120, besideY);
    const double timeThere = list()->timeAtPosition(beside.x, beside.y);
    // Two guards for the comparison: the place must be clearly away from 2.0, or a wrong move
    // would go unnoticed, and before the last 0.01 s, where the position would be held back and no
    // longer equal the clicked time.
    ASSERT_GT(std::abs(timeThere - 2.0), 0.5);
    ASSERT_LT(timeThere, list()->getTotalLength() - 0.01);

    // A click beside the item row, not in a double click: no move.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // Press and release are both sent, so the list sees a complete click and not the start of a
    // drag.
    press.SetPosition(beside);
    list()->ProcessWindowEvent(press);
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(beside);
    list()->ProcessWindowEvent(release);
    EXPECT_DOUBLE_EQ(panel()->getPosition(), 2.0);
    EXPECT_DOUBLE_EQ(list()->getMarkerTime(1), 2.0);

    // The double click's second half moves there.
    doubleClick.SetPosition(beside);
    // Same place as the click before; only the kind of event differs, so the move can come from
    // nothing but the double click.
    list()->ProcessWindowEvent(doubleClick);
    EXPECT_NEAR(panel()->getPosition(), timeThere, 1e-9);
    EXPECT_NEAR(list()->getMarkerTime(1), timeThere, 1e-9);
}

TEST_F(FrameBridgeTest, NewTextNearTheEndIsCutToTheShowAndUndoRedoGiveBackTheSameItem)
{
    addPictures(3);
    const double total = list()->getTotalLength();
    ASSERT_GT(total, 10.0);
    // Only 3 s are left here. A new text of 10 s therefore has to end at the total length and
    // lasts 3 s.
    frame->showTime(total - 3.0, false);

    const orvo::P<CTrackListBoxSubtitleItem> subtitle = newText();
    ASSERT_TRUE(subtitle);
    EXPECT_NEAR(subtitle->getStart(), total - 3.0, 1e-9);
    EXPECT_NEAR(subtitle->getEnd(), total, 1e-9) << "10 s cut at the show's end";
    EXPECT_DOUBLE_EQ(subtitle->getFadeDuration(), 0.5);
    EXPECT_EQ(subtitle->getSpecialUse(), 0);
    ASSERT_EQ(subtitle->getElementCount(), 1);
    const orvo::P<graphics::CGraphicElement> element = firstElement(subtitle.get());
    // The element's user object points back to its subtitle, which leads from an element in the
    // editor to the item in the track list. The cast brings both pointers to the same base type
    // for the comparison.
    EXPECT_EQ(element->getUserObject(), static_cast<orvo::IBase*>(subtitle.get()));
    EXPECT_TRUE(inEditorDocument(element.get()));
    EXPECT_TRUE(frame->isModified());
    EXPECT_FALSE(frame->getPreviewPanel()->isPlaying()) << "6203 adds a title, it starts no preview";
    // The editor's selection selects the subtitle in the track list.
    ASSERT_EQ(list()->getSelection().size(), 1u);
    EXPECT_EQ(list()->getSelection().front().get(), subtitle.get());

    // Undo empties the row and also takes the element out of the subtitle. The local pointers keep
    // both objects alive, so the identity checks after redo compare with valid addresses.
    editor()->undo();
    EXPECT_EQ(subtitleRow()->getItemCount(), 0);
    EXPECT_EQ(subtitle->getElementCount(), 0);
    EXPECT_FALSE(inEditorDocument(element.get()));

    editor()->redo();
    ASSERT_EQ(subtitleRow()->getItemCount(), 1);
    // An equal copy would not do: other operations on the undo stack may refer to the same item,
    // so redo has to bring back the very objects.
    EXPECT_EQ(subtitleRow()->getSubtitleAt(0).get(), subtitle.get());
    ASSERT_EQ(subtitle->getElementCount(), 1);
    EXPECT_EQ(firstElement(subtitle.get()).get(), element.get());
    EXPECT_TRUE(inEditorDocument(element.get()));
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "bridge_new_text.png");
}

TEST_F(FrameBridgeTest, DeletingTheOnlyElementRemovesTheSubtitleAndUndoBringsTheSameItemBack)
{
    addPictures(2);
    frame->showTime(1.0, false);
    const orvo::P<CTrackListBoxSubtitleItem> subtitle = newText();
    ASSERT_TRUE(subtitle);
    const orvo::P<graphics::CGraphicElement> element = firstElement(subtitle.get());
    // `deleteElement()` works on the selection, and making a text leaves the new element selected.
    ASSERT_EQ(editor()->getSelectionCount(), 1);

    editor()->deleteElement();
    EXPECT_EQ(subtitleRow()->getItemCount(), 0);
    EXPECT_FALSE(inEditorDocument(element.get()));

    editor()->undo();
    ASSERT_EQ(subtitleRow()->getItemCount(), 1);
    // The item, its element and the place in the editor's document all have to return together, or
    // list and editor would disagree.
    EXPECT_EQ(subtitleRow()->getSubtitleAt(0).get(), subtitle.get());
    EXPECT_EQ(firstElement(subtitle.get()).get(), element.get());
    EXPECT_TRUE(inEditorDocument(element.get()));

    editor()->redo();
    EXPECT_EQ(subtitleRow()->getItemCount(), 0);
}

TEST_F(FrameBridgeTest, FrontAndBackMoveTheSubtitleInTheRowAndUndoMovesItBack)
{
    addPictures(2);
    frame->showTime(1.0, false);
    const orvo::P<CTrackListBoxSubtitleItem> first = newText();
    const orvo::P<CTrackListBoxSubtitleItem> second = newText();
    ASSERT_TRUE(first && second);
    // Plain pointers are enough for comparing, since `first` and `second` hold the items for the
    // whole test.
    const auto order = [this] {
        std::vector<CTrackListBoxSubtitleItem*> items;
        for (int i = 0; i < subtitleRow()->getItemCount(); ++i) {
            items.push_back(subtitleRow()->getSubtitleAt(i).get());
        }
        return items;
    };
    using Order = std::vector<CTrackListBoxSubtitleItem*>;
    ASSERT_EQ(order(), (Order{first.get(), second.get()}));

    // The second text is still selected from its creation; without clearing, both would be moved.
    // With [first, second] and only the first selected, "to the front" gives [second, first],
    // since the last in the row is drawn on top.
    editor()->clearSelection();
    editor()->select(firstElement(first.get()).get());
    ASSERT_TRUE(editor()->changeZOrder(true));
    EXPECT_EQ(order(), (Order{second.get(), first.get()})) << "to the front: drawn last";
    editor()->undo();
    EXPECT_EQ(order(), (Order{first.get(), second.get()}));
    editor()->redo();
    EXPECT_EQ(order(), (Order{second.get(), first.get()}));

    // The selection is made afresh, so that the step does not depend on what undo and redo left
    // selected.
    editor()->clearSelection();
    editor()->select(firstElement(first.get()).get());
    ASSERT_TRUE(editor()->changeZOrder(false));
    EXPECT_EQ(order(), (Order{first.get(), second.get()})) << "to the back: drawn first";
}

// A composite that is no operation stack.
class CForeignComposite : public graphics::components::COperation {
public:
    CForeignComposite() : COperation("foreign") {}
    bool execute() override { return true; }
    void undo() override {}
    // The type number says operation stack while the class is not one. Code that trusts the number
    // and casts has to notice the difference.
    std::int32_t getType() const override { return graphics::components::kOperationStack; }
};

TEST_F(FrameBridgeTest, CompositesMirrorTheirPartsAndThemeStacksUseTheTheme)
{
    addPictures(3);
    frame->showTime(1.0, false);
    // Builds a new element and an operation that would add it, but does not run it. The tag is
    // what makes the resulting subtitle count as themed: its special use becomes 1, where a text
    // from the button has 0.
    const auto themedAddition = [this] {
        orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
        element->setSize(40, 10);
        element->addTag(halv::kThemeElementTag);
        auto addition = graphics::components::makeOperationNewElement(editor()->getDocument().get(), "add");
        addition->addElement(element.get());
        return addition;
    };

    // The node constructor attaches the child to its parent, so deleting the root later frees
    // both.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "theme");
    auto* node = new wxXmlNode(root, wxXML_ELEMENT_NODE, "settings");
    node->AddAttribute("fadeduration", "2.5");
    const orvo::P<halv::theme::CTheme> theme = orvo::createObject<halv::theme::CTheme>();
    theme->readSettings(root, nullptr);
    // The nodes are gone before the value is checked, so the theme must have taken its settings
    // over while reading.
    delete root;
    ASSERT_DOUBLE_EQ(theme->getFadeDuration(), 2.5);

    const orvo::P<halv::CThemeOperationStack> themed = halv::createThemeOperationStack("theme", theme);
    themed->addOperation(themedAddition().get());
    // The stack is one operation for the editor, but the track list has to follow the addition
    // inside it.
    ASSERT_TRUE(editor()->executeOperation(themed));
    ASSERT_EQ(subtitleRow()->getItemCount(), 1);
    const orvo::P<CTrackListBoxSubtitleItem> fromTheme = subtitleRow()->getSubtitleAt(0);
    EXPECT_DOUBLE_EQ(fromTheme->getFadeDuration(), 2.5);
    // From position 1.0 there is room for the total length less 1 s. The theme's duration counts
    // only if it fits into that.
    EXPECT_NEAR(fromTheme->getEnd() - fromTheme->getStart(),
                std::min(theme->getDuration(), list()->getTotalLength() - 1.0), 1e-9);
    EXPECT_EQ(fromTheme->getSpecialUse(), 1);

    // A plain stack passes no theme on: the global lengths, still themed.
    const orvo::P<graphics::components::COperationStack> plain =
        orvo::createObject<graphics::components::COperationStack>("plain");
    plain->addOperation(themedAddition().get());
    ASSERT_TRUE(editor()->executeOperation(plain));
    ASSERT_EQ(subtitleRow()->getItemCount(), 2);
    const orvo::P<CTrackListBoxSubtitleItem> fromStack = subtitleRow()->getSubtitleAt(1);
    EXPECT_DOUBLE_EQ(fromStack->getFadeDuration(), 0.5);
    EXPECT_EQ(fromStack->getSpecialUse(), 1);
    // One undo takes back the whole plain stack and leaves the themed one before it, hence one
    // subtitle and not none.
    editor()->undo();
    EXPECT_EQ(subtitleRow()->getItemCount(), 1);

    const orvo::P<CForeignComposite> foreign = orvo::createObject<CForeignComposite>();
    // The false type number leads to a cast that fails, and the exception has to reach the caller.
    EXPECT_THROW(editor()->executeOperation(foreign), orvo::CCastError);
}

TEST_F(FrameBridgeTest, ShowTimePastTheEndAndOnATransition)
{
    addPictures(3);
    const double total = list()->getTotalLength();
    // Times past the end are held at 0.01 s before it: for a show of 13 s, 53 becomes 12.99. That
    // still lies on the last picture, so there is an item to select.
    frame->showTime(total + 40.0, true);
    EXPECT_NEAR(panel()->getPosition(), total - 0.01, 1e-9);
    EXPECT_NEAR(list()->getMarkerTime(1), total - 0.01, 1e-9);
    ASSERT_EQ(list()->getSelection().size(), 1u);
    EXPECT_TRUE(orvo::dynamicCast<halv::CTrackListBoxPictureItem>(list()->getSelection().front().get()));
    EXPECT_TRUE(panel()->areScreenButtonsShown()) << "one single picture there";

    // Negative times are raised to 0, and the selection made by the call before has to go.
    frame->showTime(-3.0, false);
    EXPECT_DOUBLE_EQ(panel()->getPosition(), 0.0);
    EXPECT_TRUE(list()->getSelection().empty()) << "without select nothing stays selected";

    orvo::P<halv::CTrackListBoxVideoTransitionItem> transition;
    for (const auto& item : list()->getItemRow()->items()) {
        // The assignment is part of the condition: after each failed cast the pointer is null
        // again, so after the loop it holds either the first transition or nothing.
        if ((transition = orvo::P<halv::CTrackListBoxVideoTransitionItem>(
                 orvo::dynamicCast<halv::CTrackListBoxVideoTransitionItem>(item.get())))) {
            break;
        }
    }
    ASSERT_TRUE(transition);
    const double middle = (transition->getStart() + transition->getEnd()) / 2;
    // On a transition the flag makes no difference: the transition is selected both ways.
    for (const bool select : {false, true}) {
        frame->showTime(middle, select);
        ASSERT_EQ(list()->getSelection().size(), 1u) << select;
        EXPECT_EQ(list()->getSelection().front().get(), transition.get()) << select;
        EXPECT_FALSE(panel()->areScreenButtonsShown()) << "two pictures under a transition";
    }
}

TEST_F(FrameBridgeTest, SafeZoneFramesOnlyWithItems)
{
    app()->setDisplaySafeZone(true);
    const wxImage emptyOn = paintEditor();
    app()->setDisplaySafeZone(false);
    const wxImage emptyOff = paintEditor();
    ASSERT_TRUE(emptyOn.IsOk());
    // Three bytes a pixel, as `wxImage` stores its data. Both paintings come from the same view,
    // so their sizes agree.
    EXPECT_EQ(0, memcmp(emptyOn.GetData(), emptyOff.GetData(),
                        size_t(emptyOn.GetWidth()) * emptyOn.GetHeight() * 3))
        << "an empty track list shows no safe zone";

    addPictures(2);
    frame->showTime(1.0, false);
    // Pending events are worked off before the first painting, so the two images differ by the
    // setting alone.
    testsupport::letToolkitWork();
    const wxImage off = paintEditor();
    app()->setDisplaySafeZone(true);
    const wxImage on = paintEditor();
    frame->Refresh();
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "bridge_safe_zone.png");

    graphics::components::CView* view = panel()->getView();
    // The content box in view pixels. The points below are fractions of it, so they hold for any
    // window size.
    const graphics::CDoubleRect r =
        graphics::CTransformMatrix::transformRect(view->getTransform(), view->getDocument()->getContentBox());
    // At 100 pixels the samples at 2.5 % and 7.5 % lie 5 pixels apart; in a much smaller picture
    // they could fall into the same band.
    ASSERT_GT(r.width, 100.0);
    const int y = int(r.y + r.height / 2);
    const auto pixel = [](const wxImage& image, double x, int py) {
        const int px = int(x);
        return wxColour(image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py));
    };
    // The outer band, 2.5 % in from the left edge at half height.
    const wxColour redOff = pixel(off, r.x + r.width * 0.025, y);
    const wxColour redOn = pixel(on, r.x + r.width * 0.025, y);
    EXPECT_GT(redOn.Red(), redOff.Red() + 60);
    EXPECT_LT(redOn.Blue(), redOff.Blue() - 40);
    // A red without green, laid over with 100 of 255, leaves 155/255 of the picture's green: 90
    // becomes 54. The 12 allow for rounding and scaling.
    EXPECT_NEAR(redOn.Green(), redOff.Green() * 155 / 255, 12);

    // The inner band at 7.5 %. Yellow lifts red and green together and lowers blue, while the red
    // band lowers green; that tells the two apart.
    const wxColour yellowOff = pixel(off, r.x + r.width * 0.075, y);
    const wxColour yellowOn = pixel(on, r.x + r.width * 0.075, y);
    EXPECT_GT(yellowOn.Red(), yellowOff.Red() + 60);
    EXPECT_GT(yellowOn.Green(), yellowOff.Green() + 40);
    EXPECT_LT(yellowOn.Blue(), yellowOff.Blue() - 40);

    // The same band at the top edge, measured by the height this time.
    const wxColour topOn = pixel(on, r.x + r.width / 2, int(r.y + r.height * 0.025));
    const wxColour topOff = pixel(off, r.x + r.width / 2, int(r.y + r.height * 0.025));
    EXPECT_GT(topOn.Red(), topOff.Red() + 60) << "the band runs round the picture";

    EXPECT_EQ(pixel(on, r.x + r.width / 2, y), pixel(off, r.x + r.width / 2, y)) << "the middle stays clear";
}

TEST_F(FrameBridgeTest, OverlayTextIsDrawnUntilTheCutSearchEnds)
{
    addPictures(2);
    frame->showTime(2.0, false);
    const wxImage plain = paintEditor();
    frame->setOverlayText("Searching");
    const wxImage withText = paintEditor();
    const size_t bytes = size_t(plain.GetWidth()) * plain.GetHeight() * 3;
    EXPECT_NE(0, memcmp(plain.GetData(), withText.GetData(), bytes));

    // The end of a search (the panel's call, here without a clip).
    autosave()->Stop();
    list()->setMarkerTime(1, -1);
    frame->onCutDetectionFinished(2.0);
    EXPECT_DOUBLE_EQ(list()->getMarkerTime(1), 2.0);
    EXPECT_TRUE(autosave()->IsRunning());
    // Every byte has to match the first painting, so the end of the search may leave no other
    // trace in the view either.
    const wxImage after = paintEditor();
    EXPECT_EQ(0, memcmp(plain.GetData(), after.GetData(), bytes)) << "the text is gone";
}

TEST_F(FrameBridgeTest, ElementMenuEntryAndChangeDurationSelectTheOwners)
{
    wxMenu menu;
    // The entry comes with a separator after it, hence a count of 2 in an empty menu.
    frame->addElementMenuItems(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    wxMenuItem* entry = menu.FindItemByPosition(0);
    EXPECT_EQ(entry->GetId(), 6479);
    EXPECT_EQ(entry->GetItemLabelText(), "Change display duration");
    EXPECT_TRUE(entry->GetBitmap().IsOk());
    EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());

    addPictures(2);
    frame->showTime(1.0, false);
    const orvo::P<CTrackListBoxSubtitleItem> first = newText();
    const orvo::P<CTrackListBoxSubtitleItem> second = newText();
    editor()->clearSelection();
    editor()->select(firstElement(second.get()).get());
    // Selected in the reverse of the row's order, so that the final check can tell selection order
    // from row order.
    editor()->select(firstElement(first.get()).get());
    // Selecting in the editor also selects in the track list. Emptied here, the list can only be
    // filled again by the command.
    list()->setSelection({});
    bool asked = false;
    {
        // The owners selected, the command goes on to the duration dialog.
        projecttest::DriveWhenModal<halv::CEditGraphicElementDialog> cancel(
            [&](halv::CEditGraphicElementDialog* dialog) {
                asked = true;
                // Cancelled, so no duration changes and just the selection made on the way to the
                // dialog is left to check.
                dialog->EndModal(wxID_CANCEL);
            });
        wxCommandEvent command(wxEVT_MENU, 6479);
        frame->ProcessWindowEvent(command);
    }
    EXPECT_TRUE(asked);
    ASSERT_EQ(list()->getSelection().size(), 2u);
    EXPECT_EQ(list()->getSelection()[0].get(), second.get()) << "in selection order";
    EXPECT_EQ(list()->getSelection()[1].get(), first.get());
}

TEST_F(FrameBridgeTest, DragAndResizeEndsMarkTheEditAndShowThePosition)
{
    addPictures(3);
    double shortest = 0;
    double longest = 0;
    // Both values start at 0, so the results show that the frame has written each of them.
    frame->onResizeUpdate(list(), 2, 0, shortest, longest);
    EXPECT_DOUBLE_EQ(shortest, 1.0);
    EXPECT_DOUBLE_EQ(longest, -1.0);

    // The handlers are called directly with the list's arguments, without a mouse. Position,
    // marker and selection are set anew in each round, so the second does not profit from the
    // first.
    for (const bool resize : {false, true}) {
        panel()->setPosition(2.0);
        list()->setMarkerTime(1, -1);
        list()->setSelection({});
        if (resize) {
            frame->onResizeEnd(list(), 2, 0, 0);
        } else {
            frame->onDragEnd(list(), 2, 0, 0);
        }
        EXPECT_TRUE(frame->isModified());
        EXPECT_DOUBLE_EQ(list()->getMarkerTime(1), 2.0) << resize;
        EXPECT_EQ(list()->getSelection().size(), resize ? 1u : 0u) << "only a resize selects";
    }
}

TEST_F(FrameBridgeTest, AnEmptyShowAnswersThePreviewWithFalse)
{
    // Stopped first, so a running timer afterwards proves that the refusal also takes the path
    // that starts it again.
    autosave()->Stop();
    EXPECT_FALSE(frame->needsMovie(frame->getPreviewPanel()));
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(autosave()->IsRunning());
    // The same refusal by way of the preview's own control: it must neither keep a movie nor
    // believe that it plays.
    frame->getPreviewPanel()->play();
    EXPECT_FALSE(frame->getPreviewPanel()->hasMovie());
    EXPECT_FALSE(frame->getPreviewPanel()->isPlaying());
}

TEST_F(FrameBridgeTest, PlayHandsThePanelTheShowsTwoTexts)
{
    addPictures(2);
    const struct {
        // The width stays 320 and the height follows the aspect: 180 for 16:9 and 240 for 4:3.
        std::int32_t aspect;
        wxSize size;
    } cases[] = {{1, wxSize(320, 180)}, {2, wxSize(320, 240)}};
    for (const auto& c : cases) {
        app()->setAspectRatio(c.aspect);
        vantel::wx::preview::CVideoPlayerPreviewPanel* preview = frame->getPreviewPanel();
        preview->stop();
        // Without closing, the second round could go on with the movie of the first and would show
        // the old size.
        preview->close(true);
        // This position is where the preview has to start, so it must be set before `play()`.
        frame->showTime(3.5, false);
        autosave()->Stop();
        // The preview's own play control asks the frame for the movie.
        preview->play();
        ASSERT_TRUE(preview->hasMovie()) << preview->getStatusText();
        EXPECT_TRUE(preview->isPlaying());
        EXPECT_TRUE(preview->getVideoExtractor());
        EXPECT_TRUE(preview->getAudioExtractor());
        EXPECT_FALSE(preview->getVideoInfileText().empty());
        EXPECT_EQ(preview->getRenderSize(), c.size) << c.aspect;
        EXPECT_DOUBLE_EQ(preview->getStartPosition(), 3.5);
        // The panel's folder is UTF-8 in the stored form of a path, so the expected path goes
        // through the same conversion.
        EXPECT_EQ(wxString::FromUTF8(preview->getFolder(0)),
                  halv::filePathToStoredText(app()->getFilterFolder().GetFullPath()));
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_TRUE(autosave()->IsRunning());

        // The player's position shows as marker 0 while it plays.
        frame->onPosition(preview, 1.5, 10.0);
        EXPECT_DOUBLE_EQ(list()->getMarkerTime(0), 1.5);
        preview->stop();
        EXPECT_TRUE(preview->isStopped());
        // A position that arrives after the stop must not show the marker again; it is set back to
        // -1 instead of 1.0.
        frame->onPosition(preview, 1.0, 10.0);
        EXPECT_DOUBLE_EQ(list()->getMarkerTime(0), -1.0);
    }
}

TEST_F(FrameBridgeTest, ARendererErrorLeavesTheFrameEnabledAndTheTimerRunning)
{
    addPictures(2);
    // One fault gives bad texts and the other throws while they are made. Both have to end in a
    // plain `false`, and the second round also shows that the frame still works after the first.
    for (const TestFrame::Fault fault : {TestFrame::Fault::refusedText, TestFrame::Fault::foreignError}) {
        frame->fault = fault;
        autosave()->Stop();
        EXPECT_FALSE(frame->needsMovie(frame->getPreviewPanel()));
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_TRUE(autosave()->IsRunning());
        EXPECT_FALSE(frame->getPreviewPanel()->hasMovie());
    }
}

} // namespace
