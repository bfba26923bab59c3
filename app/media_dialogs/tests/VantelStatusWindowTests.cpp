// The disc status dialog's states and monitor picture, and the decoder
// status frame fed from a worker thread.

#include "DialogTestSupport.h"

#include "graphics/animation/Animation.h"
#include "graphics/components/AnimationControl.h"
#include "halv/SkinManager.h"
#include "halv/VantelEncodeStatusDialog.h"
#include "halv/VantelStatusFrame.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <thread>

namespace {

using halv::CVantelEncodeStatusDialog;
using halv::CVantelStatusFrame;

// The tests compare the address returned here with the one the dialog shows, so they rely on the
// skin manager giving out the same object for the same name and number.
graphics::animation::IAnimation* skin(const char* name)
{
    return halv::getSkinManager()->getAnimation(name, 125).get();
}

TEST(VantelEncodeStatusDialog, ShowsEachStatesAnimationsWithoutRestartingThem)
{
    auto* dialog = new CVantelEncodeStatusDialog(nullptr);
    struct Row {
        int state;
        const char* panels[3];
        const char* message;
    };
    // Activity moves from the first panel (1) through the middle one (2, 3 and 6) to the last (4
    // and 5); 0 and 9 leave all three inactive. One dialog goes through all rows in turn, so each
    // state must also clear what the row before it had set.
    const Row rows[] = {
        {0, {"inactive.anm", "inactive.anm", "inactive.anm"}, ""},
        {1, {"preparing.anm", "inactive.anm", "inactive.anm"}, "preparing"},
        {2, {"inactive.anm", "preparing.anm", "inactive.anm"}, "preparing"},
        {3, {"inactive.anm", "burn.anm", "inactive.anm"}, "writing disc"},
        {4, {"inactive.anm", "inactive.anm", "burndone.anm"}, "burning successful"},
        {5, {"inactive.anm", "inactive.anm", "burnfailed.anm"}, "burning failed"},
        {6, {"inactive.anm", "erase_disc.anm", "inactive.anm"}, "erasing disc"},
        {9, {"inactive.anm", "inactive.anm", "inactive.anm"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        dialog->setState(row.state);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dialog->getAnimationControl(i)->getAnimation().get(), skin(row.panels[i])) << i;
            EXPECT_TRUE(dialog->getAnimationControl(i)->isPlaying());
        }
        EXPECT_EQ(dialog->getMessageLabel()->GetLabel(), row.message);
    }
    // The same state again restarts nothing.
    dialog->setState(3);
    auto* burn = dynamic_cast<graphics::animation::CAnimation*>(skin("burn.anm"));
    ASSERT_NE(burn, nullptr);
    // With a single frame nextFrame() could not move the index, and the check below would prove
    // nothing.
    ASSERT_GT(burn->getFrameCount(), 1u);
    // Moves the shared animation on by hand. No events are processed before the index is compared,
    // so a change could come from setState() alone.
    burn->nextFrame();
    const int index = burn->getCurrentIndex();
    dialog->setState(3);
    EXPECT_EQ(burn->getCurrentIndex(), index);
    dialog->Show();
    testsupport::saveScreenshot(dialog, MEDIA_DIALOGS_SCREENSHOTS, "vantel_encode_status_dialog.png");
    dialog->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(VantelEncodeStatusDialog, LaysThePictureTurnedAndTranslucentOnTheMonitorScreen)
{
    wxImage monitor(120, 120);
    monitor.SetRGB(wxRect(0, 0, 120, 120), 0, 0, 255);
    // A wide picture: fitted to 62 x 31, turned, centred in (30, 13, 62, 76).
    wxImage picture(200, 100);
    picture.SetRGB(wxRect(0, 0, 200, 100), 255, 0, 0);
    // The scale is the smaller of 62 / 200 and 76 / 100, which is 0.31, and gives the 62 x 31
    // named above.
    const wxImage composed = CVantelEncodeStatusDialog::composeMonitor(monitor, picture);
    ASSERT_EQ(composed.GetSize(), wxSize(120, 120));
    // The centre of the screen area: red at alpha 170 over blue.
    const int cx = 30 + 31;
    const int cy = 13 + 38;
    // Red is 255 * 170 / 255 = 170, and the blue behind it keeps 255 * 85 / 255 = 85. The
    // tolerance of 2 allows for rounding and resampling.
    EXPECT_NEAR(composed.GetRed(cx, cy), 170, 2);
    EXPECT_NEAR(composed.GetBlue(cx, cy), 85, 2);
    // Outside the screen area and in the turn's corners the monitor stays.
    for (const wxPoint p : {wxPoint(5, 5), wxPoint(115, 115), wxPoint(31, 14)}) {
        EXPECT_EQ(composed.GetRed(p.x, p.y), 0) << p.x << "," << p.y;
        EXPECT_EQ(composed.GetBlue(p.x, p.y), 255) << p.x << "," << p.y;
    }
    // Turned: the picture's top edge is no longer level.
    int firstRowLeft = -1;
    int firstRowRight = -1;
    // Looks down the screen area for the first row with clearly red pixels and notes their left
    // and right ends. The limit of 100 passes over faint edge pixels, as full cover gives about
    // 170. The inner loop finishes its row before the outer one stops, so the right end is
    // complete.
    for (int y = 13; y < 13 + 76 && firstRowLeft < 0; ++y) {
        for (int x = 30; x < 92; ++x) {
            if (composed.GetRed(x, y) > 100) {
                firstRowLeft = firstRowLeft < 0 ? x : firstRowLeft;
                firstRowRight = x;
            }
        }
    }
    ASSERT_GE(firstRowLeft, 0);
    // A level picture would fill the width of 62, a difference of 61 between the ends.
    EXPECT_LT(firstRowRight - firstRowLeft, 40) << "the top edge is a corner, not a level line";
}

TEST(VantelEncodeStatusDialog, APictureEventBecomesTheFirstPanelsOnlyFrame)
{
    auto* dialog = new CVantelEncodeStatusDialog(nullptr);
    std::vector<std::uint8_t> rows(40 * 30 * 4);
    for (std::size_t i = 0; i < rows.size(); i += 4) {
        rows[i] = 0;       // blue
        rows[i + 1] = 200; // green
        rows[i + 2] = 0;   // red
        rows[i + 3] = 255;
    }
    // The event gets the length of a row in bytes, 40 * 4 = 160, and the number of rows.
    CVantelEncodeStatusDialog::CVantelImageEvent event(rows.data(), 40 * 4, 30);
    // The event is queued as a copy and handled in the next line, the way a picture sent from
    // elsewhere would arrive.
    dialog->GetEventHandler()->AddPendingEvent(event);
    wxTheApp->ProcessPendingEvents();
    auto* animation =
        dynamic_cast<graphics::animation::CAnimation*>(dialog->getAnimationControl(0)->getAnimation().get());
    ASSERT_NE(animation, nullptr);
    // The picture replaces the skin animation of the first panel with a new one of a single frame.
    ASSERT_EQ(animation->getFrameCount(), 1u);
    EXPECT_EQ(animation->getDelay(), 1000);
    const wxBitmap* monitor = halv::getSkinManager()->getBitmap("monitor.png")->getBitmap();
    const wxImage frame = animation->getFrame(0)->ConvertToImage();
    EXPECT_EQ(frame.GetSize(), monitor->GetSize());
    // The point (61, 51) is the centre of the screen area, 30 + 31 and 13 + 38. The picture is
    // translucent and the monitor shows through, so green is compared with red and not with a
    // fixed value.
    EXPECT_GT(frame.GetGreen(61, 51), frame.GetRed(61, 51) + 50);
    dialog->Show();
    testsupport::saveScreenshot(dialog, MEDIA_DIALOGS_SCREENSHOTS, "vantel_encode_status_monitor.png");
    dialog->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(VantelStatusFrame, TakesTheDecoderTextFromAWorkerAndStopsAfterAbort)
{
    auto* frame = new CVantelStatusFrame(nullptr);
    frame->Show();
    // A start value that is neither 0 nor -1 shows that the worker has really stored an answer.
    std::int32_t answer = 99;
    std::thread worker([&] { answer = frame->onDecoderProgress(10, "ffmpeg video \xc3\xa9", "port 1"); });
    // The main thread handles no events while it waits here, so onDecoderProgress() must return
    // without waiting for the window. After the join the answer can be read without a lock.
    worker.join();
    EXPECT_EQ(answer, 0);
    // The worker's text reaches the label through a queued event, so it is processed before the
    // label is read. The bytes \xc3\xa9 check that the decoder's name is taken as UTF-8.
    wxTheApp->ProcessPendingEvents();
    auto* text3 = dynamic_cast<wxStaticText*>(frame->FindWindow("StatusText3"));
    EXPECT_EQ(text3->GetLabel(), wxString::FromUTF8("Trying ffmpeg video \xc3\xa9 on port 1"));
    testsupport::saveScreenshot(frame, MEDIA_DIALOGS_SCREENSHOTS, "vantel_status_frame.png");

    auto* abort = dynamic_cast<wxButton*>(frame->FindWindow("AbortButton"));
    wxCommandEvent click(wxEVT_BUTTON, abort->GetId());
    click.SetEventObject(abort);
    abort->ProcessWindowEvent(click);
    EXPECT_FALSE(abort->IsEnabled());
    std::thread second([&] { answer = frame->onDecoderProgress(20, "wmf", "port 2"); });
    second.join();
    // After the abort the next progress call returns -1 instead of 0, which is how the worker
    // learns that it should stop. The text of that call is still shown.
    EXPECT_EQ(answer, -1);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(text3->GetLabel(), "Trying wmf on port 2");
    // The user cannot close it.
    EXPECT_FALSE(frame->Close());
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
