// The slideshow editor panel over real track items and the application
// object of the built data tree (its plug-in gives the output format and the
// preview rectangle), in a child process with a private environment: the
// picture and the overlay, the screen buttons, the editor's set-up, the
// cut search on clips made with the FFmpeg tool, and the listener bridge.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "halv/HalvernApp.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/VideoEditorPanel.h"
#include "orvo/Exceptions.h"

#include "CutClips.h"
#include "ScreenButtons.h"
#include "graphics/components/GraphicScreenButton.h"

#include "AppTestSupport.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdio>
#include <tuple>
#include <vector>

namespace {

using graphics::components::COperation;

// A picture of the output format's shape, so that no bands frame it.
wxString writePicture(const testsupport::TempDir& dir, const char* name, unsigned char r, unsigned char g,
                      unsigned char b)
{
    // A failed save is only recorded and the path is still returned, so the check goes on and
    // fails later where the picture is used. PNG is lossless, so the grabs can be compared with
    // the plain colour given here.
    const halv::OutputFormat output = halv::queryOutputFormat();
    wxImage image(output.width, output.height);
    image.SetRGB(wxRect(0, 0, output.width, output.height), r, g, b);
    const wxString path = wxString::FromUTF8((dir.path() / name).string());
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

orvo::P<halv::CDynamicRowListBoxRowItem> pictureItem(const wxString& path, double start, double end)
{
    // The pointer takes over the freshly made item, so no caller deletes it. A borrowed pointer,
    // like the operation that Bridge gets, is wrapped without takeOver.
    return orvo::P<halv::CDynamicRowListBoxRowItem>(
        new halv::CTrackListBoxPictureItem(nullptr, nullptr, wxFileName(path), start, end), orvo::takeOver);
}

// Keeps what the panel asks; answers operations with `allow`.
class Bridge : public halv::IVideoEditorPanelEditorListenerBridge,
               public halv::IVideoCutDetectorFinishListener {
public:
    void paintEditorOverlay(graphics::components::IView*, graphics::CPaintContext&) override { ++paints; }
    // The request is recorded before the answer is given, so `asked` also counts operations that
    // were refused.
    bool onEditorOperation(COperation* operation, bool undoing, bool redoing) override
    {
        // Holding the operation in a counted pointer lets a test look at its type and elements
        // after the editor has finished with it.
        asked.emplace_back(orvo::P<COperation>(operation), undoing, redoing);
        return allow;
    }
    void addElementMenuItems(wxMenu*) override {}
    void onEditorSelectionChanged() override { ++selectionChanges; }
    // One entry for each reported end of a search, so the size of `finished` is how the tests
    // count ends.
    void onCutDetectionFinished(double time) override { finished.push_back(time); }

    // Tests switch this to false around one step and back again; while it is false every operation
    // is refused, undo included.
    bool allow = true;
    int paints = 0;
    int selectionChanges = 0;
    std::vector<std::tuple<orvo::P<COperation>, bool, bool>> asked;
    std::vector<double> finished;
};

// A shown frame with the panel in it. The panel and the frame's handler keep hold of the bridge
// and of this object, so the Bridge has to be declared before the PanelWindow and thus outlives
// it.
struct PanelWindow {
    explicit PanelWindow(Bridge& bridge)
    {
        // The panel's resource and the skin's pictures, as the program has them.
        static const bool loaded = halv::getApp()->loadXrc();
        // The static makes the load happen once per process, but its result is checked for every
        // window.
        EXPECT_TRUE(loaded);
        halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
        // The frame's fixed size decides the editor's size and with it every pixel that `at`
        // computes.
        frame = new wxFrame(nullptr, wxID_ANY, "panel", wxDefaultPosition, wxSize(640, 420));
        panel = new halv::CSlideshowVideoEditorPanelEditor(frame, &bridge);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // The window needs some rounds of event handling to be laid out and painted before a test
        // reads its transform or grabs its pixels.
        testsupport::letToolkitWork(5);
        // The constructor's bridge does not cover the cut search; its end is reported through this
        // separate listener, which the same Bridge object also implements.
        panel->setCutDetectorFinishListener(&bridge);
        // The screen buttons' clicks go to the parent, as to the main frame.
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            // Each click's id is kept, but only New text is acted on. The panel does not add the
            // text by itself on a click: it tells its parent, and the parent calls back into
            // newText().
            commands.push_back(event.GetId());
            if (event.GetId() == halv::CSlideshowVideoEditorPanelEditor::kIdNewText) {
                panel->newText();
            }
        });
    }
    ~PanelWindow()
    {
        // Destroying the frame destroys the child windows with it. wxWidgets puts off the deletion
        // of a top-level window until the event loop is idle, so the toolkit has to work
        // afterwards.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // The window pixel of a point of the preview rectangle.
    wxPoint at(double x, double y) const
    {
        // The transform is read anew on each call, so a point stays right after a layout change.
        // It reaches through `panel`, so it must not be called once the panel is destroyed.
        const graphics::CDoublePoint p = graphics::CTransformMatrix::transformPoint(
            panel->getEditor()->getTransform(), graphics::CDoublePoint(x, y));
        return wxPoint(int(p.x), int(p.y));
    }

    wxFrame* frame;
    halv::CSlideshowVideoEditorPanelEditor* panel;
    // Command ids in the order in which their clicks reached the frame.
    std::vector<int> commands;
};

using editorpaneltest::screenButton;

orvo::P<graphics::CGraphicDocument> overlayWithText(const wxString& text, const graphics::CDoubleRect& area)
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    static_cast<graphics::CGraphicText*>(element.get())->setText(text, true);
    // The box is 80 % wide and 40 % high around the middle, so it covers 10 % to 90 % of the width
    // and 30 % to 70 % of the height. The pixel comparison of the overlay check uses the same
    // fractions; change both together.
    element->setSize(area.width * 0.8, area.height * 0.4);
    // The middle is taken from width and height alone, which is the area's own middle when the
    // area begins at the origin.
    element->setCenter(area.width / 2, area.height / 2);
    document->addElement(element);
    return document;
}

