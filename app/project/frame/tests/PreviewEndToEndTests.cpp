// The preview end to end in the real main window under Xvfb: a project of
// three pictures and 20 s of a 440 Hz tone is loaded with the Load command,
// the pointer goes onto the preview and clicks its play button through the
// display server (XTest), the show plays with its sound, the track list's
// position marker follows, and the stop button silences it. The sound is
// read back from the null device's capture, which this program starts
// itself before any device opens.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"
#include "SoundCapture.h"

#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/XmlWriter.h"
#include "vantel/wx/preview/HoverImageControl.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using halv::CBrindeckFrame;
using namespace soundcapture;

const auto* const captureEnvironment =
    ::testing::AddGlobalTestEnvironment(new CaptureEnvironment("preview_mainframe_capture.wav"));

// Moves the pointer onto the control's middle and clicks it there.
void clickControl(vantel::wx::preview::CVideoPlayerPreviewPanel* panel,
                  vantel::wx::preview::IControl* control)
{
    const wxSize size = panel->GetClientSize();
    const int border = panel->getBorderWidth();
    const wxRect rect = dynamic_cast<vantel::wx::preview::CBaseControl*>(control)->controlRect(
        wxRect(0, 0, size.x - 2 * border, size.y - 2 * border));
    wxUIActionSimulator pointer;
    pointer.MouseMove(panel->ClientToScreen(rect.GetPosition() +
                                            wxPoint(rect.width / 2 + border, rect.height / 2 + border)));
    testsupport::letToolkitWork(5);
    pointer.MouseClick();
    testsupport::letToolkitWork(2);
}

TEST(PreviewEndToEnd, TheShowPlaysWithItsSoundInTheMainWindowAndStops)
{
    testsupport::TempDir dir;
    const fixtures::Bgra colours[] = {{40, 60, 220, 255}, {220, 80, 40, 255}, {60, 200, 60, 255}};
    halv::CXmlWriter writer(true, 2);
    writer.writeSetting("pictureduration", "4.000000");
    writer.writeSetting("transitionduration", "1.000000");
    writer.writeSetting("autolengthenabled", "false");
    writer.setTitle("Three");
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir.file("picture" + std::to_string(i) + ".jpg");
        const fixtures::Bgra colour = colours[i];
        fixtures::writeJpeg(path, 1280, 720, [colour](int x, int y) {
            return ((x / 80) + (y / 80)) % 2 ? colour : fixtures::Bgra{255, 255, 255, 255};
        });
        writer.addPicture(wxString::FromUTF8(path), 4, 0, true, nullptr);
    }
    const std::string music = dir.file("music.wav");
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=20 -ac 2 -ar 44100 '" +
                           music + "'")
                              .c_str()),
              0);
    writer.addMusic(wxString::FromUTF8(music), 20);
    const std::string project = dir.file("three.bdkprj");
    const wxString document = writer.getDocumentText();
    const wxScopedCharBuffer text = document.utf8_str();
    std::ofstream(project, std::ios::binary) << std::string(text.data(), text.length());

    auto* frame = projecttest::showMainFrame<CBrindeckFrame>();
    {
        testsupport::ModalAnswers answers;
        projecttest::OneFileAnswer dialogs;
        dialogs.answer = wxString::FromUTF8(project);
        wxCommandEvent load(wxEVT_MENU, CBrindeckFrame::kLoadProjectId);
        load.SetEventObject(frame);
        frame->ProcessWindowEvent(load);
        ASSERT_TRUE(waitFor([&] { return frame->getTrackList()->getResolver()->getPendingCount() == 0; }));
        for (const auto& shown : answers.shown())
            ADD_FAILURE() << shown.caption << ": " << shown.message;
    }
    ASSERT_EQ(frame->getTrackList()->getPictureCount(), 3);
    frame->Raise();
    const double start = 2.0;
    frame->showTime(start, false);
    ASSERT_DOUBLE_EQ(frame->getTrackList()->getMarkerTime(1), start);

    vantel::wx::preview::CVideoPlayerPreviewPanel* preview = frame->getPreviewPanel();
    ASSERT_TRUE(preview->isStopped());
    // The main window's player has no big play button: its play button.
    clickControl(preview, preview->getSmallPlayButton());
    ASSERT_TRUE(waitFor([&] { return preview->isPlaying() && preview->getPosition() > start + 0.3; }))
        << preview->getStatusText();
    const Clock::time_point sounding = Clock::now();
    EXPECT_DOUBLE_EQ(preview->getClockOffset(), start) << "from the marker's position";
    runFor(2.7);
    // Half way out of the fade as the pointer leaves.
    wxUIActionSimulator pointer;
    pointer.MouseMove(frame->ClientToScreen(wxPoint(5, 5)));
    runFor(0.1);
    EXPECT_FALSE(testsupport::saveWindowGrab(preview, "preview_playing_mainframe.png").empty());
    EXPECT_GT(frame->getTrackList()->getMarkerTime(0), start + 1) << "the position marker follows the show";

    clickControl(preview, preview->getStopButton());
    const Clock::time_point stopped = Clock::now();
    ASSERT_TRUE(waitFor([&] { return preview->isStopped(); }));
    EXPECT_TRUE(waitFor([&] { return frame->getTrackList()->getMarkerTime(0) == -1; }, 5))
        << "no marker while stopped";
    EXPECT_TRUE(preview->getSmallPlayButton()->isVisible());
    EXPECT_FALSE(testsupport::saveWindowGrab(preview, "preview_stopped_mainframe.png").empty());
    frame->Destroy();
    testsupport::letToolkitWork(5);

    const vantel::test::Pcm capture = readCapture();
    const double from = sinceOrigin(sounding);
    EXPECT_NEAR(
        medianOfWindows(from + 0.2, from + 2.2, [&](double a, double b) { return frequency(capture, a, b); }),
        440, 2)
        << "the show's tone";
    EXPECT_LT(lastSound(capture, from, sinceOrigin(stopped) + 0.5), sinceOrigin(stopped) + 0.1)
        << "silent within 0.1 s of the stop";
}

} // namespace
