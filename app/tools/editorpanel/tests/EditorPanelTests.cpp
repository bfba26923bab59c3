// The slideshow editor panel over real track items and the application
// object of the built data tree (its plug-in gives the output format and the
// preview rectangle), in a child process with a private environment.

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
#include "halv/VideoEditorPanel.h"
#include "orvo/Exceptions.h"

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
    const halv::OutputFormat output = halv::queryOutputFormat();
    wxImage image(output.width, output.height);
    image.SetRGB(wxRect(0, 0, output.width, output.height), r, g, b);
    const wxString path = wxString::FromUTF8((dir.path() / name).string());
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

orvo::P<halv::CDynamicRowListBoxRowItem> pictureItem(const wxString& path, double start, double end)
{
    return orvo::P<halv::CDynamicRowListBoxRowItem>(
        new halv::CTrackListBoxPictureItem(nullptr, nullptr, wxFileName(path), start, end), orvo::takeOver);
}

// Keeps what the panel asks; answers operations with `allow`.
class Bridge : public halv::IVideoEditorPanelEditorListenerBridge,
               public halv::IVideoCutDetectorFinishListener {
public:
    void paintEditorOverlay(graphics::components::IView*, graphics::CPaintContext&) override { ++paints; }
    bool onEditorOperation(COperation* operation, bool undoing, bool redoing) override
    {
        asked.emplace_back(orvo::P<COperation>(operation), undoing, redoing);
        return allow;
    }
    void addElementMenuItems(wxMenu*) override {}
    void onEditorSelectionChanged() override { ++selectionChanges; }
    void onCutDetectionFinished(double time) override { finished.push_back(time); }

    bool allow = true;
    int paints = 0;
    int selectionChanges = 0;
    std::vector<std::tuple<orvo::P<COperation>, bool, bool>> asked;
    std::vector<double> finished;
};

struct PanelWindow {
    explicit PanelWindow(Bridge& bridge)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "panel", wxDefaultPosition, wxSize(640, 420));
        panel = new halv::CSlideshowVideoEditorPanelEditor(frame, &bridge);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testsupport::letToolkitWork(5);
        panel->setCutDetectorFinishListener(&bridge);
    }
    ~PanelWindow()
    {
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // The window pixel of a point of the preview rectangle.
    wxPoint at(double x, double y) const
    {
        const graphics::CDoublePoint p = graphics::CTransformMatrix::transformPoint(
            panel->getEditor()->getTransform(), graphics::CDoublePoint(x, y));
        return wxPoint(int(p.x), int(p.y));
    }

    wxFrame* frame;
    halv::CSlideshowVideoEditorPanelEditor* panel;
};

orvo::P<graphics::CGraphicDocument> overlayWithText(const wxString& text, const graphics::CDoubleRect& area)
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    static_cast<graphics::CGraphicText*>(element.get())->setText(text, true);
    element->setSize(area.width * 0.8, area.height * 0.4);
    element->setCenter(area.width / 2, area.height / 2);
    document->addElement(element);
    return document;
}

int differingPixels(const wxImage& a, const wxImage& b, const wxRect& area)
{
    int count = 0;
    for (int y = area.y; y < area.GetBottom(); ++y) {
        for (int x = area.x; x < area.GetRight(); ++x) {
            count += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                     a.GetBlue(x, y) != b.GetBlue(x, y);
        }
    }
    return count;
}

