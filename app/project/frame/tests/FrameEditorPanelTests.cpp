// The clip editor panel in the real main window under Xvfb: the frame's cut
// commands over a clip made with the FFmpeg tool (cuts at 3, 6 and 9 s of
// the file, a cut area 6.5-7.5 s, at show time 10 s from offset 1 s), the
// progress pictures and Escape during a long search, the New text screen
// button, the change-transition button over a transition, and an element
// of a foreign owner in the frame's selection handler.

#include "CutClips.h"
#include "DialogTestEnvironment.h"
#include "ScreenButtons.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/components/Editor.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using halv::CBrindeckFrame;
using halv::CVideoEditorPanel;

class Frame : public CBrindeckFrame {
public:
    using CBrindeckFrame::CBrindeckFrame;
    void onCutDetectionFinished(double time) override
    {
        ++finished;
        CBrindeckFrame::onCutDetectionFinished(time);
    }
    const wxString& getOverlayText() const { return m_overlayText; }
    int finished = 0;
};

class FrameEditorPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cutclips::haveFfmpeg()) {
            GTEST_SKIP() << "no ffmpeg to make the clips";
        }
        halv::getApp()->setAspectRatio(1);
        frame = projecttest::showMainFrame<Frame>(wxSize(1100, 760));
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            testsupport::letToolkitWork(5);
        }
    }

    halv::CSlideshowTrackListBox* list() const { return frame->getTrackList(); }
    halv::CSlideshowVideoEditorPanelEditor* panel() const { return frame->getEditorPanel(); }

    // A 10 s picture, then the clip from the offset with the cut areas.
    orvo::P<halv::CTrackListBoxVideoClipItem>
    addClipAfterPicture(const std::string& clipPath, double offset, double length,
                        const std::vector<std::pair<double, double>>& cuts)
    {
        wxImage picture(192, 108);
        picture.SetRGB(wxRect(0, 0, 192, 108), 30, 120, 60);
        const std::string picturePath = dir.file("picture.png");
        EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(picturePath), wxBITMAP_TYPE_PNG));
        list()->addPicture(wxFileName(wxString::FromUTF8(picturePath)), 10, -1);
        orvo::P<halv::CTrackListBoxVideoClipItem> clip =
            list()->addVideoClip(wxFileName(wxString::FromUTF8(clipPath)), offset, length, nullptr);
        EXPECT_TRUE(clip);
        if (clip) {
            clip->setCuts(cuts);
        }
        frame->updateItemCount();
        testsupport::letToolkitWork(5);
        return clip;
    }

    void command(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    template <class Condition> bool workUntil(Condition condition)
    {
        for (int round = 0; round < 3000 && !condition(); ++round) {
            testsupport::letToolkitWork(1);
            wxMilliSleep(20);
        }
        return condition();
    }

    testsupport::TempDir dir;
    Frame* frame = nullptr;
};

TEST_F(FrameEditorPanel, NextAndPreviousCutMoveThePanelAndTheTimelineOverTheClip)
{
    const std::string scenes = dir.file("scenes.mp4");
    std::string error;
    ASSERT_TRUE(cutclips::makeScenes(scenes, {3, 3, 3, 3}, 160, 90, false, &error)) << error;
    const auto clip = addClipAfterPicture(scenes, 1, 10, {{6.5, 7.5}});
    ASSERT_TRUE(clip);
    ASSERT_NEAR(clip->getStart(), 10, 1e-9);
    ASSERT_NEAR(clip->getStartTime(), 1, 1e-9);

    // From show 10.5 (file 1.5) to the file's 3.00 s, the show's 12.00 s.
    frame->showTime(10.5, false);
    command(CBrindeckFrame::kNextCutId);
    EXPECT_EQ(frame->getOverlayText(), "searching for next cut");
    EXPECT_FALSE(frame->getAutosaveTimer()->IsRunning());
    ASSERT_TRUE(workUntil([&] { return frame->finished == 1; }));
    EXPECT_NEAR(panel()->getPosition(), 12.0, 0.02);
    EXPECT_NEAR(list()->getMarkerTime(1), panel()->getPosition(), 1e-9);
    EXPECT_TRUE(frame->getOverlayText().empty());
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());

    // From show 16 (file 8, after the cut area) back: the area's begin -
    // 0.01, file 6.49, the show's 15.49.
    frame->showTime(16, false);
    command(CBrindeckFrame::kPreviousCutId);
    ASSERT_TRUE(workUntil([&] { return frame->finished == 2; }));
    EXPECT_NEAR(panel()->getPosition(), 15.49, 1e-6);
    EXPECT_NEAR(list()->getMarkerTime(1), 15.49, 1e-6);

    // Over the picture there is nothing to search: no text stays behind.
    frame->showTime(4, false);
    command(CBrindeckFrame::kNextCutId);
    EXPECT_FALSE(panel()->isSearching());
    EXPECT_TRUE(frame->getOverlayText().empty());
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
}