// Both images must contain the area, since pixels are read without a size check here.
int differingPixels(const wxImage& a, const wxImage& b, const wxRect& area)
{
    int count = 0;
    for (int y = area.y; y < area.GetBottom(); ++y) {
        for (int x = area.x; x < area.GetRight(); ++x) {
            // The comparison gives 0 or 1, so a pixel counts once however many of its channels
            // differ.
            count += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                     a.GetBlue(x, y) != b.GetBlue(x, y);
        }
    }
    return count;
}

// Runs as a child process role: the return value becomes the exit code, and a step without which
// the rest makes no sense returns 1 at once.
int checkFrameAndOverlay()
{
    testsupport::TempDir dir;
    const graphics::CDoubleRect area = halv::getApp()->getPreviewRectangle();
    Bridge bridge;
    PanelWindow w(bridge);
    halv::CSlideshowVideoEditorPanelEditor* panel = w.panel;

    const wxString red = writePicture(dir, "red.png", 220, 0, 0);
    const wxString blue = writePicture(dir, "blue.png", 0, 0, 230);
    // The two items overlap from 4 to 5, so position 4.5 lies halfway through the transition and
    // both pictures are on screen.
    panel->setCurrentItems({pictureItem(red, 0, 5), pictureItem(blue, 4, 9)});
    panel->setPosition(4.5);
    EXPECT_EQ(panel->getPosition(), 4.5);
    EXPECT_EQ(panel->getCurrentItems().size(), 2u);
    // The picture below the document; above it only the editor's handles.
    int below = 0;
    // A negative level puts a layer under the document. Exactly one such layer is expected
    // although two items are shown, because both go into one rendered picture.
    for (std::int32_t i = 0; i < panel->getView()->getLayerCount(); ++i) {
        below += panel->getView()->getLayer(i).level < 0;
    }
    EXPECT_EQ(below, 1) << "the picture below the document";

    const wxImage plain = testsupport::grabWindow(panel->getEditor());
    // Without a valid image the pixel reads below would be meaningless, so the check ends here.
    if (!plain.IsOk()) {
        ADD_FAILURE() << "no grab";
        return 1;
    }
    // The transition's split: the first picture below the diagonal, the
    // second above it.
    const wxPoint lowerLeft = w.at(area.x + 10, area.y + area.height - 8);
    // Both points lie close to opposite corners, far from the diagonal where the pictures meet,
    // yet a few units inside so that the edge does not blend in.
    const wxPoint upperRight = w.at(area.x + area.width - 10, area.y + 8);
    // The sources are 220 red and 230 blue. The limits 180 and 40 leave room for scaling and
    // colour conversion but still tell the two pictures apart.
    EXPECT_GT(plain.GetRed(lowerLeft.x, lowerLeft.y), 180);
    EXPECT_LT(plain.GetBlue(lowerLeft.x, lowerLeft.y), 40);
    EXPECT_GT(plain.GetBlue(upperRight.x, upperRight.y), 180);
    EXPECT_LT(plain.GetRed(upperRight.x, upperRight.y), 40);
    EXPECT_GE(bridge.paints, 1) << "the frame's overlay painter ran";

    // The overlay document over the picture.
    orvo::P<graphics::CGraphicDocument> overlay = overlayWithText("Overlay", area);
    // `plain` was grabbed before this call, so any difference from the next grab comes from the
    // document.
    panel->showDocument(overlay.get());
    EXPECT_EQ(panel->getOverlayDocument(), overlay.get());
    EXPECT_EQ(overlay->getContentBox(), area);
    testsupport::saveScreenshot(w.frame, testsupport::testOutputFolder(), "tools_editor_panel.png");
    const wxImage withText = testsupport::grabWindow(panel->getEditor());
    const wxPoint from = w.at(area.x + area.width * 0.1, area.y + area.height * 0.3);
    const wxPoint to = w.at(area.x + area.width * 0.9, area.y + area.height * 0.7);
    // Built from two opposite corners, which is the text element's box in window pixels.
    const wxRect textArea(from, to);
    EXPECT_GT(differingPixels(plain, withText, textArea), 50) << "the text is drawn";
    // The lower left point lies below the 70 % mark where the text box ends, so the overlay must
    // leave it untouched.
    EXPECT_EQ(differingPixels(plain, withText, wxRect(lowerLeft, wxSize(3, 3))), 0) << "outside it nothing";

    // No items: neither picture nor overlay.
    panel->setCurrentItems({});
    // No new position is set after emptying the items, so the redraw is asked for explicitly
    // before the layers are examined.
    panel->update();
    for (std::int32_t i = 0; i < panel->getView()->getLayerCount(); ++i) {
        // Zero is ruled out as well as negative levels, so nothing at or below the document's
        // level may remain.
        EXPECT_GT(panel->getView()->getLayer(i).level, 0) << "only the editor's handles stay";
        EXPECT_FALSE(panel->getView()->getLayer(i).screenControls) << "no screen buttons";
    }
    // The document itself must still exist, as it is dereferenced here; it is merely without
    // elements.
    EXPECT_EQ(panel->getOverlayDocument()->getElementCount(), 0);

    // runRole waits for this exact word. It is printed even when expectations failed, so it only
    // shows that the check got to its end; the exit code tells whether it passed.
    std::printf("drawn\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// The text editor that New text opens is confirmed as it is.
struct ConfirmingDialogs : graphics::components::IDialogRunner {
    // The runner is a single global setting. The object has to live as long as dialogs may open,
    // and two of them must not overlap, because the destructor resets the setting to null and not
    // to the previous runner.
    ConfirmingDialogs() { graphics::components::setDialogRunner(this); }
    ~ConfirmingDialogs() override { graphics::components::setDialogRunner(nullptr); }
    // Answers OK without showing the window, so the child process is not left waiting for a user.
    int runModal(wxTopLevelWindow*) override { return wxID_OK; }
};

int checkNewTextAndSelection()
{
    ConfirmingDialogs confirming;
    testsupport::TempDir dir;
    // The subtitle items draw over the skin's pictures.
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    Bridge bridge;
    PanelWindow w(bridge);
    halv::CSlideshowVideoEditorPanelEditor* panel = w.panel;
    // The screen buttons come into being only with a picture, so an item and a position are needed
    // before New text can be clicked.
    panel->setCurrentItems({pictureItem(writePicture(dir, "green.png", 0, 200, 0), 0, 10)});
    panel->setPosition(3.0);

    // New text through its screen button: the parent gets 6203 and asks for
    // the element; one new-element operation with a text element, asked of
    // the frame before it runs.
    graphics::components::CGraphicScreenButton* button =
        screenButton(panel, halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    if (!button) {
        ADD_FAILURE() << "no New text button";
        return 1;
    }
    EXPECT_EQ(button->getText(), "New text");
    // The click runs through at once: the frame's handler gets the id and calls newText(), which
    // asks the bridge. The results can therefore be checked without letting the toolkit work.
    button->fireClicked(panel->getEditor(), 0);
    EXPECT_EQ(w.commands, std::vector<int>{halv::CSlideshowVideoEditorPanelEditor::kIdNewText});
    if (bridge.asked.size() != 1u) {
        ADD_FAILURE() << "asked " << bridge.asked.size() << " times";
        return 1;
    }
    // These names refer into the `asked` vector, and the next request may move its contents. Do
    // not use them after the undo below; `added` and `text` point to the objects themselves.
    const auto& [operation, undoing, redoing] = bridge.asked[0];
    EXPECT_FALSE(undoing);
    EXPECT_FALSE(redoing);
    EXPECT_EQ(operation->getType(), graphics::components::kOperationNewElement);
    auto* added = dynamic_cast<graphics::components::COperationElement*>(operation.get());
    if (!added || added->getElementCount() != 1) {
        ADD_FAILURE() << "no element in the operation";
        return 1;
    }
    // A counted pointer, because the element is looked at again after it left the operation's
    // hands.
    orvo::P<graphics::CGraphicElement> text = added->getElement(0);
    EXPECT_EQ(text->getType(), graphics::kTypeText);
    // showDocument is not called in this check, so the document has to be there simply because a
    // text was added.
    graphics::CGraphicDocument* overlay = panel->getOverlayDocument();
    if (!overlay) {
        ADD_FAILURE() << "no overlay document";
        return 1;
    }
    EXPECT_EQ(overlay->getElementCount(), 1);
    EXPECT_EQ(overlay->indexOf(text.get()), 0);
    // A host's insert takes the first free point of the insert diagonal.
    EXPECT_EQ(text->getCenter(), graphics::CDoublePoint(60, 35));
    // A new element is selected right away, which is why later steps clear the selection before
    // they test selecting.
    EXPECT_EQ(panel->getSelectionCount(), 1);
    EXPECT_EQ(panel->getPosition(), 3.0) << "the frame places the title at the panel's position";

    // Undo goes through the frame as well; a refusal keeps the element.
    bridge.allow = false;
    // The refused undo must also stay in the history, since the same undo has to succeed once it
    // is allowed.
    panel->getEditor()->undo();
    EXPECT_EQ(overlay->getElementCount(), 1);
    bridge.allow = true;
    panel->getEditor()->undo();
    EXPECT_EQ(overlay->getElementCount(), 0);
    // The second value of a record is the undoing flag; the last record is the undo that was
    // allowed.
    EXPECT_EQ(std::get<1>(bridge.asked.back()), true);

    // A refused New text adds nothing and gives no element.
    bridge.allow = false;
    // On a refusal newText() returns a null pointer, so callers have to test its result.
    EXPECT_FALSE(panel->newText());
    EXPECT_EQ(overlay->getElementCount(), 0);
    bridge.allow = true;

    // Subtitle owners of selected elements.
    orvo::P<graphics::CGraphicDocument> titleDocument = graphics::CGraphicDocument::create();
    orvo::P<halv::CTrackListBoxSubtitleItem> subtitle(
        new halv::CTrackListBoxSubtitleItem(nullptr, nullptr, titleDocument.get(), 0, 5), orvo::takeOver);
    orvo::P<graphics::CGraphicElement> owned = panel->newText();
    if (!owned) {
        ADD_FAILURE() << "no text";
        return 1;
    }
    // The user object is the only link from an element to its subtitle item; selecting and marking
    // by subtitle both go through it.
    owned->setUserObject(subtitle.get());
    panel->clearSelection();
    EXPECT_EQ(panel->getSelectionCount(), 0);
    panel->selectSubtitle(subtitle.get());
    EXPECT_EQ(panel->getSelectionCount(), 1);
    // The result is the number of subtitles marked, here the one owner of the one selected
    // element.
    EXPECT_EQ(panel->markSelectedSubtitles(), 1);
    EXPECT_TRUE(subtitle->isEditorSelected());
    EXPECT_EQ(panel->getSelectedSubtitle(0), subtitle);
    // Serves only as an owner of the wrong type; the file it names is not created.
    orvo::P<halv::CDynamicRowListBoxRowItem> stranger = pictureItem(wxString("other.png"), 0, 1);
    owned->setUserObject(stranger.get());
    // An owner of another type is an error and is thrown, whereas an element without an owner,
    // tested just after, gives a null pointer.
    EXPECT_THROW(panel->getSelectedSubtitle(0), orvo::CCastError);
    EXPECT_THROW(panel->markSelectedSubtitles(), orvo::CCastError);
    owned->setUserObject(nullptr);
    EXPECT_FALSE(panel->getSelectedSubtitle(0));

    // No search without a clip: nothing starts, nothing ends.
    panel->findNextCut();
    panel->findPreviousCut();
    EXPECT_FALSE(panel->isSearching());
    EXPECT_TRUE(bridge.finished.empty());
    EXPECT_NE(panel->getEditor()->getStatusText(), "img[KEY_ESC] to abort");
    // Negative positions are raised to 0.
    panel->setPosition(-1);
    EXPECT_EQ(panel->getPosition(), 0);

    std::printf("edited\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

int checkScreenButtonsAndSetUp()
{
    ConfirmingDialogs confirming;
    testsupport::TempDir dir;
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    Bridge bridge;
    PanelWindow w(bridge);
    halv::CSlideshowVideoEditorPanelEditor* panel = w.panel;
    graphics::components::CEditor* editor = panel->getEditor();

    // The editor's set-up: rulers of size 10 without labels in the skin's
    // colours, the view flags, the gradient and the sizer of "BitmapPanel".
    const orvo::P<halv::CSkinManager>& skin = halv::getSkinManager();
    EXPECT_TRUE(editor->getShowRulers());
    // The parameters may be null, so their absence is reported as a failure and the remaining
    // checks still run.
    if (graphics::components::CRulerParam* rulers = editor->getRulerParam()) {
        EXPECT_EQ(rulers->getSize(), 10);
        EXPECT_FALSE(rulers->getShowLabels());
        EXPECT_EQ(rulers->getFillColour(), skin->getColour(halv::kSkinEditorRulerLine));
        EXPECT_EQ(rulers->getTextColour(), skin->getColour(halv::kSkinEditorRulerText));
    } else {
        ADD_FAILURE() << "no ruler parameters";
    }
    EXPECT_FALSE(editor->hasViewFlag(0x18002));
    EXPECT_TRUE(editor->hasViewFlag(0x20000000));
    EXPECT_EQ(editor->getBackground().start, skin->getColour(halv::kSkinEditorGradientFrom));
    EXPECT_EQ(editor->getBackground().end, skin->getColour(halv::kSkinEditorGradientTo));
    // wxWidgets looks through the panel's descendants by window name, so the name in the panel's
    // resource has to stay the same.
    wxWindow* bitmapPanel = panel->FindWindow("BitmapPanel");
    if (!bitmapPanel || !bitmapPanel->GetSizer()) {
        ADD_FAILURE() << "no BitmapPanel with a sizer";
        return 1;
    }
    auto* box = dynamic_cast<wxBoxSizer*>(bitmapPanel->GetSizer());
    EXPECT_TRUE(box && box->GetOrientation() == wxHORIZONTAL);
    // GetItem gives null when the editor is not in this sizer. In a horizontal sizer proportion 1
    // takes the spare width and wxEXPAND the full height, so together they make the editor fill
    // the panel.
    wxSizerItem* item = bitmapPanel->GetSizer()->GetItem(editor);
    EXPECT_TRUE(item && item->GetProportion() == 1 && (item->GetFlag() & wxEXPAND));
    EXPECT_EQ(editor->GetParent(), bitmapPanel);

    // No picture yet, no screen controls; asked before they exist, the
    // answers are kept.
    EXPECT_EQ(panel->getScreenControls(), nullptr);
    // Setting the value must be harmless while there is no button to show or hide.
    panel->setTransitionValue(0);
    EXPECT_FALSE(panel->isTransitionButtonShown());
    panel->setCurrentItems({pictureItem(writePicture(dir, "grey.png", 120, 120, 120), 0, 10)});
    panel->setPosition(1.0);
    graphics::components::CGraphicScreenControls* controls = panel->getScreenControls();
    // The count is settled before the loop, which reads six controls by index.
    if (!controls || controls->getElementCount() != 6) {
        ADD_FAILURE() << "six screen buttons";
        return 1;
    }
    // The rows stand in the order of the controls, because the loop compares control i with row i;
    // reordering the buttons means reordering this table.
    struct Expected {
        int id;
        int style;
        std::int32_t anchor;
        const char* text;
    } const expected[] = {
        {6212, 0, 20, ""},         {6213, 0, 20, ""},         {6203, 3, 5, "New text"},
        {6204, 3, 5, "New image"}, {6205, 3, 5, "New shape"}, {6215, 0, 6, "Change Transition"},
    };
    for (std::int32_t i = 0; i < 6; ++i) {
        auto* button =
            dynamic_cast<graphics::components::CGraphicScreenButton*>(controls->getControl(i).get());
        if (!button) {
            ADD_FAILURE() << "no button at " << i;
            return 1;
        }
        EXPECT_EQ(button->getCommandId(), expected[i].id) << i;
        EXPECT_EQ(button->getStyle(), expected[i].style) << i;
        EXPECT_EQ(button->getAnchor(), expected[i].anchor) << i;
        EXPECT_EQ(button->getText(), expected[i].text) << i;
        // This target is why PanelWindow can collect the clicks with a handler on its frame.
        EXPECT_EQ(button->getEventTarget(), w.frame) << "the panel's parent gets the clicks";
        if (expected[i].style == 3) {
            EXPECT_EQ(button->getSize().width, 80);
            EXPECT_EQ(button->getLayout(), graphics::components::CGraphicScreenButton::kLayoutStacked);
            EXPECT_EQ(button->getBackground().start, skin->getColour(halv::kSkinEditorGradientFrom));
        }
    }
    const auto* newText = screenButton(panel, 6203);
    const auto* newImage = screenButton(panel, 6204);
    EXPECT_EQ(newText->getTopLeft(), graphics::CDoublePoint(4, 4));
    // The buttons are stacked with a gap of 5 below a top margin of 4: if New text were 60 high,
    // New image would begin at 4 + 60 + 5 = 69.
    EXPECT_DOUBLE_EQ(newImage->getTopLeft().y, 4 + newText->getSize().height + 5);
    EXPECT_TRUE(screenButton(panel, 6215)->getSecondBitmap());
    EXPECT_FALSE(screenButton(panel, 6212)->isVisible()) << "rotate buttons wait for the frame";
    EXPECT_FALSE(panel->isTransitionButtonShown()) << "hidden at first";
    // Taken while the transition button is hidden, as the reference for the two calls that must
    // leave the window unchanged.
    const wxImage before = testsupport::grabWindow(editor);

    // showThirdScreenControl changes nothing on screen.
    EXPECT_EQ(panel->showThirdScreenControl(true), 0);
    EXPECT_EQ(panel->showThirdScreenControl(false), 0);
    const wxImage same = testsupport::grabWindow(editor);
    EXPECT_EQ(differingPixels(before, same, wxRect(before.GetSize())), 0);

    // Over a transition: the button shows, its popup point lies under it.
    panel->setTransitionValue(7);
    // The transition button needs a value other than 0, whereas the rotate buttons, hidden until
    // now, show through this call.
    panel->showScreenButtons(true);
    EXPECT_TRUE(panel->isTransitionButtonShown());
    EXPECT_TRUE(screenButton(panel, 6212)->isVisible());
    testsupport::saveScreenshot(w.frame, testsupport::testOutputFolder(), "tools_editor_panel_buttons.png");
    // Origin and size are in the editor's own pixels. The popup belongs at the button's lower left
    // corner, so the height is added to y and x stays.
    const graphics::CDoublePoint origin = editor->getScreenControlOrigin(panel->getChangeTransitionButton());
    const graphics::CDoubleSize size = editor->measureScreenControl(panel->getChangeTransitionButton());
    const wxPoint expectedPopup =
        panel->ScreenToClient(editor->ClientToScreen(wxPoint(int(origin.x), int(origin.y + size.height))));
    EXPECT_EQ(panel->getPopupPosition(), expectedPopup);
    EXPECT_GT(origin.x, editor->GetClientSize().x / 2) << "at the top-right corner";
    panel->setTransitionValue(0);
    EXPECT_FALSE(panel->isTransitionButtonShown());

    // A subtitle that owns no element selects nothing.
    orvo::P<graphics::CGraphicDocument> titleDocument = graphics::CGraphicDocument::create();
    orvo::P<halv::CTrackListBoxSubtitleItem> subtitle(
        new halv::CTrackListBoxSubtitleItem(nullptr, nullptr, titleDocument.get(), 0, 5), orvo::takeOver);
    // Puts an element without an owner into the document, so that there is something a wrong match
    // could select.
    panel->newText();
    panel->clearSelection();
    panel->selectSubtitle(subtitle.get());
    EXPECT_EQ(panel->getSelectionCount(), 0);
    std::printf("buttons\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// A clip of the show: [start, start + length) of the show from offset on.
orvo::P<halv::CTrackListBoxVideoClipItem> clipItem(const std::string& path, double start, double length,
                                                   double offset)
{
    orvo::P<halv::CTrackListBoxVideoClipItem> clip(
        new halv::CTrackListBoxVideoClipItem(nullptr, nullptr, wxFileName(wxString::FromUTF8(path)), start,
                                             start + length),
        orvo::takeOver);
    // The offset is the file time at the clip's beginning, so file time = show time - start +
    // offset. With start 10 and offset 3, show time 12 is file time 5, and file time 8 is show
    // time 15.
    clip->setStartTime(offset);
    return clip;
}

// Lets the toolkit work until the condition holds or about a minute passed.
template <class Condition> bool workUntil(Condition condition)
{
    // 3000 rounds of at least 20 ms make 60 seconds. The condition is tested before each wait, so
    // one that already holds costs no time.
    for (int round = 0; round < 3000 && !condition(); ++round) {
        testsupport::letToolkitWork(1);
        wxMilliSleep(20);
    }
    // Asked once more, so that a condition met in the last round still counts. It may thus be
    // called again after it held and must not have side effects.
    return condition();
}

int checkCutSearch()
{
    // Declared before the window, so the folder outlives the panel and a search thread that may
    // still be reading from it.
    testsupport::TempDir dir;
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    const std::string scenes = dir.file("scenes.mp4");
    const std::string steady = dir.file("steady.mp4");
    std::string error;
    // Scenes of 8 and 4 seconds put the one cut at 8 and the end at 12. The steady clip has 60
    // seconds to search through, long enough to interrupt a search while it runs.
    if (!cutclips::makeScenes(scenes, {8, 4}, 160, 90, false, &error) ||
        !cutclips::makeSteady(steady, 60, 160, 90, &error)) {
        ADD_FAILURE() << error;
        return 1;
    }
    Bridge bridge;
    PanelWindow w(bridge);
    halv::CSlideshowVideoEditorPanelEditor* panel = w.panel;

    // Show 10 s, offset 3 s: from show 12 s the file is searched from 5 s,
    // and its cut at 8 s is the show's 15 s.
    panel->setCurrentItems({clipItem(scenes, 10, 9, 3)});
    panel->setPosition(12);
    panel->findNextCut();
    // The search counts as running as soon as findNextCut returns, before the toolkit has handled
    // any event.
    EXPECT_TRUE(panel->isSearching());
    EXPECT_TRUE(panel->getEditor()->getShowStatusLine());
    EXPECT_TRUE(panel->getEditor()->getStatusText().Contains("img[KEY_ESC]"));
    EXPECT_TRUE(panel->getEditor()->getStatusText().EndsWith(" to abort"));
    // The end arrives while the toolkit works, so simply sleeping here would not let it through.
    EXPECT_TRUE(workUntil([&] { return !bridge.finished.empty(); }));
    if (bridge.finished.size() != 1) {
        ADD_FAILURE() << "one end of the search";
        return 1;
    }
    // Pictures are 0.04 s apart, so a tolerance of 0.02 admits the picture at 15.00 but not its
    // neighbours at 14.96 and 15.04.
    EXPECT_NEAR(bridge.finished[0], 15.0, 0.02);
    EXPECT_NEAR(panel->getPosition(), bridge.finished[0], 1e-9);
    EXPECT_FALSE(panel->getEditor()->getShowStatusLine());
    // And back from show 17 s (file 10 s): the last picture before the cut.
    panel->setPosition(17);
    panel->findPreviousCut();
    // `finished` is not emptied between searches, so the second search is over when it holds two
    // entries.
    EXPECT_TRUE(workUntil([&] { return bridge.finished.size() == 2; }));
    // Searching backwards stops one picture ahead of the cut, at 15.0 - 0.04 = 14.96, and not on
    // the cut itself.
    EXPECT_NEAR(panel->getPosition(), 15.0 - 0.04, 0.02);

    // Two ticks without a new picture show the same picture twice; it stays
    // until setPosition drops it.
    wxImage progress(50, 28);
    progress.SetRGB(wxRect(0, 0, 50, 28), 250, 10, 10);
    // Called directly with no search running, so that the test decides when a progress picture
    // comes in.
    panel->onCutDetectionProgress(nullptr, 1.0, progress);
    // The timer is not started. It only lends its id to the events made by hand, which fixes the
    // number of ticks at two.
    wxTimer ticker(panel, halv::CVideoEditorPanel::kIdTimer);
    for (int tick = 0; tick < 2; ++tick) {
        wxTimerEvent event(ticker);
        // The event is handled before this call returns, so the state can be checked at once.
        panel->GetEventHandler()->ProcessEvent(event);
        EXPECT_TRUE(panel->hasPendingPicture()) << tick;
        const wxImage shown = testsupport::grabWindow(panel->getEditor());
        const wxPoint centre = w.at(80, halv::getApp()->getPreviewRectangle().height / 2);
        EXPECT_GT(shown.GetRed(centre.x, centre.y), 200) << tick;
        EXPECT_LT(shown.GetGreen(centre.x, centre.y), 60) << tick;
    }
    panel->setPosition(3);
    EXPECT_FALSE(panel->hasPendingPicture());

    // A long search: its progress pictures pass, a second request is
    // refused, and Escape brings the panel back to where it started.
    panel->setCurrentItems({clipItem(steady, 0, 60, 0)});
    panel->setPosition(1.0);
    // Earlier searches have left their entries, so the ends of this one are counted from here.
    const std::size_t ended = bridge.finished.size();
    panel->findNextCut();
    // A progress picture shows that the thread is really at work, so the next request meets a
    // running search.
    EXPECT_TRUE(workUntil([&] { return panel->hasPendingPicture(); }));
    panel->findNextCut();
    panel->abortCutSearch();
    // The progress picture goes at once, while the thread may take longer to stop; hence the wait
    // that follows.
    EXPECT_FALSE(panel->hasPendingPicture());
    EXPECT_TRUE(workUntil([&] { return bridge.finished.size() > ended && !panel->isSearching(); }));
    // Gives a second end time to arrive, which would show that the refused request had started a
    // search after all.
    testsupport::letToolkitWork(10);
    EXPECT_EQ(bridge.finished.size(), ended + 1) << "one thread, one end";
    EXPECT_DOUBLE_EQ(panel->getPosition(), 1.0);

    // An error on the thread (the file went away): not found, nothing
    // posted, the status line stays until the next setPosition.
    const std::string doomed = dir.file("doomed.mp4");
    if (!cutclips::makeScenes(doomed, {2, 2}, 160, 90, false, &error)) {
        ADD_FAILURE() << error;
        return 1;
    }
    panel->setCurrentItems({clipItem(doomed, 0, 4, 0)});
    panel->setPosition(0.5);
    // Removed after the position was set and before the search begins, so it is the search that
    // finds the file gone.
    std::remove(doomed.c_str());
    const std::size_t before = bridge.finished.size();
    panel->findNextCut();
    // A search that fails does not call the finish listener, so waiting for a new entry in
    // `finished` would run into the time limit.
    EXPECT_TRUE(workUntil([&] { return !panel->isSearching(); }));
    testsupport::letToolkitWork(10);
    EXPECT_EQ(bridge.finished.size(), before);
    // A search that ends normally hides the status line; after an error it stays on.
    EXPECT_TRUE(panel->getEditor()->getShowStatusLine());
    // Rendering the missing file fails too: the view stays as it is.
    panel->abortCutSearch();
    panel->setPosition(0.5);

    // Destroyed during a search: the panel aborts and waits for the thread.
    panel->setCurrentItems({clipItem(steady, 0, 60, 0)});
    panel->findNextCut();
    // Makes sure the thread is running when the panel goes, as otherwise its destructor would have
    // nothing to wait for.
    EXPECT_TRUE(workUntil([&] { return panel->hasPendingPicture(); }));
    // A child window is deleted at once, so `panel` and `w.panel` are invalid from here on. The
    // destructor of PanelWindow touches only the frame, which no longer has this child.
    panel->Destroy();
    testsupport::letToolkitWork(5);
    std::printf("searched\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// Runs the role in a child process with private user folders; it prints the
// line when it got through.
void runRole(const char* role, const char* line)
{
    // Made before the child so that the child starts with the private folders, and kept until it
    // has ended.
    testsupport::ScopedUserFolders environment;
    testsupport::ChildOptions options;
    // Without the pipe there would be no output for readLine to read.
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role(role, {}, options);
    EXPECT_EQ(child.readLine(), line);
    // The exit code is 0 only when the check reached its end with no failed expectation, so a
    // failure inside the child also fails the test here.
    EXPECT_EQ(child.wait(), 0);
}

} // namespace

// The role's name has to match the string that the test passes to runRole.
TESTSUPPORT_CHILD_ROLE(panelButtons)
{
    return checkScreenButtonsAndSetUp();
}

TESTSUPPORT_CHILD_ROLE(panelSearch)
{
    return checkCutSearch();
}

TESTSUPPORT_CHILD_ROLE(panelFrame)
{
    return checkFrameAndOverlay();
}

TESTSUPPORT_CHILD_ROLE(panelEditing)
{
    return checkNewTextAndSelection();
}

TEST(EditorPanel, DrawsTheFrameOfTwoPicturesAndTheOverlay)
{
    runRole("panelFrame", "drawn");
}

TEST(EditorPanel, NewTextRunsThroughTheEditorAndTheSelectionFindsItsSubtitle)
{
    runRole("panelEditing", "edited");
}

TEST(EditorPanel, ScreenButtonsRulersFlagsAndSizerOfTheSlideshowPanel)
{
    runRole("panelButtons", "buttons");
}

TEST(EditorPanel, CutSearchMapsShowAndFileTimesAbortsRefusesAndSurvivesErrors)
{
    // Asked before the child is started, so a machine without the tool skips the test and does not
    // fail it.
    if (!cutclips::haveFfmpeg()) {
        GTEST_SKIP() << "no ffmpeg to make the clips";
    }
    runRole("panelSearch", "searched");
}

// Records the target operations in their numbers, 1 to 9.
class RecordingTarget : public halv::IVideoEditorPanelEditorListenerBridge {
public:
    void paintEditorOverlay(graphics::components::IView*, graphics::CPaintContext&) override
    {
        // Each operation appends its own number, so `seen` shows both which operations were
        // reached and in what order.
        seen.push_back(1);
    }
    void onEditorElementAdded(graphics::CGraphicElement*) override { seen.push_back(2); }
    bool onEditorOperation(COperation*, bool, bool) override
    {
        seen.push_back(3);
        return true;
    }
    void onEditorAfterOperation(COperation*, bool, bool) override { seen.push_back(4); }
    orvo::P<COperation> createEditorEditOperation(graphics::CGraphicElement*, bool& handled) override
    {
        seen.push_back(5);
        // Both ways of answering are used, the reference and the return value, so the test can see
        // that the bridge passes each of them back.
        handled = true;
        return answer;
    }
    void appendEditorInsertMenuItems(wxMenu*) override { seen.push_back(6); }
    void addElementMenuItems(wxMenu*) override { seen.push_back(7); }
    void onEditorSelectionChanged() override { seen.push_back(8); }
    void onEditorFolderChosen(int, const wxFileName&) override { seen.push_back(9); }

    std::vector<int> seen;
    // Handed out by createEditorEditOperation; the test compares it with what the bridge returns.
    orvo::P<COperation> answer;
};

TEST(EditorPanelBridge, EachCallReachesTheTargetOperationOfTheTable)
{
    // Declared before the bridge, which gets only its address, so the target is still alive when
    // the bridge goes.
    RecordingTarget target;
    // An empty stack is enough, because only the identity of the object is compared.
    target.answer = orvo::createObject<graphics::components::COperationStack>("edit");
    auto bridge = orvo::createObject<halv::CVideoEditorPanelEditorListenerBridge>(&target);
    // The calls go through the listener interface, as the editor makes them; only paint is called
    // on the bridge itself.
    graphics::components::IEditorListener* listener = bridge.get();
    // Null arguments will do here and below, since the target only records and does not look at
    // them.
    graphics::CPaintContext context(nullptr, nullptr);
    bridge->paint(nullptr, context);
    listener->appendInsertMenuItems(nullptr);
    listener->appendContextMenuItems(nullptr);
    listener->onElementAdded(nullptr);
    EXPECT_TRUE(listener->onBeforeOperation(nullptr, false, false));
    listener->onAfterOperation(nullptr, false, false);
    bool handled = false;
    EXPECT_EQ(listener->createEditOperation(nullptr, handled), target.answer) << "its result is returned";
    EXPECT_TRUE(handled);
    listener->onSelectionChanged();
    // Has no counterpart in the target: the expected list goes from 8 straight to 9.
    listener->onDragStarted();
    listener->onFolderChosen(0, wxFileName());
    // The numbers follow the order of the calls above, not of the operations. Each appears once,
    // so a call passed on twice, to the wrong operation or not at all changes the list.
    EXPECT_EQ(target.seen, (std::vector<int>{1, 6, 7, 2, 3, 4, 5, 8, 9}));
}
