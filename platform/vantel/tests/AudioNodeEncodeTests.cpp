// The audio node through the program's graph builders: pictures from the
// media graph's test source, sound from the plug-in, encoded to files that
// ffprobe accepts and that decode to the show's sound, in step with the
// pictures.
#include "JuxTestSupport.h"
#include "SoundFiles.h"
#include "TestClips.h"

#include "orvo/URI.h"
#include "testsupport/TempDir.h"
#include "wem/Encoders.h"
#include "wem/GraphBuilder.h"
#include "wem/GraphBuilderFactory.h"
#include "wem/PluginNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

using orvo::P;
using vantel::test::AudioItem;
using vantel::test::Pcm;

namespace {

constexpr std::int32_t kRate = 44100;

class CPortNode : public orvo::CObject, public virtual wem::IPluginNode {
public:
    explicit CPortNode(std::uint64_t port) : m_port(port) {}
    std::uint64_t getOutputPort() const override { return m_port; }

private:
    std::uint64_t m_port;
};

// Pictures numbered by their colour for `seconds`; the sound from the
// plug-in itself.
class CSoundedSource : public orvo::CObject, public virtual wem::IPluginNodeSource {
public:
    P<wem::IPluginNode> getAnimationJUXNode(const wem::PluginGraphRecord& graph,
                                            const wem::PluginShowRecord& show) override
    {
        juxtest::VideoSourceSpec spec;
        spec.width = show.width;
        spec.height = show.height;
        spec.frames = int(std::lround(seconds * 25));
        spec.bars = false;
        return orvo::createObject<CPortNode>(juxtest::addVideoSource(graph.graph, spec, "pictures"));
    }
    P<wem::IPluginNode> getAudioJUXNode(const wem::PluginGraphRecord& graph,
                                        const wem::PluginSoundRecord& sound) override
    {
        return m_plugin->getAudioJUXNode(graph, sound);
    }
    void setFocusWindow(std::uintptr_t) override {}

    double seconds = 10;

private:
    P<wem::IPluginNodeSource> m_plugin = orvo::createObject<wem::CVantelPluginNodeSource>();
};

P<orvo::IURI> uri(const std::string& text)
{
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
}

struct Target {
    const char* label;
    const char* kind; // "wmf", "ffmpeg", "m2ts"
    const char* format;
    const char* extension;
    const char* audioCodec;
};

const Target kTargets[] = {
    {"Wmv", "wmf", "", "wmv", "wmav2"},
    {"Mpeg2", "ffmpeg", "mux.mpeg2", "mpg", "mp2"},
    {"M2ts", "m2ts", "", "m2ts", "pcm_bluray"},
};

void PrintTo(const Target& t, std::ostream* out)
{
    *out << t.label;
}

// Encodes `seconds` of numbered pictures with the sound of `infile`.
std::string encode(const Target& t, const testsupport::TempDir& dir, const std::string& infile,
                   double seconds)
{
    P<CSoundedSource> source = orvo::createObject<CSoundedSource>();
    source->seconds = seconds;
    P<wem::IPluginNodeSource> previous = wem::setPluginNodeSource(source.get());
    const std::string target = dir.file(std::string("show.") + t.extension);
    {
        juxtest::Context context;
        P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
        P<orvo::IURI> out = uri(juxtest::fileUri(target));
        P<orvo::IURI> temp = uri(juxtest::fileUri(dir.path().string()) + "/");
        P<wem::IGraphBuilder> builder;
        if (std::string(t.kind) == "wmf")
            factory->createWmfGraphBuilder(builder, false, out.get(), false);
        else if (std::string(t.kind) == "m2ts")
            factory->createBlurayM2TSGraphBuilder(builder, false, out.get(), temp.get(), false);
        else
            factory->createFfmpegGraphBuilder(builder, false, out.get(), t.format, temp.get(), false);
        wem::VideoEncoderInfo video;
        video.width = 320;
        video.height = 240;
        video.bitrate = 800 * 1024;
        video.maxBitrate = video.bitrate * 2;
        video.frameRateNum = 25;
        video.frameRateDen = 1;
        video.infile = "<infile/>";
        video.baseUri = "file:///C:/";
        wem::AudioEncoderInfo audio;
        audio.bitrate = 192;
        audio.sampleRate = kRate;
        audio.channelCount = 2;
        audio.pcmFramesPerPacket = 240;
        audio.infile = infile.c_str();
        audio.baseUri = "file:///C:/";
        P<wem::IEncoder> encoder;
        builder->build(encoder, {video}, {audio}, 0);
        EXPECT_TRUE(encoder->run(nullptr)) << context.lastError();
    }
    wem::setPluginNodeSource(previous.get());
    return target;
}

// The first sound stream decoded to 16-bit stereo at the show's rate; its
// first sample lies at the file's start time.
Pcm decodeSound(const std::string& path)
{
    juxtest::ToolResult r = juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map",
                                              "0:a:0", "-af", "aresample=async=1:first_pts=0", "-f", "s16le",
                                              "-ac", "2", "-ar", std::to_string(kRate), "-"});
    Pcm pcm;
    pcm.samples.resize(r.out.size() / 2);
    std::memcpy(pcm.samples.data(), r.out.data(), pcm.samples.size() * 2);
    return pcm;
}

