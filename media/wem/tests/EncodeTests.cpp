// Encodes that write real files: every builder through the factory, checked
// with ffprobe and decoded; two-pass temporaries; failures and aborts that
// leave the user's existing file as it was.

#include "WemTestSupport.h"

#include "wem/Encoders.h"
#include "wem/Error.h"
#include "wem/GraphBuilder.h"
#include "wem/GraphBuilderFactory.h"

#include "orvo/URI.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using orvo::P;

// Looked up once; later calls reuse the answer.
bool toolsPresent()
{
    static const bool present = juxtest::haveTool("ffprobe") && juxtest::haveTool("ffmpeg");
    return present;
}

P<orvo::IURI> uri(const std::string& text)
{
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
}

class CCountingWorkListener : public wem::IGraphWorkListener {
public:
    void onGraphWork(wem::IEncoder*) override { ++calls; }
    int calls = 0;
};

// One encode through the factory as the produce command makes it.
struct Encode {
    std::string kind; // "wmf", "ffmpeg", "m2ts", "h264"
    std::string format;
    bool twoPass = false;
    bool audio = true;
    // The file tests compare and decode with 320 by 240 written out, so these defaults must change
    // together with them.
    int width = 320;
    int height = 240;
    int bitrateKbit = 1000;
    std::string target;
    std::string tempFolder;
    // build hands this to the video settings, so a test reads positions and image sizes here after
    // the run.
    P<wemtest::CRecordingListener> listener = orvo::createObject<wemtest::CRecordingListener>();

    P<wem::IGraphBuilder> builder;
    P<wem::IEncoder> encoder;

    // Fill in kind, format, target and tempFolder first; builder and encoder are set here and stay
    // with the struct, so a test can delete files after the run.
    void build(JUXContext* context)
    {
        P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context, 0);
        P<orvo::IURI> out = uri(juxtest::fileUri(target));
        // The closing slash marks a folder: a name resolved against the URI then lands inside it
        // instead of beside it.
        P<orvo::IURI> temp = uri(juxtest::fileUri(tempFolder) + "/");
        // Windows Media takes no temp folder here, and format counts only in the last branch,
        // which also catches any kind not named before.
        if (kind == "wmf") {
            factory->createWmfGraphBuilder(builder, false, out.get(), twoPass);
        } else if (kind == "m2ts") {
            factory->createBlurayM2TSGraphBuilder(builder, false, out.get(), temp.get(), twoPass);
        } else if (kind == "h264") {
            factory->createBlurayM2TSH264GraphBuilder(builder, false, out.get(), temp.get(), twoPass);
        } else {
            factory->createFfmpegGraphBuilder(builder, false, out.get(), format.c_str(), temp.get(), twoPass);
        }
        wem::VideoEncoderInfo video = wemtest::videoInfo(width, height, bitrateKbit);
        video.listener = listener;
        std::vector<wem::AudioEncoderInfo> audios;
        if (audio) {
            audios.push_back(wemtest::audioInfo());
        }
        builder->build(encoder, {video}, audios, 0);
    }
};

// format is empty where the builder takes none, and audioCodec is empty for a silent case, where
// it is not compared.
struct FileCase {
    const char* label;
    const char* kind;
    const char* format;
    bool twoPass;
    bool audio;
    const char* extension;
    const char* videoCodec;
    const char* audioCodec;
};

// wmf and ffmpeg are run in one and in two passes, m2ts only in one and h264 only in two.
const FileCase kFileCases[] = {
    {"WmvOnePass", "wmf", "", false, true, "wmv", "wmv2", "wmav2"},
    {"WmvTwoPassSilent", "wmf", "", true, false, "wmv", "wmv2", ""},
    {"AviOnePass", "ffmpeg", "mux.avi", false, true, "avi", "mpeg4", "mp3"},
    {"Mpeg1TwoPass", "ffmpeg", "mux.mpeg1", true, true, "mpg", "mpeg1video", "mp2"},
    {"Mpeg2OnePassSilent", "ffmpeg", "mux.mpeg2", false, false, "mpg", "mpeg2video", ""},
    {"Mpeg2Ac3TwoPass", "ffmpeg", "mux.mpeg2.ac3", true, true, "mpg", "mpeg2video", "ac3"},
    {"M2tsMpeg2", "m2ts", "", false, true, "m2ts", "mpeg2video", "pcm_bluray"},
    {"M2tsH264TwoPass", "h264", "", true, true, "m2ts", "h264", "pcm_bluray"},
};

