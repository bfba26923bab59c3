// Every profile of the shipped catalogue, in both aspects, encodes a 2 s
// show at its size through the builder the produce command chooses, with
// the settings it fills from the bitrate calculator.

#include "WemTestSupport.h"

#include "wem/Error.h"
#include "wem/GraphBuilderFactory.h"

#include "halv/BitrateCalculator.h"
#include "halv/profile/MediaFormatsLoader.h"
#include "orvo/URI.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace halv::profile;
using orvo::P;

// Encodes a short show for each format, profile and aspect of the catalogue and probes the file
// that comes out. The catalogue is loaded once; profileCases() turns it into index triples, and
// the test looks the nodes up again from those. The nodes feed the bitrate calculator, whose
// result fills the encoder settings. The format type then picks both the graph builder and the
// codecs the probe should find. The work happens in a temporary folder, which must hold nothing
// but the finished show at the end.
const P<IMediaFormats>& shipped()
{
    // A function-local static is filled on the first call, so the parameter list can use the
    // catalogue before any test body runs, and the tests later get the same object.
    static const P<IMediaFormats> catalogue = [] {
        const std::string path = std::string(VELMORA_PROFILE_DATA) + "/mediaformats.xml";
        return loadMediaFormats(orvo::String::fromUTF8(path.data(), static_cast<int>(path.size())));
    }();
    return catalogue;
}

P<orvo::IURI> uri(const std::string& text)
{
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
}

// Indices into shipped() rather than nodes, which keeps a case trivial to copy, print and name.
struct ProfileCase {
    int format;
    int profile;
    bool wide;
};

std::vector<ProfileCase> profileCases()
{
    std::vector<ProfileCase> cases;
    // A format 0 with two profiles gives 0/0 wide, 0/0 narrow, 0/1 wide and 0/1 narrow, in that
    // order.
    for (int f = 0; f < shipped()->getFormatCount(); ++f) {
        for (int p = 0; p < shipped()->getFormat(f)->getProfileCount(); ++p) {
            cases.push_back({f, p, true});
            cases.push_back({f, p, false});
        }
    }
    return cases;
}

struct Expected {
    const char* videoCodec;
    const char* audioCodec;
};

// Only kFormatMpeg2 looks at the audio type. The default stands for kFormatM2ts: any other type
// has already failed in the test's builder switch.
Expected expectedCodecs(int formatType, int audioType)
{
    switch (formatType) {
    case kFormatWmv:
        return {"wmv2", "wmav2"};
    case kFormatAvi:
        return {"mpeg4", "mp3"};
    case kFormatMpeg:
        return {"mpeg1video", "mp2"};
    case kFormatMpeg2:
        return {"mpeg2video", audioType == kAudioAc3 ? "ac3" : "mp2"};
    default:
        return {"mpeg2video", "pcm_bluray"};
    }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase. A case prints as "0/1 16:9".
void PrintTo(const ProfileCase& c, std::ostream* out)
{
    *out << c.format << "/" << c.profile << (c.wide ? " 16:9" : " 4:3");
}

class ShippedProfileEncode : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ShippedProfileEncode, EncodesATwoSecondShow)
{
    if (!juxtest::haveTool("ffprobe")) {
        GTEST_SKIP() << "needs ffprobe";
    }
    const ProfileCase c = GetParam();
    ASSERT_TRUE(shipped());
    P<IMediaFormat> format = shipped()->getFormat(c.format);
    P<IProfile> profile = format->getProfile(c.profile);
    SCOPED_TRACE(profile->getTextId() + (c.wide ? " 16:9" : " 4:3"));
    P<IVideo> videoNode = profile->getVideo(0);
    P<IVideoAspect> aspect = c.wide ? videoNode->getAspect16x9() : videoNode->getAspect4x3();
    // A profile that lacks the wanted aspect fails here instead of being skipped.
    ASSERT_TRUE(aspect);
    P<IAudio> audioNode = profile->getAudio(0);
    const double seconds = 2.0;
    const double quality = 0.6;
    halv::CBitrateCalculator calculator(aspect.get(), audioNode.get(), seconds, 1, 25);
    // Quality is a position between the two bounds: with a minimum of 10 and a maximum of 20, 0.6
    // gives 16.
    double size =
        calculator.getMinSize() + (calculator.getMaxVideoSize() - calculator.getMinSize()) * quality;
    P<halv::CBitrateCalculatorResult> result = calculator.calculate(size, aspect.get(), audioNode.get());
    ASSERT_TRUE(result);
    P<IVideoQuality> videoQuality = result->getVideoQuality();
    P<IMediaParameter> parameters = videoQuality->getParameters();

