/*
 * Builds the surroundings the encode window tests run in: a global gtest environment with the
 * application object and a recording log, a plugin source of one-colour pictures and a tone, and a
 * ready-built encode. The environment registers itself during static initialization, and log() and
 * home() read from it, so they work only while it is set up. The tests install the source with
 * ScopedSource and then construct Encode, whose graph builder takes the target, the process
 * listener and fixed encoder settings.
 */
#include "DialogTestSupport.h"

#include "halv/ErrorReports.h"
#include "halv/HalvernApp.h"
#include "orvo/URI.h"
#include "testsupport/AppEnvironment.h"
#include "wem/GraphBuilderFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace dialogtest {

namespace {

// The application object over the built data tree in private user folders,
// with its output profiles, its log recorded and the problem reports routed
// to it.
class Environment : public testsupport::AppEnvironment {
public:
    Environment() : AppEnvironment({.start = true, .outputProfiles = true, .skin = true}) {}
    void SetUp() override
    {
        AppEnvironment::SetUp();
        // A fatal failure in the base setup only returns from that function, so it is checked here
        // before the application object is used.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        s_log = orvo::createObject<CRecordingLog>();
        app->setLogManager(s_log);
        halv::setReportingApp(app);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: reporting is detached first, then the log, and the static
        // reference is dropped last instead of lingering until static destruction.
        halv::setReportingApp(nullptr);
        halv::getApp()->setLogManager(nullptr);
        s_log = nullptr;
    }

    static orvo::P<CRecordingLog> s_log;
};

orvo::P<CRecordingLog> Environment::s_log;

// gtest takes ownership of the environment and deletes it, so nothing here may. The plain pointer
// stays so that home() can reach root().
Environment* const environment = new Environment;
[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(environment);

class CNode : public orvo::CObject, public virtual wem::IPluginNode {
public:
    explicit CNode(std::uint64_t port) : m_port(port) {}
    std::uint64_t getOutputPort() const override { return m_port; }

private:
    std::uint64_t m_port;
};

} // namespace

bool CRecordingLog::contains(const wxString& line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

CRecordingLog& log()
{
    return *Environment::s_log;
}

std::string home()
{
    return (environment->root() / "home").string();
}

CSolidShowSource::CSolidShowSource(std::uint8_t blue, std::uint8_t green, std::uint8_t red, double seconds)
    : m_bgr{blue, green, red}, m_seconds(seconds)
{
}

orvo::P<wem::IPluginNode> CSolidShowSource::getAnimationJUXNode(const wem::PluginGraphRecord& graph,
                                                                const wem::PluginShowRecord& show)
{
    juxtest::VideoSourceSpec spec;
    spec.width = show.width;
    spec.height = show.height;
    spec.rateNum = show.frameRateNum;
    spec.rateDen = show.frameRateDen;
    // Rounds to the nearest frame: 3.0 s at 25/1 gives 75.5, cut to 75. The max keeps a zero
    // denominator from dividing by zero.
    spec.frames = int(m_seconds * show.frameRateNum / std::max(1, show.frameRateDen) + 0.5);
    spec.bars = false;
    // Pictures and tones share m_calls, so names stay distinct within one source: a first picture
    // node uses frames-0 and solidvideo.0, and a tone after it becomes solidtone.1.
    spec.rawFile = m_dir.file("frames-" + std::to_string(m_calls) + ".bgra");
    {
        // The inner block closes the stream, so the raw file is flushed before its path goes to
        // addVideoSource().
        std::ofstream out(spec.rawFile, std::ios::binary);
        std::vector<char> frame(std::size_t(spec.width) * spec.height * 4);
        for (std::size_t i = 0; i < frame.size(); i += 4) {
            frame[i] = char(m_bgr[0]);
            frame[i + 1] = char(m_bgr[1]);
            frame[i + 2] = char(m_bgr[2]);
            frame[i + 3] = char(255);
        }
        for (int n = 0; n < spec.frames; ++n) {
            out.write(frame.data(), std::streamsize(frame.size()));
        }
    }
    const std::string name = "solidvideo." + std::to_string(m_calls++);
    return orvo::createObject<CNode>(juxtest::addVideoSource(graph.graph, spec, name.c_str()));
}

orvo::P<wem::IPluginNode> CSolidShowSource::getAudioJUXNode(const wem::PluginGraphRecord& graph,
                                                            const wem::PluginSoundRecord& sound)
{
    juxtest::ToneSourceSpec spec;
    spec.sampleRate = sound.sampleRate;
    spec.seconds = m_seconds;
    const std::string name = "solidtone." + std::to_string(m_calls++);
    return orvo::createObject<CNode>(juxtest::addToneSource(graph.graph, spec, name.c_str()));
}

ScopedSource::ScopedSource(wem::IPluginNodeSource* source) : m_previous(wem::setPluginNodeSource(source)) {}

ScopedSource::~ScopedSource()
{
    // Puts the earlier source back, so nested scopes must end in reverse order of their creation.
    wem::setPluginNodeSource(m_previous.get());
}

orvo::P<orvo::IURI> fileUri(const std::string& path)
{
    const std::string text = juxtest::fileUri(path);
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
}

Encode::Encode(const std::string& targetPath, bool twoPass, halv::CEncodeStatusDialog* dialog, double seconds,
               const std::string& infileText, const std::string& filters, const std::string& animations)
    : target(fileUri(targetPath)), infile(infileText), filterBaseUri(filters), animationBaseUri(animations)
{
    process = halv::createVantelEncodeProcess(dialog, twoPass, seconds);
    orvo::P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context, 0);
    factory->createWmfGraphBuilder(builder, false, target.get(), twoPass);
    wem::VideoEncoderInfo video;
    video.width = 320;
    video.height = 240;
    video.bitrate = 400 * 1024;
    // With 409600 as the bitrate, the bounds become 286720 and 819200.
    video.minBitrate = int(video.bitrate * 0.7);
    video.maxBitrate = video.bitrate * 2;
    video.frameRateNum = 25;
    video.frameRateDen = 1;
    // The pointers refer to the members, not to the constructor's arguments, which may be
    // temporaries.
    video.infile = infile.c_str();
    video.baseUri = "file:///C:/";
    video.listener = process;
    video.filterBaseUri = filterBaseUri.empty() ? nullptr : filterBaseUri.c_str();
    video.animationBaseUri = animationBaseUri.empty() ? nullptr : animationBaseUri.c_str();
    wem::AudioEncoderInfo audio;
    audio.bitrate = 64;
    audio.sampleRate = 44100;
    audio.channelCount = 2;
    audio.pcmFramesPerPacket = 240;
    audio.infile = infile.c_str();
    audio.baseUri = "file:///C:/";
    builder->build(encoder, {video}, {audio}, 0);
}

} // namespace dialogtest
