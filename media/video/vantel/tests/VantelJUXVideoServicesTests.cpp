// The readers' services over the built plug-in: its media information names
// the decoder that the reader's graph is built with.

#include "VideoTestSupport.h"

#include "JuxTestSupport.h"
#include "halv/Error.h"
#include "halv/VantelDisplaySettings.h"
#include "halv/VantelHandler.h"
#include "halv/VantelJUXVideoServices.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>

using namespace videotest;

namespace {

// Fixed PAL 16:9 settings, which give the 1024 x 576 frames expected below: 576 * 16 / 9 = 1024.
struct Settings : halv::IVantelDisplaySettings {
    std::int32_t getDiscFormat() const override { return 0; }
    std::int32_t getDisplayNorm() const override { return 1; } // PAL
    std::int32_t getAspectRatio() const override { return 1; } // 16:9
};

} // namespace

TEST(VantelServices, ReaderGetsDisplayAndDecoderFromThePlugin)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    ClipSpec s;
    s.name = "plugin.mp4";
    // At the default 25 frames a second this makes 75 frames, so the frame read at 2.0 s lies
    // inside the clip.
    s.seconds = 3.0;
    const std::string path = clip(s);
    ASSERT_FALSE(path.empty());

    Settings settings;
    auto handler = orvo::createObject<halv::CVantelHandler>(settings);
    auto manager = orvo::createObject<halv::CJUXVideoManager>();
    // With a null log, logError drops its text.
    halv::CVantelJUXVideoServices services(handler, manager, nullptr);
    halv::setJUXVideoServices(&services);

    halv::JUXVideoMedia media;
    ASSERT_TRUE(services.readMediaInfo(wxString::FromUTF8(juxtest::fileUri(path)), media));
    EXPECT_EQ(media.decoderName, "kvo.avdecoder");
    EXPECT_EQ(media.decoderLibrary, "kvo_avdecoder.dll");
    EXPECT_EQ(services.queryDisplay().outputWidth, 1024);

    {
        // The inner block releases both readers before the registration count is checked and while
        // the services are still registered.
        auto video = orvo::createObject<halv::CJUXVideo>(wxFileName(path), 0);
        wxBitmap* frame = video->getFrameAt(2.0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetSize(), wxSize(1024, 576));
        // Frames count from 0, so 2.0 s * 25 = frame 50.
        EXPECT_EQ(frameNumber(*frame), 50);
        EXPECT_TRUE(manager->isRegistered(video.get()));

        // The plug-in has nothing for a text file: no graph is built.
        auto text = orvo::createObject<halv::CJUXVideo>(wxFileName(writeFile("words.mp4", "no video")), 1);
        EXPECT_THROW(text->open(), halv::CError);
        EXPECT_FALSE(text->isOpen());
    }
    // The manager is still held here, so a count of 0 shows that the readers' end removed them
    // from it.
    EXPECT_EQ(manager->getRegisteredCount(), 0u);
    // The services are a local object, so the global pointer is cleared before they go out of
    // scope.
    halv::setJUXVideoServices(nullptr);
}