// Found by GoogleTest through the argument's type, so a failure shows the label and not the bytes
// of the struct.
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.label;
}

class FileEncode : public ::testing::TestWithParam<FileCase> {
protected:
    // A skip in SetUp keeps the test body from running.
    void SetUp() override
    {
        if (!toolsPresent()) {
            GTEST_SKIP() << "needs ffprobe and ffmpeg";
        }
    }
    wemtest::ScopedSource source;
};

// The frame number of each decoded picture, from its colour.
std::vector<int> decodedFrameNumbers(const std::string& path, int width, int height)
{
    // passthrough keeps ffmpeg from doubling or dropping pictures to hold a steady rate, which
    // could hide a lost frame or invent one.
    juxtest::ToolResult r =
        juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-fps_mode",
                          "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    std::vector<int> numbers;
    // For 320 by 240 a picture takes 307200 bytes; an incomplete one at the end is left out by the
    // loop's condition.
    std::size_t frameBytes = std::size_t(width) * height * 4;
    for (std::size_t at = 0; at + frameBytes <= r.out.size(); at += frameBytes) {
        // The sample lies a quarter of the way down, in the middle column: row 60 and column 160
        // give byte 77440 of the picture. Its bytes come in the order blue, green, red.
        std::size_t centre = at + (std::size_t(height / 4) * width + width / 2) * 4;
        numbers.push_back(juxtest::frameFromColour(
            std::uint8_t(r.out[centre]), std::uint8_t(r.out[centre + 1]), std::uint8_t(r.out[centre + 2])));
    }
    return numbers;
}

// Encodes the test source, which gives 50 pictures at 25 a second, and checks the result from four
// sides: what ffprobe reports, what ffmpeg decodes, what the listener recorded and which files are
// left on disk.
TEST_P(FileEncode, WritesAFileThatProbesDecodesAndKeepsEveryFrame)
{
    const FileCase c = GetParam();
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.path() / "tmp");
    Encode e;
    e.kind = c.kind;
    e.format = c.format;
    e.twoPass = c.twoPass;
    e.audio = c.audio;
    e.target = dir.file(std::string("show.") + c.extension);
    e.tempFolder = dir.file("tmp");
    CCountingWorkListener work;
    {
        // The block ends the context before the file is examined; the builder outlives it and is
        // used again at the end.
        juxtest::Context context;
        e.build(context);
        ASSERT_TRUE(e.encoder->run(&work));
        int calls = work.calls;
        EXPECT_TRUE(e.encoder->run(&work)); // finished: no slice, no listener call
        EXPECT_EQ(work.calls, calls);
    }
    EXPECT_GT(work.calls, 50);

    juxtest::Probe p = juxtest::probe(e.target);
    ASSERT_TRUE(p.ok);
    const juxtest::ProbedStream* video = p.video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, c.videoCodec);
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 240);
    EXPECT_EQ(video->frameRate, "25/1");
    // 50 pictures of 1/25 s: the duration within a frame. ASF counts its
    // preroll into the file's duration, and ffprobe's estimate of a silent
    // MPEG program stream leaves out the last group's reordered pictures.
    EXPECT_EQ(video->frames, 50);
    // The name test would also fit a transport stream, but both M2TS cases have sound, so of the
    // table only Mpeg2OnePassSilent is exempted here.
    bool silentProgramStream = !c.audio && p.formatName.find("mpeg") != std::string::npos;
    if (p.formatName != "asf" && !silentProgramStream) {
        // 50 pictures at 25 a second make 2.0 s; 1.93 to 2.07 is accepted.
        EXPECT_NEAR(p.duration, 2.0, 0.04 + 0.03);
    }
    EXPECT_EQ(p.audio() != nullptr, c.audio);
    if (c.audio && p.audio()) {
        EXPECT_EQ(p.audio()->codec, c.audioCodec);
    }
    EXPECT_EQ(juxtest::decodeErrors(e.target), "");
    EXPECT_EQ(juxtest::videoTimestampFaults(e.target, 50), "");
    std::vector<int> numbers = decodedFrameNumbers(e.target, 320, 240);
    // Stops the test on a wrong count, because the loop below reads 50 entries.
    ASSERT_EQ(numbers.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(numbers[i], i) << "picture " << i;
    }

    // Positions for every frame of every pass, from the pass's status node.
    ASSERT_EQ(e.listener->positions.size(), c.twoPass ? 100u : 50u);
    // In a two-pass case entry 73 belongs to the second pass: node juxstatus.1, picture 23, time
    // 0.92 s.
    for (std::size_t i = 0; i < e.listener->positions.size(); ++i) {
        EXPECT_EQ(e.listener->positions[i].node, i < 50 ? "juxstatus.0" : "juxstatus.1");
        EXPECT_NEAR(e.listener->positions[i].time, double(i % 50) / 25, 1e-9);
    }
    EXPECT_FALSE(e.listener->imageSizes.empty());

    std::vector<std::string> temporaries = wemtest::listFolder(e.tempFolder);
    // Windows Media keeps no files in the temp folder even in two passes; the others leave these
    // two until deleteTemporaryFiles is called.
    if (c.twoPass && std::string(c.kind) != "wmf") {
        std::string name = std::string("show.") + c.extension;
        EXPECT_EQ(wemtest::countOf(temporaries, name + ".video.first"), 1);
        EXPECT_EQ(wemtest::countOf(temporaries, name + ".video.firstpass"), 1);
    } else {
        EXPECT_EQ(temporaries, std::vector<std::string>{});
    }
    e.builder->deleteTemporaryFiles();
    EXPECT_EQ(wemtest::listFolder(e.tempFolder), std::vector<std::string>{});
    // The output folder must hold the target and the temp folder and nothing else.
    EXPECT_EQ(wemtest::listFolder(dir.path().string()),
              (std::vector<std::string>{std::string("show.") + c.extension, "tmp"}));
}

