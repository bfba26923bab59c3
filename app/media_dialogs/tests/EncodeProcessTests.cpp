// The encode's process listener: the pass mapping, the thinning of the
// position reports and the pictures and abort answer it hands on.

#include "DialogTestSupport.h"

#include "halv/EncodeStatusDialog.h"
#include "halv/VantelEncodeProcess.h"
#include "vantel/juxstatus/StatusImages.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using halv::CEncodeStatusDialog;
using halv::CEncodeStatusSetPictureEvent;
using halv::CEncodeStatusSetPositionEvent;
using halv::CVantelEncodeProcess;

// Collects the position and picture events that reach a dialog, so a test can count them. Skip()
// passes each event on to the dialog's own handlers, which would otherwise not see it. The
// handlers capture this, so the object must outlive the dialog's last event.
struct Recorded {
    explicit Recorded(CEncodeStatusDialog* dialog)
    {
        dialog->Bind(halv::EVT_ENCODE_STATUS_POSITION, [this](CEncodeStatusSetPositionEvent& e) {
            positions.emplace_back(e.getPosition(), e.getPass());
            e.Skip();
        });
        dialog->Bind(halv::EVT_ENCODE_STATUS_PICTURE, [this](CEncodeStatusSetPictureEvent& e) {
            pictures.emplace_back(e.getWidth(), e.getHeight());
            firstPixel = e.getPixels() ? e.getPixels()[0] : 0;
            e.Skip();
        });
    }
    std::vector<std::pair<double, int>> positions;
    std::vector<std::pair<int, int>> pictures;
    std::uint32_t firstPixel = 0;
};

TEST(VantelEncodeProcess, MapsTwoPassesAndSeesTheSecondFromTheTimeGoingBack)
{
    CVantelEncodeProcess process(nullptr, true, 10.0);
    const double times[] = {0, 5, 10, 0};
    // The first pass fills 0 to 0.4 and the second 0.4 to 1.0. Time 5 of 10 gives 0.2; when the
    // time falls from 10 to 0 the second pass starts, so the same time 0 that gave 0 now gives
    // 0.4.
    const double expected[] = {0, 0.2, 0.4, 0.4};
    for (int i = 0; i < 4; ++i) {
        process.onPosition(nullptr, times[i]);
        EXPECT_DOUBLE_EQ(process.fractionFor(times[i], process.isSecondPass()), expected[i]) << i;
    }
    EXPECT_TRUE(process.isSecondPass());
    process.onPosition(nullptr, 10);
    EXPECT_DOUBLE_EQ(process.fractionFor(10, process.isSecondPass()), 1.0);
    // The second pass never ends.
    process.onPosition(nullptr, 1);
    EXPECT_TRUE(process.isSecondPass());
}

TEST(VantelEncodeProcess, ClampsTimesOutsideTheShow)
{
    struct Case {
        bool twoPass;
        double duration;
        double time;
        bool secondPass;
        double fraction;
    };
    // The limits apply to the resulting fraction, not to the time: in the second pass -4 of 10
    // gives 0.4 + 0.6 * -0.4 = 0.16, while in the first pass it falls below zero and becomes 0. A
    // show of zero length must not yield NaN from 0 / 0: time 0 gives 0 and a later time 1.
    const Case cases[] = {
        {false, 10, 12, false, 1.0}, {false, 10, -1, false, 0.0}, {true, 10, 30, true, 1.0},
        {true, 10, -4, false, 0.0},  {true, 10, -4, true, 0.16},  {false, 0, 0, false, 0.0},
        {true, 0, 0, true, 0.0},     {false, 0, 3, false, 1.0},
    };
    for (const Case& c : cases) {
        CVantelEncodeProcess process(nullptr, c.twoPass, c.duration);
        const double f = process.fractionFor(c.time, c.secondPass);
        EXPECT_FALSE(std::isnan(f));
        EXPECT_DOUBLE_EQ(f, c.fraction) << c.duration << " " << c.time;
    }
}