int checkFrameAndOverlay()
{
    testsupport::TempDir dir;
    const graphics::CDoubleRect area = halv::getApp()->getPreviewRectangle();
    Bridge bridge;
    PanelWindow w(bridge);
    halv::CSlideshowVideoEditorPanelEditor* panel = w.panel;

    const wxString red = writePicture(dir, "red.png", 220, 0, 0);
    const wxString blue = writePicture(dir, "blue.png", 0, 0, 230);
    panel->setCurrentItems({pictureItem(red, 0, 5), pictureItem(blue, 4, 9)});
    panel->setPosition(4.5);
    EXPECT_EQ(panel->getPosition(), 4.5);
    EXPECT_EQ(panel->getCurrentItems().size(), 2u);
    // The picture below the document; above it only the editor's handles.
    int below = 0;
    for (std::int32_t i = 0; i < panel->getView()->getLayerCount(); ++i) {
        below += panel->getView()->getLayer(i).level < 0;
    }
    EXPECT_EQ(below, 1) << "the picture below the document";

    const wxImage plain = testsupport::grabWindow(panel->getEditor());
    if (!plain.IsOk()) {
        ADD_FAILURE() << "no grab";
        return 1;
    }
    // The transition's split: the first picture below the diagonal, the
    // second above it.
    const wxPoint lowerLeft = w.at(area.x + 10, area.y + area.height - 8);
    const wxPoint upperRight = w.at(area.x + area.width - 10, area.y + 8);
    EXPECT_GT(plain.GetRed(lowerLeft.x, lowerLeft.y), 180);
    EXPECT_LT(plain.GetBlue(lowerLeft.x, lowerLeft.y), 40);
    EXPECT_GT(plain.GetBlue(upperRight.x, upperRight.y), 180);
    EXPECT_LT(plain.GetRed(upperRight.x, upperRight.y), 40);
    EXPECT_GE(bridge.paints, 1) << "the frame's overlay painter ran";

    // The overlay document over the picture.
    orvo::P<graphics::CGraphicDocument> overlay = overlayWithText("Overlay", area);
    panel->showDocument(overlay.get());
    EXPECT_EQ(panel->getOverlayDocument(), overlay.get());
    EXPECT_EQ(overlay->getContentBox(), area);
    testsupport::saveScreenshot(w.frame, testsupport::testOutputFolder(), "tools_editor_panel.png");
    const wxImage withText = testsupport::grabWindow(panel->getEditor());
    const wxPoint from = w.at(area.x + area.width * 0.1, area.y + area.height * 0.3);
    const wxPoint to = w.at(area.x + area.width * 0.9, area.y + area.height * 0.7);
    const wxRect textArea(from, to);
    EXPECT_GT(differingPixels(plain, withText, textArea), 50) << "the text is drawn";
    EXPECT_EQ(differingPixels(plain, withText, wxRect(lowerLeft, wxSize(3, 3))), 0) << "outside it nothing";

    // No items: neither picture nor overlay.
    panel->setCurrentItems({});
    panel->update();
    for (std::int32_t i = 0; i < panel->getView()->getLayerCount(); ++i) {
        EXPECT_GT(panel->getView()->getLayer(i).level, 0) << "only the editor's handles stay";
    }
    EXPECT_EQ(panel->getOverlayDocument()->getElementCount(), 0);

    std::printf("drawn\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

int checkNewTextAndSelection()
{
    // The text editor that New text opens is confirmed as it is.
    struct Confirming : graphics::components::IDialogRunner {
        Confirming() { graphics::components::setDialogRunner(this); }
        ~Confirming() override { graphics::components::setDialogRunner(nullptr); }
        int runModal(wxTopLevelWindow*) override { return wxID_OK; }
    } confirming;
    testsupport::TempDir dir;
    // The subtitle items draw over the skin's pictures.
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    Bridge bridge;
    PanelWindow w(bridge);
    halv::CSlideshowVideoEditorPanelEditor* panel = w.panel;
    panel->setCurrentItems({pictureItem(writePicture(dir, "green.png", 0, 200, 0), 0, 10)});
    panel->setPosition(3.0);

    // New text through its button: one new-element operation with a text
    // element, asked of the frame before it runs.
    auto* button =
        dynamic_cast<wxButton*>(panel->FindWindow(halv::CSlideshowVideoEditorPanelEditor::kIdNewText));
    if (!button) {
        ADD_FAILURE() << "no New text button";
        return 1;
    }
    EXPECT_EQ(button->GetLabel(), "New text");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    if (bridge.asked.size() != 1u) {
        ADD_FAILURE() << "asked " << bridge.asked.size() << " times";
        return 1;
    }
    const auto& [operation, undoing, redoing] = bridge.asked[0];
    EXPECT_FALSE(undoing);
    EXPECT_FALSE(redoing);
    EXPECT_EQ(operation->getType(), graphics::components::kOperationNewElement);
    auto* added = dynamic_cast<graphics::components::COperationElement*>(operation.get());
    if (!added || added->getElementCount() != 1) {
        ADD_FAILURE() << "no element in the operation";
        return 1;
    }
    orvo::P<graphics::CGraphicElement> text = added->getElement(0);
    EXPECT_EQ(text->getType(), graphics::kTypeText);
    graphics::CGraphicDocument* overlay = panel->getOverlayDocument();
    if (!overlay) {
        ADD_FAILURE() << "no overlay document";
        return 1;
    }
    EXPECT_EQ(overlay->getElementCount(), 1);
    EXPECT_EQ(overlay->indexOf(text.get()), 0);
    // A host's insert takes the first free point of the insert diagonal.
    EXPECT_EQ(text->getCenter(), graphics::CDoublePoint(60, 35));
    EXPECT_EQ(panel->getSelectionCount(), 1);
    EXPECT_EQ(panel->getPosition(), 3.0) << "the frame places the title at the panel's position";

    // Undo goes through the frame as well; a refusal keeps the element.
    bridge.allow = false;
    panel->getEditor()->undo();
    EXPECT_EQ(overlay->getElementCount(), 1);
    bridge.allow = true;
    panel->getEditor()->undo();
    EXPECT_EQ(overlay->getElementCount(), 0);
    EXPECT_EQ(std::get<1>(bridge.asked.back()), true);

    // A refused New text adds nothing and gives no element.
    bridge.allow = false;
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
    owned->setUserObject(subtitle.get());
    panel->clearSelection();
    EXPECT_EQ(panel->getSelectionCount(), 0);
    panel->selectSubtitle(subtitle.get());
    EXPECT_EQ(panel->getSelectionCount(), 1);
    EXPECT_EQ(panel->markSelectedSubtitles(), 1);
    EXPECT_TRUE(subtitle->isEditorSelected());
    EXPECT_EQ(panel->getSelectedSubtitle(0), subtitle);
    orvo::P<halv::CDynamicRowListBoxRowItem> stranger = pictureItem(wxString("other.png"), 0, 1);
    owned->setUserObject(stranger.get());
    EXPECT_THROW(panel->getSelectedSubtitle(0), orvo::CCastError);
    EXPECT_THROW(panel->markSelectedSubtitles(), orvo::CCastError);
    owned->setUserObject(nullptr);
    EXPECT_FALSE(panel->getSelectedSubtitle(0));

    // The cut finder ends at once where it started; -1 stores 0.
    panel->findNextCut();
    panel->findPreviousCut();
    EXPECT_EQ(bridge.finished, (std::vector<double>{3.0, 3.0}));
    panel->setPosition(-1);
    EXPECT_EQ(panel->getPosition(), 0);

    // The transition control and the screen buttons.
    EXPECT_FALSE(panel->isTransitionControlShown());
    panel->setTransitionValue(3);
    EXPECT_TRUE(panel->isTransitionControlShown());
    panel->setTransitionIcon(nullptr);
    EXPECT_FALSE(panel->isTransitionControlShown());
    panel->showScreenButtons(true);
    EXPECT_TRUE(panel->areScreenButtonsShown());
    EXPECT_EQ(panel->showThirdScreenControl(true), 0);

    std::printf("edited\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

} // namespace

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
    testsupport::ScopedUserFolders environment;
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("panelFrame", {}, options);
    EXPECT_EQ(child.readLine(), "drawn");
    EXPECT_EQ(child.wait(), 0);
}

TEST(EditorPanel, NewTextRunsThroughTheEditorAndTheSelectionFindsItsSubtitle)
{
    testsupport::ScopedUserFolders environment;
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("panelEditing", {}, options);
    EXPECT_EQ(child.readLine(), "edited");
    EXPECT_EQ(child.wait(), 0);
}