TEST_F(FrameEditorPanel, ProgressPicturesShowWhileSearchingAndEscapeReturnsToTheStart)
{
    const std::string steady = dir.file("steady.mp4");
    std::string error;
    ASSERT_TRUE(cutclips::makeSteady(steady, 60, 320, 180, &error)) << error;
    ASSERT_TRUE(addClipAfterPicture(steady, 0, 60, {}));
    frame->showTime(11, false);
    graphics::components::CEditor* editor = panel()->getEditor();
    auto pictureLayer = [&]() -> const graphics::CGraphicContainer* {
        for (std::int32_t i = 0; i < editor->getLayerCount(); ++i) {
            if (editor->getLayer(i).level == -1) {
                return editor->getLayer(i).container.get();
            }
        }
        return nullptr;
    };
    // Held, so the next picture's document cannot be made at its address.
    const orvo::P<graphics::CGraphicContainer> before(
        const_cast<graphics::CGraphicContainer*>(pictureLayer()));
    ASSERT_TRUE(before);

    // The search waits after its first progress picture until Escape has
    // been pressed, however fast it decodes.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool released = false;
    auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(gateLock);
            released = true;
        }
        gateChanged.notify_all();
    };
    CVideoEditorPanel::setProgressHook([&] {
        std::unique_lock<std::mutex> lock(gateLock);
        gateChanged.wait(lock, [&] { return released; });
    });
    struct HookScope {
        std::function<void()> release;
        ~HookScope()
        {
            release();
            CVideoEditorPanel::setProgressHook(nullptr);
        }
    } hookScope{release};

    command(CBrindeckFrame::kNextCutId);
    ASSERT_TRUE(panel()->isSearching());
    // A timer tick takes a progress picture into the view.
    EXPECT_TRUE(workUntil([&] { return pictureLayer() != before.get(); }));
    EXPECT_TRUE(editor->getShowStatusLine());
    EXPECT_EQ(editor->getStatusText().utf8_string(), "img[KEY_ESC] to abort");
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "editor_panel_search.png");

    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(frame);
    frame->ProcessWindowEvent(escape);
    release();
    ASSERT_TRUE(workUntil([&] { return frame->finished == 1; }));
    EXPECT_DOUBLE_EQ(panel()->getPosition(), 11.0);
    EXPECT_DOUBLE_EQ(list()->getMarkerTime(1), 11.0);
    EXPECT_FALSE(editor->getShowStatusLine());
}

TEST_F(FrameEditorPanel, ScreenButtonsAddATitleAndOpenTheTransitionMenu)
{
    const std::string scenes = dir.file("short.mp4");
    std::string error;
    ASSERT_TRUE(cutclips::makeScenes(scenes, {2, 2}, 160, 90, false, &error)) << error;
    ASSERT_TRUE(addClipAfterPicture(scenes, 0, 4, {}));
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    ASSERT_TRUE(plugins && plugins->getAnimationCount() > 0);
    auto* animation = orvo::dynamicCast<halv::CAnimationItem>(plugins->getAnimation(0).get());
    ASSERT_TRUE(animation);
    const orvo::P<halv::CTrackListBoxVideoTransitionItem> transition =
        list()->addTransitionItem(animation, 1);
    frame->retimeTrackList();
    testsupport::letToolkitWork(5);

    // New text: a selected text element owned by a new subtitle; the
    // preview does not start.
    frame->showTime(transition->getEnd() + 0.5, false);
    const int subtitles = list()->getSubtitleRow()->getItemCount();
    editorpaneltest::clickScreenButton(panel(), halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    testsupport::letToolkitWork(3);
    EXPECT_EQ(list()->getSubtitleRow()->getItemCount(), subtitles + 1);
    ASSERT_EQ(panel()->getSelectionCount(), 1);
    EXPECT_EQ(panel()->getEditor()->getSelectedElement(0)->getType(), graphics::kTypeText);
    EXPECT_TRUE(panel()->getSelectedSubtitle(0));
    EXPECT_FALSE(frame->getPreviewPanel()->isPlaying());
    EXPECT_FALSE(panel()->isTransitionButtonShown()) << "no transition there";

    // Over the transition its button shows; a click opens the frame's menu
    // at the popup point.
    frame->showTime((transition->getStart() + transition->getEnd()) / 2, false);
    EXPECT_TRUE(panel()->isTransitionButtonShown());
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "editor_panel_buttons.png");
    int menus = 0;
    panel()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menus;
        event.Skip();
    });
    // The menu's own loop runs until it closes; a timer closes it.
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
    });
    closer.Start(400, wxTIMER_ONE_SHOT);
    editorpaneltest::clickScreenButton(panel(), halv::CSlideshowVideoEditorPanelEditor::kIdChangeTransition);
    testsupport::letToolkitWork(5);
    EXPECT_EQ(menus, 1);
    const wxPoint popup = panel()->getPopupPosition();
    const wxSize size = panel()->GetClientSize();
    EXPECT_GT(popup.x, size.x / 2) << "under the top-right button";
    EXPECT_GT(popup.y, 0);
    EXPECT_LT(popup.y, size.y / 3);
}

TEST_F(FrameEditorPanel, AnElementOfAForeignOwnerInTheSelectionIsLoggedNotThrown)
{
    const std::string scenes = dir.file("owner.mp4");
    std::string error;
    ASSERT_TRUE(cutclips::makeScenes(scenes, {2, 2}, 160, 90, false, &error)) << error;
    const auto clip = addClipAfterPicture(scenes, 0, 4, {});
    ASSERT_TRUE(clip);
    frame->showTime(2, false);
    orvo::P<graphics::CGraphicElement> element = panel()->newText();
    ASSERT_TRUE(element);
    element->setUserObject(clip.get());
    // The editor's selection change reaches the frame's handler, which marks
    // the owners: no exception may reach wx.
    EXPECT_NO_THROW(frame->onEditorSelectionChanged());
    panel()->clearSelection();
    panel()->getEditor()->select(element.get());
    EXPECT_NO_THROW(frame->onEditorSelectionChanged());
    testsupport::letToolkitWork(3);
    EXPECT_TRUE(frame->IsShown()) << "the window lives";
    element->setUserObject(nullptr);
}

} // namespace