double probeStart(const std::string& path, const char* entries, const char* select)
{
    std::vector<std::string> arguments = {"ffprobe", "-v", "error"};
    if (*select) {
        arguments.push_back("-select_streams");
        arguments.push_back(select);
    }
    for (const char* a : {"-show_entries", entries, "-of", "csv=p=0"})
        arguments.push_back(a);
    arguments.push_back(path);
    const juxtest::ToolResult r = juxtest::runTool(arguments);
    return r.out.empty() ? NAN : std::atof(r.out.c_str());
}

// Where the pictures begin against the decoded sound's first sample: the
// first video frame's time less the file's start time.
double pictureShift(const std::string& path)
{
    return probeStart(path, "stream=start_time", "v:0") - probeStart(path, "format=start_time", "");
}

// The picture numbers of the decoded video, in order.
std::vector<int> pictureNumbers(const std::string& path)
{
    juxtest::ToolResult r = juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map",
                                              "0:v:0", "-fps_mode", "passthrough", "-vf", "crop=2:2:160:120",
                                              "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    std::vector<int> numbers;
    const std::size_t frameBytes = 2 * 2 * 4;
    for (std::size_t at = 0; at + frameBytes <= r.out.size(); at += frameBytes)
        numbers.push_back(juxtest::frameFromColour(std::uint8_t(r.out[at]), std::uint8_t(r.out[at + 1]),
                                                   std::uint8_t(r.out[at + 2])));
    return numbers;
}

class AudioNodeEncode : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        if (!juxtest::haveTool("ffprobe") || !juxtest::haveTool("ffmpeg"))
            GTEST_SKIP() << "needs ffprobe and ffmpeg";
    }
    testsupport::TempDir dir;
};

} // namespace