TEST(VantelEncodeProcess, QueuesOneReportInElevenAndEveryRGBPicture)
{
    auto* dialog = new CEncodeStatusDialog(nullptr);
    Recorded recorded(dialog);
    CVantelEncodeProcess process(dialog, false, 10.0);
    // Ten reports stay below the threshold and queue nothing; the eleventh, at 5.0 of 10.0, is the
    // first to come through, as 0.5 in pass 1.
    for (int i = 0; i < 10; ++i) {
        process.onPosition(nullptr, i * 0.1);
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(recorded.positions.empty());
    process.onPosition(nullptr, 5.0);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(recorded.positions.size(), 1u);
    EXPECT_DOUBLE_EQ(recorded.positions[0].first, 0.5);
    EXPECT_EQ(recorded.positions[0].second, 1);
    // The queued event reached the dialog's own handler.
    auto* progress = dynamic_cast<wxStaticText*>(dialog->FindWindow("ProgressLabel"));
    EXPECT_EQ(progress->GetLabel(), "50% processed");
    // The count starts again after a queued report, so eleven more add exactly one.
    for (int i = 0; i < 11; ++i) {
        process.onPosition(nullptr, 6.0);
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(recorded.positions.size(), 2u);

    // RGB pictures are copied packed; the source's line step may be wider.
    std::vector<std::uint8_t> rows(3 * 16, 0);
    // Each row holds 2 * 4 = 8 bytes of pixels in a 16-byte line step; the other 8 bytes stay zero
    // and are not part of the picture.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = &rows[std::size_t(y) * 16 + std::size_t(x) * 4];
            p[0] = 1;
            p[1] = 2;
            p[2] = 3;
            p[3] = 4;
        }
    }
    auto rgb = orvo::createObject<vantel::juxstatus::CRGBImage>(2, 3, rows.data(), 16);
    EXPECT_EQ(process.onImage(rgb.get()), 0);
    // The YUV picture must queue nothing: the picture count below stays at 1.
    std::vector<std::uint8_t> plane(16, 0);
    auto yuv = orvo::createObject<vantel::juxstatus::CYUV420Image>(2, 2, plane.data(), 2, plane.data(), 1,
                                                                   plane.data(), 1);
    process.onImage(yuv.get());
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(recorded.pictures.size(), 1u);
    EXPECT_EQ(recorded.pictures[0], std::make_pair(2, 3));
    const std::uint8_t expectedBytes[4] = {1, 2, 3, 4};
    // Copying the bytes gives the value a 32-bit pixel has in memory, whatever the machine's byte
    // order.
    std::uint32_t expectedPixel = 0;
    std::memcpy(&expectedPixel, expectedBytes, 4);
    EXPECT_EQ(recorded.firstPixel, expectedPixel);

    // The abort answer is the dialog's.
    EXPECT_FALSE(process.isAborted());
    auto* abort = dynamic_cast<wxButton*>(dialog->FindWindow("AbortButton"));
    wxCommandEvent click(wxEVT_BUTTON, abort->GetId());
    click.SetEventObject(abort);
    abort->ProcessWindowEvent(click);
    EXPECT_TRUE(process.isAborted());
    dialog->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(EncodeStatusPictureEvent, RefusesPicturesItCannotHold)
{
    std::uint8_t pixel[4] = {};
    struct Case {
        int width;
        int height;
        const std::uint8_t* rows;
    };
    // The negative sizes multiply to a positive 6, so a check of the product alone would let them
    // through. 1 << 15 squared is 2^30 pixels, and four bytes each make 2^32, too much for a
    // 32-bit count.
    const Case cases[] = {{-2, -3, pixel}, {0, 5, pixel}, {1, 1, nullptr}, {1 << 15, 1 << 15, pixel}};
    for (const Case& c : cases) {
        CEncodeStatusSetPictureEvent event(c.width, c.height, c.rows, 4);
        EXPECT_EQ(event.getPixels(), nullptr);
        EXPECT_EQ(event.getWidth(), 0);
        // Pending events are delivered as clones, so the copy of a refused picture must be empty
        // too.
        std::unique_ptr<wxEvent> copy(event.Clone());
        EXPECT_EQ(static_cast<CEncodeStatusSetPictureEvent*>(copy.get())->getPixels(), nullptr);
    }
}

} // namespace