// The label becomes the last part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Builders, FileEncode, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Windows Media two-pass: the positions rise within each pass and go back
// exactly once, when the second pass starts.
TEST(WindowsMediaTwoPass, PositionsGoBackExactlyOnce)
{
    // No check for the tools is needed, as only the recorded positions are looked at.
    wemtest::ScopedSource source;
    testsupport::TempDir dir;
    Encode e;
    e.kind = "wmf";
    e.twoPass = true;
    e.target = dir.file("passes.wmv");
    e.tempFolder = dir.path().string();
    juxtest::Context context;
    e.build(context);
    ASSERT_TRUE(e.encoder->run(nullptr));
    // Entry 50 starts the second pass at 0 after 1.96 s in entry 49. Everywhere else the time must
    // grow, so a position reported twice fails too.
    int backSteps = 0;
    for (std::size_t i = 1; i < e.listener->positions.size(); ++i) {
        if (e.listener->positions[i].time < e.listener->positions[i - 1].time) {
            ++backSteps;
            EXPECT_EQ(i, 50u);
        } else {
            EXPECT_GT(e.listener->positions[i].time, e.listener->positions[i - 1].time);
        }
    }
    EXPECT_EQ(backSteps, 1);
}

struct AbortCase {
    const char* label;
    const char* kind;
    const char* format;
    bool twoPass;
    const char* extension;
    const char* message;
};

const AbortCase kAbortCases[] = {
    {"Wmv", "wmf", "", true, "wmv", "Error during wmv-encode"},
    {"Mpeg2TwoPass", "ffmpeg", "mux.mpeg2", true, "mpg", "Error during ffmpeg-encode"},
    {"Avi", "ffmpeg", "mux.avi", false, "avi", "Error during ffmpeg-encode"},
    {"M2ts", "m2ts", "", false, "m2ts", "Error during ffmpeg-encode"},
};

void PrintTo(const AbortCase& c, std::ostream* out)
{
    *out << c.label;
}

// The flag says whether a file stands at the target before the encode; four cases times two make
// eight tests.
class AbortedEncode : public ::testing::TestWithParam<std::tuple<AbortCase, bool>> {};