// 4 s of music under a 10 s show, as the writer lays it out: 10 s of sound,
// the music repeated with its 1 s fades, as long as the pictures.
TEST_P(AudioNodeEncode, MusicFillsTheShowWithFades)
{
    const std::string music = vantel::test::fileUri(
        vantel::test::writeWav(dir.file("music.wav"), vantel::test::tone(kRate, 2, 4.0, 440, 10000)));
    const std::string infile = vantel::test::audioInfile(
        10, {{0, 4, music, 0, 1, 1}, {4, 4, music, 0, 1, 1}, {8, 2, music, 0, 1, 1}});
    const std::string file = encode(GetParam(), dir, infile, 10);
    const juxtest::Probe p = juxtest::probe(file);
    ASSERT_TRUE(p.ok);
    ASSERT_NE(p.audio(), nullptr);
    ASSERT_NE(p.video(), nullptr);
    EXPECT_EQ(p.audio()->codec, GetParam().audioCodec);
    EXPECT_EQ(p.audio()->sampleRate, GetParam().audioCodec == std::string("pcm_bluray") ? 48000 : kRate);
    EXPECT_EQ(p.audio()->channels, 2);
    EXPECT_EQ(juxtest::decodeErrors(file), "");
    const Pcm pcm = decodeSound(file);
    // Audio and video last the same, within an audio frame of the codec.
    EXPECT_NEAR(pcm.seconds(), 10.0, 0.06);
    EXPECT_NEAR(pcm.seconds(), double(pictureNumbers(file).size()) / 25, 0.06);
    const double shift = -pictureShift(file); // show time t is sound time t - shift
    const double full = 10000 / std::sqrt(2.0);
    for (double at : {2.0, 6.0})
        EXPECT_NEAR(vantel::test::rms(pcm, at - 0.5 - shift, at + 0.5 - shift), full, full * 0.08) << at;
    for (double seam : {4.0, 8.0}) {
        EXPECT_LT(vantel::test::rms(pcm, seam - 0.03 - shift, seam + 0.03 - shift), full * 0.1) << seam;
        EXPECT_NEAR(vantel::test::rms(pcm, seam + 0.45 - shift, seam + 0.55 - shift), full * 0.5,
                    full * 0.08);
    }
}

// A missing music file: silence, a log line, and the encode completes.
TEST_P(AudioNodeEncode, MissingMusicGivesSilenceAndALogLine)
{
    const std::string infile = vantel::test::audioInfile(3, {{0, 3, dir.file("gone.mp3"), 0, 1, 1}});
    testing::internal::CaptureStderr();
    const std::string file = encode(GetParam(), dir, infile, 3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("gone.mp3"), std::string::npos) << log;
    const Pcm pcm = decodeSound(file);
    EXPECT_NEAR(pcm.seconds(), 3.0, 0.06);
    EXPECT_LT(vantel::test::rms(pcm, 0, 3), 2.0);
}

// Pictures that change at known times and clicks at the same times, over an
// 80 s show: decoded, the sound stays within a frame of the pictures at the
// start and at the end.
TEST_P(AudioNodeEncode, SoundStaysInStepWithThePictures)
{
    Pcm beat(vantel::test::tone(kRate, 2, 2.0, 60, 200));
    vantel::test::click(beat, 1.0, 28000);
    const std::string path = vantel::test::writeWav(dir.file("beat.wav"), beat);
    AudioItem loop{0, 80, path};
    loop.looped = true;
    loop.itemLength = 2.0;
    const std::string file = encode(GetParam(), dir, vantel::test::audioInfile(80, {loop}), 80);
    const Pcm pcm = decodeSound(file);
    const std::vector<int> numbers = pictureNumbers(file);
    const double shift = pictureShift(file);
    ASSERT_FALSE(std::isnan(shift));
    for (double second : {1.0, 3.0, 77.0, 79.0}) {
        SCOPED_TRACE(second);
        // Picture numbers repeat every 100 frames: the one nearest its place.
        const int number = int(std::lround(second * 25));
        std::ptrdiff_t index = -1;
        for (std::ptrdiff_t i = std::max(0, number - 50);
             i < std::ptrdiff_t(numbers.size()) && i < number + 50; ++i)
            if (numbers[std::size_t(i)] == number % 100 &&
                (index < 0 || std::abs(i - number) < std::abs(index - number)))
                index = i;
        ASSERT_GE(index, 0);
        const double pictureAt = shift + double(index) / 25;
        const double clickAt = vantel::test::peakTime(pcm, pictureAt - 0.3, pictureAt + 0.3);
        EXPECT_NEAR(clickAt, pictureAt, 0.040) << "shift " << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(Builders, AudioNodeEncode, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.label); });