    wem::VideoEncoderInfo video = wemtest::videoInfo(videoQuality->getWidth(), videoQuality->getHeight(), 0);
    // A calculated bitrate of 1000 becomes a target of 1024000, a minimum of about 716800 and a
    // maximum of 2048000, twice the target.
    video.bitrate = result->getVideoBitrate() * 1024;
    video.minBitrate = int(video.bitrate * 0.7);
    video.maxBitrate = result->getVideoBitrate() * 2048;
    video.vbvBufferSize = parameters->getInt("vbvsize", 0);
    video.bFrameCount = parameters->getInt("bframes", 0);
    video.gopSize = parameters->getInt("gop", 0);
    std::vector<wem::AudioEncoderInfo> audios;
    // Without an audio quality the list stays empty, the show is encoded without sound, and the
    // probe must then find no audio stream.
    if (P<IAudioQuality> audioQuality = result->getAudioQuality()) {
        audios.push_back(wemtest::audioInfo(result->getAudioBitrate(), audioQuality->getSampleRate(),
                                            audioQuality->getChannels()));
    }
    // With quality fixed at 0.6 the width alone decides: 720 is encoded in two passes, 1920 in
    // one.
    bool twoPass = !(video.width >= 1280 && quality > 0.5);

    wemtest::ScopedSource source;
    source->audioChannels = audios.empty() ? 2 : audios.front().channelCount;
    testsupport::TempDir dir;
    std::string target = dir.file("show." + profile->getExtension());
    {
        // Declared first in this scope, the context is destroyed last, after the encoder, the
        // builder and the factory. All of them are gone before the file is probed.
        juxtest::Context context;
        P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
        P<orvo::IURI> out = uri(juxtest::fileUri(target));
        // The slash makes this the URI of a folder; under the usual URI rules a relative name
        // would otherwise replace the last segment.
        P<orvo::IURI> temp = uri(juxtest::fileUri(dir.path().string()) + "/");
        P<wem::IGraphBuilder> builder;
        int audioType = audioNode ? audioNode->getType() : 0;
        switch (format->getType()) {
        case kFormatAvi:
            factory->createFfmpegGraphBuilder(builder, false, out.get(), "mux.avi", temp.get(), twoPass);
            break;
        case kFormatMpeg:
            factory->createFfmpegGraphBuilder(builder, false, out.get(), "mux.mpeg1", temp.get(), twoPass);
            break;
        case kFormatMpeg2:
            factory->createFfmpegGraphBuilder(builder, false, out.get(),
                                              audioType == kAudioAc3 ? "mux.mpeg2.ac3" : "mux.mpeg2",
                                              temp.get(), twoPass);
            break;
        case kFormatWmv:
            factory->createWmfGraphBuilder(builder, false, out.get(), twoPass);
            break;
        case kFormatM2ts:
            factory->createBlurayM2TSGraphBuilder(builder, false, out.get(), temp.get(), twoPass);
            break;
        default:
            FAIL() << "no builder for format type " << format->getType();
        }
        P<wem::IEncoder> encoder;
        try {
            builder->build(encoder, {video}, audios, 0);
            ASSERT_TRUE(encoder->run(nullptr));
        } catch (const wem::CError& e) {
            // The log goes into the failure text because the context that produced it ends with
            // this scope.
            FAIL() << e.getMessage() << "\n" << e.getLog();
        }
        // Needed before the folder is listed below, where any leftover working file would fail the
        // comparison.
        builder->deleteTemporaryFiles();
    }
    juxtest::Probe p = juxtest::probe(target);
    ASSERT_TRUE(p.ok);
    Expected expected = expectedCodecs(format->getType(), audioNode ? audioNode->getType() : 0);
    ASSERT_NE(p.video(), nullptr);
    EXPECT_EQ(p.video()->codec, expected.videoCodec);
    EXPECT_EQ(p.video()->width, video.width);
    EXPECT_EQ(p.video()->height, video.height);
    // 25 pictures a second over 2 s make the 50 frames checked next, and one of them lasts 0.04 s,
    // the tolerance for the duration.
    EXPECT_EQ(p.video()->frameRate, "25/1");
    // Every picture is there; ASF's millisecond times round the stream's
    // duration up, so the others' is checked to a frame.
    EXPECT_EQ(p.video()->frames, 50);
    if (p.formatName != "asf") {
        EXPECT_NEAR(p.video()->duration, seconds, 0.04);
    }
    // Fails both when a requested audio stream is missing and when one turns up that was not asked
    // for.
    ASSERT_EQ(p.audio() != nullptr, !audios.empty());
    if (p.audio()) {
        EXPECT_EQ(p.audio()->codec, expected.audioCodec);
    }
    EXPECT_EQ(wemtest::listFolder(dir.path().string()),
              std::vector<std::string>{"show." + profile->getExtension()});
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedProfileEncode, ::testing::ValuesIn(profileCases()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the printed form with its slash and colon won't do. Each
                             // triple gives a distinct name, such as Format0Profile1Wide.
                             return "Format" + std::to_string(info.param.format) + "Profile" +
                                    std::to_string(info.param.profile) +
                                    (info.param.wide ? "Wide" : "Narrow");
                         });

} // namespace