// An abort after a set number of frames ends the run with code 5 and the
// framework's state; nothing of the encode stays, and a file that stood at
// the target is byte for byte as it was, also after deleteOutputFiles.
TEST_P(AbortedEncode, EndsTheRunAndLeavesTheUsersFileAlone)
{
    const auto& [c, existing] = GetParam();
    wemtest::ScopedSource source;
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.path() / "tmp");
    const std::string before = "an earlier show the user keeps\n";
    std::string target = dir.file(std::string("show.") + c.extension);
    if (existing) {
        // Written before build, so the builder meets the file from the start.
        dir.write(std::string("show.") + c.extension, before);
    }
    Encode e;
    e.kind = c.kind;
    e.format = c.format;
    e.twoPass = c.twoPass;
    e.target = target;
    e.tempFolder = dir.file("tmp");
    // Each pass gives 50 positions, so 60 falls ten into the second pass and 20 within a single
    // one.
    const int abortAfter = c.twoPass ? 60 : 20; // in the second pass of a two-pass encode
    const std::string failingNode = c.twoPass ? "juxstatus.1" : "juxstatus.0";
    e.listener->abortAfter = abortAfter;
    {
        juxtest::Context context;
        e.build(context);
        try {
            e.encoder->run(nullptr);
            // Marks the failure without leaving the test, so the deletions below still run.
            ADD_FAILURE() << "the abort did not end the run";
        } catch (const wem::IError& error) {
            EXPECT_EQ(error.getCode(), 5);
            EXPECT_STREQ(error.getCodeName(), "JUXGraphError");
            EXPECT_STREQ(error.getMessage(), c.message);
            std::string xml = error.getGraphXml();
            std::string log = error.getLog();
            EXPECT_NE(xml.find("<graph kind=\"encoding\""), std::string::npos);
            EXPECT_NE(xml.find(failingNode), std::string::npos) << "the failing graph";
            EXPECT_NE(log.find(failingNode), std::string::npos);
            EXPECT_NE(log.find("<table>"), std::string::npos) << "the status table follows the log";
        }
        e.encoder = nullptr;
        e.builder->deleteTemporaryFiles();
        // Called twice, as a repeated deletion must spare the user's file as well.
        e.builder->deleteOutputFiles();
        e.builder->deleteOutputFiles();
    }
    // No further position may be reported once the abort has been asked for.
    EXPECT_EQ(int(e.listener->positions.size()), abortAfter);
    EXPECT_EQ(wemtest::listFolder(e.tempFolder), std::vector<std::string>{});
    if (existing) {
        EXPECT_EQ(testsupport::readFile(target), before);
        EXPECT_EQ(wemtest::listFolder(dir.path().string()),
                  (std::vector<std::string>{std::string("show.") + c.extension, "tmp"}));
    } else {
        EXPECT_EQ(wemtest::listFolder(dir.path().string()), std::vector<std::string>{"tmp"});
    }
}

// Gives names such as WmvOverAnExistingFile and WmvToANewFile.
INSTANTIATE_TEST_SUITE_P(Builders, AbortedEncode,
                         ::testing::Combine(::testing::ValuesIn(kAbortCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "OverAnExistingFile" : "ToANewFile");
                         });

// What a finished encode made is its own: deleteOutputFiles removes it, also
// when it replaced a file that stood there before; twice deletes nothing more.
TEST(OutputFiles, AFinishedEncodesFileIsItsOwn)
{
    wemtest::ScopedSource source;
    // 0.4 s at 25 pictures a second are ten pictures, enough here.
    source->seconds = 0.4;
    testsupport::TempDir dir;
    std::string target = dir.write("show.mpg", "old");
    Encode e;
    e.kind = "ffmpeg";
    e.format = "mux.mpeg2";
    e.audio = false;
    e.target = target;
    e.tempFolder = dir.path().string();
    juxtest::Context context;
    e.build(context);
    ASSERT_TRUE(e.encoder->run(nullptr));
    EXPECT_NE(testsupport::readFile(target), "old");
    e.builder->deleteOutputFiles();
    EXPECT_FALSE(wemtest::fileExists(target));
    // A file put at the same path after the deletion is not the encode's, so the builder must
    // remember that its own is already gone.
    dir.write("show.mpg", "new file of someone else");
    e.builder->deleteOutputFiles();
    EXPECT_EQ(testsupport::readFile(target), "new file of someone else");
}

// Listener exceptions pass through run unchanged, and the graphs are released.
TEST(Encoders, ListenerExceptionsPassThrough)
{
    wemtest::ScopedSource source;
    testsupport::TempDir dir;
    class CThrowing : public wem::IGraphWorkListener {
    public:
        void onGraphWork(wem::IEncoder*) override
        {
            // Equality lets the listener throw only once until the counter is set back.
            if (++calls == 5) {
                throw std::runtime_error("from the listener");
            }
        }
        int calls = 0;
    } listener;
    for (const char* kind : {"ffmpeg", "wmf"}) {
        Encode e;
        e.kind = kind;
        e.format = "mux.mpeg2";
        e.twoPass = true;
        e.target = dir.file(std::string("show.") + kind);
        e.tempFolder = dir.path().string();
        juxtest::Context context;
        e.build(context);
        // Without the reset the second round would start at 5 and never reach 5 again, so nothing
        // would be thrown.
        listener.calls = 0;
        EXPECT_THROW(e.encoder->run(&listener), std::runtime_error);
    }
}

} // namespace
